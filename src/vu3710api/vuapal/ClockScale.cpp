/*
 * Keeps one process-wide description of clock ticks and converts counts between time units. The
 * description is written under a once-flag, and an atomic flag set after it tells callers whether
 * that has happened. The conversion itself uses no shared state.
 */
#include "vuapal/ClockScale.h"

#include <atomic>
#include <limits>
#include <mutex>

namespace nVUAPAL000 {
namespace {

constinit tClockScale g_clockScale{};
std::once_flag g_clockScaleOnce;
constinit std::atomic<bool> g_clockScaleSet{false};

bool isKnownUnit(uint32_t unit) noexcept {
    return unit >= kTimeUnitNanosecond && unit <= kTimeUnitHour;
}

}  // namespace

void initClockScale() noexcept {
    // The first caller writes the description; concurrent first callers wait
    // for it instead of writing the same values at the same time.
    std::call_once(g_clockScaleOnce, [] {
        g_clockScale = tClockScale{kTimeUnitNanosecond, 0, 1, 1000};
        // Released after the description is written, so a thread whose acquire load sees true also
        // sees the complete description.
        g_clockScaleSet.store(true, std::memory_order_release);
    });
}

bool clockScaleIsSet() noexcept {
    return g_clockScaleSet.load(std::memory_order_acquire);
}

const tClockScale& clockScale() noexcept {
    return g_clockScale;
}

uint64_t convertTimeUnits(uint64_t value, uint32_t fromUnit, uint32_t toUnit) noexcept {
    if (!isKnownUnit(fromUnit) || !isKnownUnit(toUnit)) return value;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Going finer: 3 hours to seconds multiplies by 60 twice, 180 then 10800. A saturated value
    // stays at the maximum through the remaining steps.
    for (uint32_t unit = fromUnit; unit > toUnit; --unit) {
        const uint64_t factor = unit <= kTimeUnitSecond ? 1000 : 60;
        value = value > kMax / factor ? kMax : value * factor;
    }
    // Going coarser truncates at each step: 5400 seconds become 90 minutes, then 1 hour.
    for (uint32_t unit = fromUnit; unit < toUnit; ++unit) {
        value /= unit <= kTimeUnitMillisecond ? 1000 : 60;
    }
    return value;
}

}  // namespace nVUAPAL000
