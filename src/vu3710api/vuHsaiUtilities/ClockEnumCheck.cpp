/*
 * Range check shared by both conversion directions. Both bounds are inclusive: with last = 1, the
 * values 0 and 1 come back unchanged, while -1 and 2 raise.
 */
#include "vuHsaiUtilities/ClockEnumCheck.h"

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"

namespace vuHsaiUtilities {

int32_t checkClockEnumValue(int32_t value, int32_t last, const char* message, const char* source,
                            uint32_t line) {
    if (value < 0 || value > last) {
        hsaiKestrel::raiseCapabilityError(vucodes::kConfigInvalidValue, {source, line}, message);
    }
    return value;
}

}  // namespace vuHsaiUtilities
