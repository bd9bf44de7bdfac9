// Engineering notation of a double: mantissa from 1 to below 1000 and an
// exponent that is a multiple of 3 ("2.500000e-3", "250.0e-3", "1.0").
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/status/Status.h"

namespace vuxlator::json1 {

namespace {

// The longest text of a finite double here: a sign, three whole digits, a
// point, 17 decimals, "e" and a signed three-digit exponent, with room to spare.
constexpr size_t kTextSize = 128;

// Whether text reads back as value.
bool readsBack(const char* text, double value) noexcept {
    return std::strtod(text, nullptr) == value;
}

// value (finite, not 0) with the fewest significant digits that read back as
// it, and at least precision decimals.
void formatShortest(char* text, size_t size, int32_t precision, double value) noexcept {
    const double magnitude = std::fabs(value);
    char scientific[kTextSize];
    for (int significant = 1; significant <= 17; ++significant) {
        std::snprintf(scientific, sizeof scientific, "%.*e", significant - 1, magnitude);
        if (readsBack(scientific, magnitude)) break;
    }
    // "d.ddde+x": the digits, and the exponent moved down to a multiple of 3
    // by taking up to two more digits before the point.
    const char* e = std::strchr(scientific, 'e');
    if (e == nullptr) return;
    const int exponent = std::atoi(e + 1);
    const int shift = ((exponent % 3) + 3) % 3;
    char digits[kTextSize] = "";
    size_t count = 0;
    for (const char* c = scientific; c < e; ++c)
        if (*c >= '0' && *c <= '9') digits[count++] = *c;
    while (count < static_cast<size_t>(shift) + 1) digits[count++] = '0';
    const size_t whole = static_cast<size_t>(shift) + 1;
    while (count < whole + static_cast<size_t>(precision) && count + 1 < sizeof digits) {
        digits[count++] = '0';
    }
    digits[count] = '\0';
    const char* point = std::localeconv()->decimal_point;
    const char* sign = value < 0 ? "-" : "";
    const int engineering = exponent - shift;
    if (engineering != 0)
        std::snprintf(text, size, "%s%.*s%s%se%d", sign, static_cast<int>(whole), digits, point,
                      digits + whole, engineering);
    else
        std::snprintf(text, size, "%s%.*s%s%s", sign, static_cast<int>(whole), digits, point,
                      digits + whole);
}

}  // namespace

void formatEngineeringDouble(char* buffer, size_t size, int32_t precision, double value) noexcept {
    if (!buffer || size == 0) return;
    const char* sign = value >= 0 ? "" : "-";
    double mantissa = std::fabs(value);
    int exponent = 0;
    // An infinite magnitude would never reach the range; it prints as is.
    if (mantissa != 0 && std::isfinite(mantissa)) {
        while (mantissa <= 1) {
            mantissa *= 1000;
            exponent -= 3;
        }
        while (mantissa >= 1000) {
            mantissa /= 1000;
            exponent += 3;
        }
    }
    if (mantissa == std::floor(mantissa)) precision = 1;
    char text[kTextSize];
    if (exponent != 0)
        std::snprintf(text, sizeof text, "%s%.*fe%d", sign, precision, mantissa, exponent);
    else
        std::snprintf(text, sizeof text, "%s%.*f", sign, precision, mantissa);
    // A value the decimals given do not tell apart from its neighbours (a
    // limit of -1 and a value of -1.0000001) gets the digits that do.
    if (value != 0 && std::isfinite(value) && !readsBack(text, value)) {
        formatShortest(text, sizeof text, precision, value);
    }
    std::snprintf(buffer, size, "%s", text);
}

}  // namespace vuxlator::json1
