// The one time base every board model of the process shares, in femtoseconds,
// moved only by whoever drives the models, and the synchronisation pulse line
// that every board's pulse generator drives and every board's TDC listens to:
// a pulse is seen by all boards at the world time it was sent.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vufpgamodel {

class WorldTime {
  public:
    static constexpr int64_t kFemtosecondsPerNanosecond = 1000000;

    static WorldTime& instance();

    int64_t now() const;
    void set(int64_t femtoseconds);
    void advance(int64_t femtoseconds);

    // Drives the pulse line now; returns the pulse's time.
    int64_t sendPulse();
    // The last pulse on the line, none since the last reset.
    std::optional<int64_t> lastPulse() const;

    // Time 0, no pulse.
    void reset();

    // The lock of the time and the line, for the models' fork handler alone.
    std::mutex& mutexForFork() const { return mutex_; }

  private:
    mutable std::mutex mutex_;
    int64_t now_ = 0;
    std::optional<int64_t> lastPulse_;
};

// A time in nanoseconds (whole and fractional) as world time.
constexpr int64_t nanoseconds(double ns) {
    const double fs = ns * static_cast<double>(WorldTime::kFemtosecondsPerNanosecond);
    return static_cast<int64_t>(fs < 0 ? fs - 0.5 : fs + 0.5);
}

}  // namespace vufpgamodel
