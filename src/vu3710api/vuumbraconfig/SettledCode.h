// The code a chip's last settling timer was started for. A code change, and
// the first code after construction whatever its value, starts a timer; the
// map's shadow (what the chip was last sent) does not decide it.
#pragma once

#include <cstdint>

#include "vuumbraconfig/SettlingTimersPrimitive.h"

namespace vuumbraconfig {

template <typename Code>
class SettledCode {
  public:
    explicit SettledCode(Code initial) noexcept : last_(initial) {}

    // Starts a timer of ticks when code has not settled yet; the code counts
    // as settled once the timer started.
    void settle(SettlingTimersPrimitive& settling, Code code, uint32_t ticks) {
        if (valid_ && code == last_) return;
        settling.startSettlingTimer(ticks);
        last_ = code;
        valid_ = true;
    }

    Code last() const noexcept { return last_; }
    bool valid() const noexcept { return valid_; }

  private:
    Code last_;
    bool valid_ = false;
};

}  // namespace vuumbraconfig
