// Sleeping wait on a time-out timer, for waits that need no low latency.
#pragma once

#include "vuapal/TimeoutTimer.h"

namespace vu3710API {

class Deadline {
  public:
    // Returns once the timer's elapsed time has reached its duration, sleeping
    // the remaining whole milliseconds at a time.
    static void sleepUntilExpired(const nVUAPAL000::tTimeoutTimer& timer) noexcept;
};

}  // namespace vu3710API
