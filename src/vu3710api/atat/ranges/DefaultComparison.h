// Comparison policy of the ranges and builders: exact for integral and
// enumerated values, case-insensitive for texts, and with a tolerance of 1e-12
// (relative, absolute near zero) for doubles.
#pragma once

#include <cstdint>
#include <string>

#include "atat/attributes/CaseInsensitiveLess.h"

namespace atat {

template <typename T>
struct DefaultComparison {
    static int32_t compare(const T& a, const T& b) { return a == b ? 0 : (a < b ? -1 : 1); }
    static bool equals(const T& a, const T& b) { return a == b; }
};

template <>
struct DefaultComparison<double> {
    static constexpr double kTolerance = 1e-12;
    // 0 when equal within the tolerance; any comparison with NaN gives 1.
    static int32_t compare(double a, double b) noexcept;
    static bool equals(double a, double b) noexcept { return compare(a, b) == 0; }
};

template <>
struct DefaultComparison<std::string> {
    static int32_t compare(const std::string& a, const std::string& b) noexcept {
        return compareCaseInsensitive(a, b);
    }
    static bool equals(const std::string& a, const std::string& b) noexcept {
        return compare(a, b) == 0;
    }
};

}  // namespace atat
