/*
 * Fixes the time-out at construction and answers later questions from the monotonic clock. Since
 * -1 sets both infinite_ and immediate_, every query has to test infinite_ first.
 */
#include "vusdo/fetch/FetchTimer.h"

#include <cmath>

#include <boost/numeric/conversion/cast.hpp>

#include "vuapal/Clock.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo {

namespace {

constexpr double kMaximumSeconds = 2147483.647;

}  // namespace

FetchTimer::FetchTimer(double seconds)
    : infinite_(seconds == -1.0),
      immediate_(seconds <= 0.0),
      start_(nVUAPAL000::activeClock().monotonicNanoseconds()) {
    if (seconds > kMaximumSeconds) {
        raiseInvalidValue("vusdo/fetch/FetchTimer", __LINE__, [&](vuerr::ElaborationList& list) {
            list.addUsageDouble("kUsageTypeSpecifiedTimeout", seconds)
                .addUsageDouble("kUsageTypeMaxValue", kMaximumSeconds);
        });
    }
    // Needs its own test, as the comparison with the maximum is false for NaN.
    if (std::isnan(seconds)) {
        raiseInvalidValue("vusdo/fetch/FetchTimer", __LINE__, [&](vuerr::ElaborationList& list) {
            list.addUsageDouble("kUsageTypeSpecifiedTimeout", seconds);
        });
    }
    if (!infinite_ && !immediate_) {
        timeoutNanoseconds_ = static_cast<int64_t>(seconds * 1e9);
        start_ = nVUAPAL000::activeClock().monotonicNanoseconds();
    }
}

int64_t FetchTimer::elapsedNanoseconds() const noexcept {
    return nVUAPAL000::activeClock().monotonicNanoseconds() - start_;
}

int32_t FetchTimer::getRemainingMilliseconds() const {
    if (infinite_) return -1;
    if (immediate_) return 0;
    // The division truncates: 1.9 ms left gives 1, and 0.4 ms gives 0, which is raised to 1 so
    // that a timed wait is not mistaken for an immediate or infinite one. The constructor's
    // maximum is exactly 2147483647 ms, so the cast fits.
    const int64_t remaining = (timeoutNanoseconds_ - elapsedNanoseconds()) / 1000000;
    if (remaining <= 0) return 1;
    return boost::numeric_cast<int32_t>(remaining);
}

bool FetchTimer::isExpired() const {
    if (infinite_) return false;
    if (immediate_) return true;
    return elapsedNanoseconds() >= timeoutNanoseconds_;
}

}  // namespace vusdo
