// A fixed-point word together with its format, as value records keep it.
#pragma once

#include <cstdint>

#include "fixedPoint/Format.h"

namespace FixedPoint {

struct Value {
    uint64_t bits = 0;  // signed words are kept sign-extended to 64 bits
    Format wordFormat{};

    void initDefault() noexcept { *this = Value{}; }
    void init(uint64_t newBits, const Format& newFormat) noexcept {
        bits = newBits;
        wordFormat = newFormat;
    }
    Format* format() noexcept { return &wordFormat; }
    const Format* format() const noexcept { return &wordFormat; }
};

}  // namespace FixedPoint
