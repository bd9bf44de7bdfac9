/*
 * Links a builder to one channel's front-end settings at construction and copies their coerced
 * values into a plain struct on each read, so callers work with values instead of accessors.
 */
#include "vusdo/builders/ChannelFrontEndReaders.h"

#include "vusdo/expert/AcquisitionNodes.h"

namespace vusdo {

ChannelFrontEndReaders::ChannelFrontEndReaders(midt::DependencyEnabledInterface& builder,
                                               ChannelAcquisitionNodes& settings)
    : impedance(builder, settings.impedance),
      verticalRange(builder, settings.verticalRange),
      verticalOffset(builder, settings.verticalOffset),
      bandwidth(builder, settings.bandwidth),
      coupling(builder, settings.coupling),
      digitalCorrectionEnabled(builder, settings.digitalCorrectionEnabled),
      digitalRangeAdjust(builder, settings.digitalRangeAdjust) {}

// Reads in the reverse of the linking order, from range adjustment back to impedance. Every field
// is assigned, so none of the struct's default values reaches the caller.
ChannelFrontEnd ChannelFrontEndReaders::read() const {
    ChannelFrontEnd values;
    values.digitalRangeAdjust = digitalRangeAdjust.get();
    values.digitalCorrectionEnabled = digitalCorrectionEnabled.get();
    values.coupling = coupling.get();
    values.bandwidth = bandwidth.get();
    values.verticalOffset = verticalOffset.get();
    values.verticalRange = verticalRange.get();
    values.impedance = impedance.get();
    return values;
}

}  // namespace vusdo
