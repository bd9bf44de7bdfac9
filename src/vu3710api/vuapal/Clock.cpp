#include "vuapal/Clock.h"

#include <sched.h>

#include <atomic>
#include <cerrno>

#include "support/vuapal/ForkGate.h"
#include "support/vuapal/NeverDestroyed.h"

namespace nVUAPAL000 {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// CLOCK_MONOTONIC, CLOCK_REALTIME, sched_yield and nanosleep. A yield or a
// sleep is a step of a wait (a poll for a trigger, a record, a register, a
// session's other users): it is made outside the library's fork gate, so that
// a fork waits for no waiting thread (which comes back in for its next poll).
class SystemClock final : public iClock {
  public:
    int64_t monotonicNanoseconds() noexcept override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    }

    timespec realTime() noexcept override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }

    void yield() noexcept override {
        const OutsideForkGate outside;
        sched_yield();
    }

    bool sleep(int64_t nanoseconds) noexcept override {
        const OutsideForkGate outside;
        if (nanoseconds < 0) nanoseconds = 0;
        timespec request{static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
                         static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0) {
            if (errno != EINTR) return false;
            request = remaining;
        }
        return true;
    }
};

// Constant-initialised so that waits in other static initialisers find them;
// never destroyed, so that a thread still waiting or timing while the
// process ends (or an exit handler) finds the clock.
constinit NeverDestroyed<SystemClock> g_systemClock;
constinit std::atomic<iClock*> g_activeClock{&g_systemClock.get()};

}  // namespace

iClock& activeClock() noexcept {
    return *g_activeClock.load(std::memory_order_acquire);
}

iClock* replaceClock(iClock* clock) noexcept {
    return g_activeClock.exchange(clock ? clock : &g_systemClock.get(), std::memory_order_acq_rel);
}

}  // namespace nVUAPAL000
