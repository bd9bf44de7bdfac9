/*
 * Turns a recorded byte into a clocking enumeration: the byte is widened to int32_t, compared with
 * the enumeration's last value by checkClockEnumValue, and cast only once it has passed. For
 * example, 3 converts as a reference clock source but raises as a clock type.
 */
#include "vuHsaiUtilities/BasicType2EnumConversion.h"

#include "vuHsaiUtilities/ClockEnumCheck.h"

namespace vuHsaiUtilities {

namespace {
constexpr const char* kSource = "vuHsaiUtilities/BasicType2EnumConversion";
}  // namespace

hsaiKestrel::ReferenceClockSource basicTypeToReferenceClockSource(uint8_t value) {
    return static_cast<hsaiKestrel::ReferenceClockSource>(checkClockEnumValue(
        value, kLastReferenceClockSource,
        kInvalidReferenceClockSource, kSource, __LINE__));
}

hsaiKestrel::ClockType basicTypeToClockType(uint8_t value) {
    return static_cast<hsaiKestrel::ClockType>(
        checkClockEnumValue(value, kLastClockType,
                                             kInvalidClockType, kSource, __LINE__));
}

}  // namespace vuHsaiUtilities
