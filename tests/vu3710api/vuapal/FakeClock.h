// Manual clock for tests of waits: time moves only when the test advances it,
// when a sleep passes, or by a fixed step per yield.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "vuapal/Clock.h"

namespace vutest {

class FakeClock : public nVUAPAL000::iClock {
  public:
    int64_t monotonicNanoseconds() noexcept override {
        ++reads;
        return now.load();
    }
    timespec realTime() noexcept override { return wallClock; }
    void yield() noexcept override {
        ++yields;
        now += yieldStep;
    }
    bool sleep(int64_t nanoseconds) noexcept override {
        ++sleeps;
        sleptNanoseconds += nanoseconds;
        now += nanoseconds;
        return true;
    }

    void advance(int64_t nanoseconds) noexcept { now += nanoseconds; }

    std::atomic<int64_t> now{0};
    int64_t yieldStep = 0;  // nanoseconds each yield lets pass
    timespec wallClock{};
    std::atomic<int> reads{0};
    std::atomic<int> yields{0};
    std::atomic<int> sleeps{0};
    std::atomic<int64_t> sleptNanoseconds{0};
};

}  // namespace vutest
