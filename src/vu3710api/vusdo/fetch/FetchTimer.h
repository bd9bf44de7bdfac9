// A fetch's time-out in seconds, turned into the milliseconds each record's
// wait may still use: -1 waits without limit, 0 or less is immediate, larger
// values count from the end of construction on the monotonic clock.
#pragma once

#include <cstdint>

namespace vusdo {

class FetchTimer {
  public:
    // Above 2147483.647 s or not a number: 0xBFFA0010.
    explicit FetchTimer(double seconds);

    // -1 when infinite, 0 when immediate, else the milliseconds left (at least 1).
    int32_t getRemainingMilliseconds() const;
    bool isExpired() const;

  private:
    int64_t elapsedNanoseconds() const noexcept;

    bool infinite_;
    bool immediate_;
    int64_t timeoutNanoseconds_ = 0;
    int64_t start_;
};

}  // namespace vusdo
