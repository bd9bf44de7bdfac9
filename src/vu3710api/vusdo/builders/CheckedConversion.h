// Converts a value to the parameter type of a hardware operation without
// losing it silently: a value that the target type cannot hold is rejected
// with 0xBFFA0010 instead of being cut, rounded away or saturated. Covers
// every arithmetic and enumeration pair: integers (range), enumerations (by
// their numeric value, into or out of their underlying type), bool (0 or 1
// only), double into float (finite values beyond float's range) and integers
// into floating point (values the target holds only rounded).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace vusdo {

// Raises 0xBFFA0010 with "kUsageTypeInvalidValue" = value and the target
// type's "kUsageTypeMinValue" and "kUsageTypeMaxValue".
[[noreturn]] void raiseConversionError(int64_t value, int64_t minimum, uint64_t maximum);
[[noreturn]] void raiseConversionError(uint64_t value, int64_t minimum, uint64_t maximum);
[[noreturn]] void raiseConversionError(double value, double minimum, double maximum);

template <typename T>
inline constexpr bool kIsCheckedInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

namespace detail {

template <typename Integer>
[[noreturn]] void raiseIntegerOutOfRange(Integer value, int64_t minimum, uint64_t maximum) {
    if constexpr (std::is_signed_v<Integer>) {
        raiseConversionError(static_cast<int64_t>(value), minimum, maximum);
    } else {
        raiseConversionError(static_cast<uint64_t>(value), minimum, maximum);
    }
}

}  // namespace detail

template <typename To, typename From>
To checkedConvert(const From& value) {
    static_assert(std::is_arithmetic_v<To> || std::is_enum_v<To>,
                  "only arithmetic and enumeration values are converted");
    static_assert(std::is_arithmetic_v<From> || std::is_enum_v<From>,
                  "only arithmetic and enumeration values are converted");
    static_assert(!(std::is_floating_point_v<From> && !std::is_floating_point_v<To>),
                  "a floating-point value needs an explicit rounding rule");
    if constexpr (std::is_same_v<To, From>) {
        return value;
    } else if constexpr (std::is_enum_v<From>) {
        // An enumeration travels as its numeric value.
        return checkedConvert<To>(static_cast<std::underlying_type_t<From>>(value));
    } else if constexpr (std::is_enum_v<To>) {
        return static_cast<To>(checkedConvert<std::underlying_type_t<To>>(value));
    } else if constexpr (std::is_same_v<To, bool>) {
        if (value != From{0} && value != From{1}) {
            detail::raiseIntegerOutOfRange(value, 0, 1);
        }
        return value == From{1};
    } else if constexpr (std::is_same_v<From, bool>) {
        return static_cast<To>(value ? 1 : 0);
    } else if constexpr (kIsCheckedInteger<To>) {
        if (!std::in_range<To>(value)) {
            detail::raiseIntegerOutOfRange(value,
                                           static_cast<int64_t>(std::numeric_limits<To>::min()),
                                           static_cast<uint64_t>(std::numeric_limits<To>::max()));
        }
        return static_cast<To>(value);
    } else if constexpr (std::is_floating_point_v<From>) {
        // Floating point into floating point: infinities and NaN keep their
        // meaning; a finite value beyond the target's range would become an
        // infinity.
        constexpr auto maximum = static_cast<From>(std::numeric_limits<To>::max());
        if (std::isfinite(value) && (value > maximum || value < -maximum)) {
            raiseConversionError(static_cast<double>(value), -static_cast<double>(maximum),
                                 static_cast<double>(maximum));
        }
        return static_cast<To>(value);
    } else {
        // Integer into floating point: refused when the target can hold the
        // value only rounded (long double holds every 64-bit integer exactly).
        static_assert(std::numeric_limits<long double>::digits >= 64);
        const auto converted = static_cast<To>(value);
        if constexpr (std::numeric_limits<To>::digits < 64) {
            if (static_cast<long double>(converted) != static_cast<long double>(value)) {
                constexpr auto exact =
                    static_cast<double>(uint64_t{1} << std::numeric_limits<To>::digits);
                raiseConversionError(static_cast<double>(value), -exact, exact);
            }
        }
        return converted;
    }
}

}  // namespace vusdo
