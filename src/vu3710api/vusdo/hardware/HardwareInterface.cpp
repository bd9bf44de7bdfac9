/*
 * Supplies the defaults for a device without its own fetch checks: sizing a window is refused,
 * settling succeeds but leaves failure possible.
 */
#include "vusdo/hardware/HardwareInterface.h"

#include "codes/DeviceStatusCodes.h"

namespace vusdo {

uint64_t HardwareInterface::fetchWindowSize(FetchContext&) {
    vucodes::raise(vucodes::kNotSupported, "vusdo/hardware/HardwareInterface", __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

bool HardwareInterface::settleFetch(FetchContext&, int32_t) { return true; }

void HardwareInterface::checkFetchWindow(FetchContext&) {}

}  // namespace vusdo
