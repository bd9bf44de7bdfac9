#include "vusdo/builders/ActualRangeBuilder.h"

#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

ActualRangeBuilder::ActualRangeBuilder(midt::Dependency& root, int32_t channel,
                                       HardwareInterface& hardware, const Wiring& wiring)
    : BuilderBase(root, "ActualRangeBuilder"),
      channel(channel),
      hardware(&hardware),
      impedance(self, wiring.impedance),
      verticalRange(self, wiring.verticalRange),
      verticalOffset(self, wiring.verticalOffset),
      bandwidth(self, wiring.bandwidth),
      coupling(self, wiring.coupling),
      digitalCorrectionEnabled(self, wiring.digitalCorrectionEnabled),
      digitalRangeAdjust(self, wiring.digitalRangeAdjust),
      probeAttenuation(self, wiring.probeAttenuation),
      tisFactor(self, wiring.tisFactor),
      actualRange(self, wiring.actualRange) {}

void ActualRangeBuilder::resolve() {
    double gain = 1.0;
    double offset = 0.0;
    const double rangeAdjust = digitalRangeAdjust.get();
    const bool correction = digitalCorrectionEnabled.get();
    const unsigned int interleaving = tisFactor.get();
    const VerticalCoupling channelCoupling = coupling.get();
    const double channelBandwidth = bandwidth.get();
    const double channelOffset = verticalOffset.get();
    const double channelRange = verticalRange.get();
    const double channelImpedance = impedance.get();
    hardware->getScalingCoefficients(static_cast<uint32_t>(channel),
                                     static_cast<int32_t>(channelCoupling), interleaving,
                                     correction, gain, offset, channelImpedance, channelRange,
                                     channelOffset, channelBandwidth, rangeAdjust);
    const double probe = probeAttenuation.get();
    const double scaledGain = gain * probe;
    const double scaledOffset = offset * probe;
    actualRange.set(Interval{scaledOffset - scaledGain, scaledOffset + scaledGain});
}

}  // namespace vusdo
