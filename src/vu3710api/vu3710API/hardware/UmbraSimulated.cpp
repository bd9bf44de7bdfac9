#include "vu3710API/hardware/UmbraSimulated.h"

#include "support/status/Exception.h"

namespace vu3710API {

UmbraSimulated::UmbraSimulated(int32_t productCode)
    : vusdo::SimulatedDevice(2), productCode_(productCode) {}

void UmbraSimulated::notSupportedB() {
    vuerr::throwError(static_cast<int32_t>(0xBFFA0011u),
                      vuerr::ErrorContext{"hardware/UmbraSimulated", 58,
                                          vuerr::libraryComponentName(),
                                          "(((-2147483647L-1) + 0x3FFA0000L) + 0x11)"},
                      [](vuxlator::json1::OrderedDataWriter&) {});
}

void UmbraSimulated::setBandwidthLimit(uint32_t channel, int32_t, bool, bool, double,
                                       double range, double offset, double, double) {
    configureChannel(static_cast<int32_t>(channel), 0, 0, 0.0, range, offset);
}

}  // namespace vu3710API
