/*
 * Derives a channel's input interval from a gain and an offset that the hardware fills in by
 * reference. One reading of the front-end settings feeds that query, and the probe attenuation is
 * applied only to its results, so the hardware is never told about the probe.
 */
#include "vusdo/builders/ActualRangeBuilder.h"

#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

ActualRangeBuilder::ActualRangeBuilder(
    midt::Dependency& root, int32_t channel, HardwareInterface& hardware,
    ChannelAcquisitionNodes& settings,
    midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
    midt::CoercedReaderRecruiterInterface<unsigned int>& tisFactor,
    midt::CoercedWriterRecruiterInterface<Interval>& actualRange)
    : BuilderBase(root, "ActualRangeBuilder"),
      channel(channel),
      hardware(&hardware),
      frontEnd(self, settings),
      probeAttenuation(self, probeAttenuation),
      tisFactor(self, tisFactor),
      actualRange(self, actualRange) {}

void ActualRangeBuilder::resolve() {
    double gain = 1.0;
    double offset = 0.0;
    const ChannelFrontEnd settings = frontEnd.read();
    hardware->getScalingCoefficients(
        static_cast<uint32_t>(channel), static_cast<int32_t>(settings.coupling), tisFactor.get(),
        settings.digitalCorrectionEnabled, gain, offset, settings.impedance, settings.verticalRange,
        settings.verticalOffset, settings.bandwidth, settings.digitalRangeAdjust);
    const double probe = probeAttenuation.get();
    // Gain is half the width and offset the centre: gain 0.5, offset 0.1 and probe 10 give 5 and
    // 1, hence an interval from -4 to 6.
    const double scaledGain = gain * probe;
    const double scaledOffset = offset * probe;
    actualRange.set(Interval{scaledOffset - scaledGain, scaledOffset + scaledGain});
}

}  // namespace vusdo
