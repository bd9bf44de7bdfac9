// Process-wide description of the clock readings that the timed waits convert,
// and the conversion between the time units they count in.
#pragma once

#include <cstdint>

namespace nVUAPAL000 {

// Time units, each 1000 times the previous up to seconds, then 60 times.
enum tTimeUnit : uint32_t {
    kTimeUnitNanosecond = 1,
    kTimeUnitMicrosecond = 2,
    kTimeUnitMillisecond = 3,
    kTimeUnitSecond = 4,
    kTimeUnitMinute = 5,
    kTimeUnitHour = 6,
};

struct tClockScale {
    uint32_t unitCode;    // unit of the clock readings (kTimeUnitNanosecond)
    uint32_t reserved;    // 0
    uint64_t multiplier;  // ticks per clock reading (1)
    uint64_t unitStep;    // factor between neighbouring sub-second units (1000)
};

// Sets the clock description once per process; later calls change nothing.
void initClockScale() noexcept;

bool clockScaleIsSet() noexcept;

// The clock description; all zero until initClockScale has run.
const tClockScale& clockScale() noexcept;

// Converts value from one unit to another step by step: one unit finer
// multiplies by 1000 (seconds or finer) or 60, one unit coarser divides,
// truncating, by 1000 (milliseconds or finer) or 60. A product too large for
// 64 bits gives the largest value; an unknown unit leaves the value unchanged.
uint64_t convertTimeUnits(uint64_t value, uint32_t fromUnit, uint32_t toUnit) noexcept;

}  // namespace nVUAPAL000
