// A block's done bit that comes true on the k-th read of its status after the
// block starts working (k = 0: the first read), or never when k is -1.
#pragma once

#include <cstdint>

namespace vufpgamodel {

class PollCountdown {
  public:
    // Starts the work: done on the polls-th read from now, never when -1.
    void arm(int64_t polls) {
        done_ = false;
        left_ = polls;
    }
    // One read of the status: done from the read that completes the work on.
    bool poll() {
        if (!done_ && left_ >= 0) {
            if (left_ == 0) {
                done_ = true;
            } else {
                --left_;
            }
        }
        return done_;
    }
    void finish() { done_ = true; }
    bool done() const { return done_; }

  private:
    bool done_ = true;
    int64_t left_ = 0;
};

}  // namespace vufpgamodel
