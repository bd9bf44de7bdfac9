#include "vu3710API/hardware/UmbraSimulated.h"

#include "codes/DeviceStatusCodes.h"

namespace vu3710API {

UmbraSimulated::UmbraSimulated(int32_t productCode)
    : vusdo::SimulatedDevice(2), productCode_(productCode) {}

void UmbraSimulated::notSupportedB() {
    vucodes::raise(vucodes::kNotSupported, "hardware/UmbraSimulated", 58,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

// The generated codes span the range that the channel's scaling coefficients
// give (wider without digital correction), so that integer samples scaled
// with the reported coefficients and the scaled samples agree.
void UmbraSimulated::setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                                       bool, double impedance, double range, double offset,
                                       double bandwidth, double digitalRangeAdjust) {
    double gain = 0.0;
    double scalingOffset = 0.0;
    getScalingCoefficients(channel, coupling, 1, digitalCorrection, gain, scalingOffset, impedance,
                           range, offset, bandwidth, digitalRangeAdjust);
    configureChannel(static_cast<int32_t>(channel), 0, 0, impedance, 2.0 * gain, offset);
}

}  // namespace vu3710API
