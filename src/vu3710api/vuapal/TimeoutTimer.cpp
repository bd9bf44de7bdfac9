/*
 * Counts time in clock ticks and converts to the timer's own unit only when it is read. Each use
 * of the clock description sets it up first, because its multiplier is zero until then and would
 * turn every reading into 0.
 */
#include "vuapal/TimeoutTimer.h"

#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"

namespace nVUAPAL000 {

namespace {

void setUpClock() noexcept {
    if (!clockScaleIsSet()) initClockScale();
}

}  // namespace

uint64_t tTimeoutTimer::nowTicks() noexcept {
    setUpClock();
    return static_cast<uint64_t>(monotonicNanoseconds()) * clockScale().multiplier;
}

uint32_t tTimeoutTimer::clockUnit() noexcept {
    setUpClock();
    return clockScale().unitCode;
}

uint64_t tTimeoutTimer::timeoutTicks(int32_t milliseconds) noexcept {
    // 5 ms become 5000000 ns and return 5000001; a time-out of 0 still gives one tick.
    const uint64_t ticks =
        convertTimeUnits(milliseconds > 0 ? static_cast<uint64_t>(milliseconds) : 0,
                         kTimeUnitMillisecond, clockUnit());
    return ticks == UINT64_MAX ? ticks : ticks + 1;
}

void tTimeoutTimer::begin(uint64_t durationInUnit, uint32_t timeUnit) noexcept {
    duration = durationInUnit;
    unit = timeUnit;
    accumulated = 0;
    start = nowTicks();
    running = true;
}

uint64_t tTimeoutTimer::elapsed() const noexcept {
    uint64_t ticks = accumulated;
    if (running) ticks += nowTicks() - start;
    // The conversion truncates, so 1999999 ns read as 1 ms and a 2 ms timer has not yet expired.
    return convertTimeUnits(ticks, clockUnit(), unit);
}

}  // namespace nVUAPAL000
