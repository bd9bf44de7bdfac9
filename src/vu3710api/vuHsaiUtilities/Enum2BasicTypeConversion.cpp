/*
 * Converts clocking enumerations to plain numbers through the same check as the byte conversions,
 * so both directions accept the same values. The check is needed because an enumeration variable
 * can hold a number that names none of its enumerators.
 */
#include "vuHsaiUtilities/Enum2BasicTypeConversion.h"

#include "vuHsaiUtilities/ClockEnumCheck.h"

namespace vuHsaiUtilities {

namespace {
constexpr const char* kSource = "vuHsaiUtilities/Enum2BasicTypeConversion";
}  // namespace

int referenceClockSourceToBasicType(hsaiKestrel::ReferenceClockSource source) {
    return checkClockEnumValue(
        static_cast<int32_t>(source), kLastReferenceClockSource,
        kInvalidReferenceClockSource, kSource, __LINE__);
}

int clockTypeToBasicType(hsaiKestrel::ClockType type) {
    return checkClockEnumValue(static_cast<int32_t>(type),
                                                kLastClockType,
                                                kInvalidClockType, kSource,
                                                __LINE__);
}

}  // namespace vuHsaiUtilities
