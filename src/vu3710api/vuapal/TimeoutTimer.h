// A time-out timer over the library's monotonic clock: the register-bus waits,
// the discovery-table wait and the polling waits of the synchronisation blocks
// count their time-outs with it.
#pragma once

#include <cstdint>

namespace nVUAPAL000 {

struct tTimeoutTimer {
    static constexpr uint32_t kUnitNotSet = 0xEFFFFFFF;

    uint64_t start = 0;        // clock ticks at the last start
    uint64_t accumulated = 0;  // clock ticks of earlier runs
    bool running = false;
    uint64_t duration = 0;  // in unit
    uint32_t unit = kUnitNotSet;

    // Starts a run of duration (in unit) from now, forgetting earlier runs.
    void begin(uint64_t durationInUnit, uint32_t timeUnit) noexcept;
    // Time run so far, in the timer's unit.
    uint64_t elapsed() const noexcept;
    bool expired() const noexcept { return elapsed() >= duration; }

    // The clock reading in clock ticks (sets up the clock description first).
    static uint64_t nowTicks() noexcept;
    // The unit of clock ticks.
    static uint32_t clockUnit() noexcept;
    // A time-out in milliseconds as clock ticks plus one tick (without the tick
    // when adding it would overflow); negative time-outs count as 0.
    static uint64_t timeoutTicks(int32_t milliseconds) noexcept;
};

}  // namespace nVUAPAL000
