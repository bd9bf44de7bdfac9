// One process-wide std::mutex of a stand-in held across a fork (see
// vu_standin_fork.h): the prepare step takes it, the parent's and the
// child's release it (the child's thread is the forking thread's copy, and a
// plain mutex takes its unlock).
#pragma once

#include <pthread.h>

#include <mutex>

#include "vu_standin_fork.h"

namespace vu_standin_fork {

// mutex() names the mutex; it is made as the steps are registered, so that a
// fork never finds it half-made.
template <std::mutex& (*mutex)()>
class HeldAcrossFork {
  public:
    // For a stand-in loaded by name: its steps run in the joint handlers
    // while a Joined of it (a static object of the library) lives, from the
    // library's load until it is unloaded.
    struct Joined {
        Joined() noexcept {
            (void)mutex();
            joined = vu_standin_fork_join(take, release, release) == 0;
        }
        ~Joined() { vu_standin_fork_leave(take); }
        Joined(const Joined&) = delete;
        Joined& operator=(const Joined&) = delete;
        bool joined = false;
    };
    // For a stand-in linked by its callers, registered as it loads (before
    // them): its steps take their place among theirs.
    static bool registerAsLinked() noexcept {
        (void)mutex();
        return pthread_atfork(takeWhileOn, releaseIfTaken, releaseIfTaken) == 0;
    }

  private:
    static void take() { mutex().lock(); }
    static void release() { mutex().unlock(); }
    static void takeWhileOn() {
        taken_ = vu_standin_fork_handlers_on() != 0;
        if (taken_) take();
    }
    static void releaseIfTaken() {
        if (taken_) release();
    }

    // The forking thread's decision for the fork under way.
    static inline bool taken_ = false;
};

}  // namespace vu_standin_fork
