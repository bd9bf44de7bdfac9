// The process-wide clock through which every wait of the device library reads
// the time, yields and sleeps (the system's yields and sleeps outside the
// library's fork gate); tests replace it with a fake clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace nVUAPAL000 {

class iClock {
  public:
    virtual ~iClock() = default;

    // Monotonic clock reading: seconds * 1000000000 + nanoseconds.
    virtual int64_t monotonicNanoseconds() noexcept = 0;
    // Real-time clock: seconds and nanoseconds since 1970-01-01 UTC.
    virtual timespec realTime() noexcept = 0;
    // Gives up the processor once.
    virtual void yield() noexcept = 0;
    // Sleeps that long, resuming with the time left when a signal interrupts;
    // returns false when another failure ended the sleep early.
    virtual bool sleep(int64_t nanoseconds) noexcept = 0;
};

// The clock in use: the operating system's unless replaced.
iClock& activeClock() noexcept;

// Installs clock (null restores the operating system's) and returns the
// previous one. The caller keeps the clock alive while it is installed.
iClock* replaceClock(iClock* clock) noexcept;

// Installs a clock for the lifetime of the object and restores the previous one.
class tScopedClock {
  public:
    explicit tScopedClock(iClock& clock) noexcept : m_previous(replaceClock(&clock)) {}
    ~tScopedClock() { replaceClock(m_previous); }
    tScopedClock(const tScopedClock&) = delete;
    tScopedClock& operator=(const tScopedClock&) = delete;

  private:
    iClock* m_previous;
};

// Shorthands for the operations of the active clock.
inline int64_t monotonicNanoseconds() noexcept {
    return activeClock().monotonicNanoseconds();
}
inline void yieldProcessor() noexcept {
    activeClock().yield();
}
inline bool sleepNanoseconds(int64_t nanoseconds) noexcept {
    return activeClock().sleep(nanoseconds);
}

}  // namespace nVUAPAL000
