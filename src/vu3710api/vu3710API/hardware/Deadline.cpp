#include "vu3710API/hardware/Deadline.h"

#include <algorithm>
#include <cstdint>

#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"

namespace vu3710API {

void Deadline::sleepUntilExpired(const nVUAPAL000::tTimeoutTimer& timer) noexcept {
    constexpr int64_t kNanosecondsPerMillisecond = 1000000;
    for (;;) {
        const uint64_t elapsed = timer.elapsed();
        if (elapsed >= timer.duration) return;
        const uint64_t remainingMs = nVUAPAL000::convertTimeUnits(
            timer.duration - elapsed, timer.unit, nVUAPAL000::kTimeUnitMillisecond);
        // Under 1 ms left: check again without sleeping. The clock's sleep
        // resumes after signals; another failure just re-checks.
        constexpr uint64_t kLongestSleepMs = INT64_MAX / kNanosecondsPerMillisecond;
        if (remainingMs > 0) {
            nVUAPAL000::sleepNanoseconds(
                static_cast<int64_t>(std::min(remainingMs, kLongestSleepMs)) *
                kNanosecondsPerMillisecond);
        }
    }
}

}  // namespace vu3710API
