// Converts a value to the parameter type of a hardware operation without
// losing it silently: an integer that does not fit the narrower type is
// rejected with 0xBFFA0010 instead of being cut to its low bits.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace vusdo {

// Raises 0xBFFA0010 with "kUsageTypeInvalidValue" = value and the target
// type's "kUsageTypeMinValue" and "kUsageTypeMaxValue".
[[noreturn]] void raiseConversionError(int64_t value, int64_t minimum, uint64_t maximum);
[[noreturn]] void raiseConversionError(uint64_t value, int64_t minimum, uint64_t maximum);

template <typename T>
inline constexpr bool kIsCheckedInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <typename To, typename From>
To checkedConvert(const From& value) {
    if constexpr (kIsCheckedInteger<To> && kIsCheckedInteger<From>) {
        if (!std::in_range<To>(value)) {
            constexpr auto minimum = static_cast<int64_t>(std::numeric_limits<To>::min());
            constexpr auto maximum = static_cast<uint64_t>(std::numeric_limits<To>::max());
            if constexpr (std::is_signed_v<From>) {
                raiseConversionError(static_cast<int64_t>(value), minimum, maximum);
            } else {
                raiseConversionError(static_cast<uint64_t>(value), minimum, maximum);
            }
        }
        return static_cast<To>(value);
    } else {
        static_assert(!(std::is_floating_point_v<From> && std::is_integral_v<To>),
                      "a floating-point value needs an explicit rounding rule");
        return static_cast<To>(value);
    }
}

}  // namespace vusdo
