// The monotonic clock of the auto-setup's waits.
#include "autosetup/Clock.h"

#include <cerrno>
#include <ctime>

#include "support/vuapal/NeverDestroyed.h"

namespace vuscopeautosetup {

namespace {

class MonotonicClock final : public Clock {
  public:
    int64_t nowMilliseconds() noexcept override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    void sleepMilliseconds(int64_t milliseconds) noexcept override {
        if (milliseconds <= 0) return;
        timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
        // An interrupted sleep goes on with the time left.
        while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        }
    }
};

}  // namespace

Clock& monotonicClock() noexcept {
    // Never destroyed: an auto-setup still waiting while the process ends
    // finds it.
    static nVUAPAL000::NeverDestroyed<MonotonicClock> clock;
    return *clock;
}

namespace {
// Made as the library loads, not at a first auto-setup that a fork could
// find making it.
[[maybe_unused]] Clock& clockMadeAtLoad = monotonicClock();
}  // namespace

}  // namespace vuscopeautosetup
