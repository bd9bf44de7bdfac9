// The time source of the auto-setup's waits: the monotonic clock, or a test's.
#pragma once

#include <cstdint>

namespace vuscopeautosetup {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never goes back.
    virtual int64_t nowMilliseconds() noexcept = 0;
    // Sleeps that long (nothing for 0 or less); a signal does not shorten it.
    virtual void sleepMilliseconds(int64_t milliseconds) noexcept = 0;
};

// The operating system's monotonic clock (one for the process).
Clock& monotonicClock() noexcept;

}  // namespace vuscopeautosetup
