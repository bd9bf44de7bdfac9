#include "vu3710API/hardware/UmbraSimulated.h"

#include "codes/DeviceStatusCodes.h"

namespace vu3710API {

UmbraSimulated::UmbraSimulated(int32_t productCode)
    : vusdo::SimulatedDevice(2), productCode_(productCode) {}

void UmbraSimulated::notSupportedB() {
    vucodes::raise(vucodes::kNotSupported, "hardware/UmbraSimulated", 58,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

void UmbraSimulated::setBandwidthLimit(uint32_t channel, int32_t, bool, bool, double,
                                       double range, double offset, double, double) {
    configureChannel(static_cast<int32_t>(channel), 0, 0, 0.0, range, offset);
}

}  // namespace vu3710API
