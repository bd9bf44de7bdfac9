// How many locks of its library's fork order the calling thread holds: each
// guard of such a lock counts itself in while it holds the lock. A thread
// holding none of them must make no call that a fork could find under way
// with a lock of the C library taken (loads, symbol look-ups, named
// semaphores, name-service look-ups, first-use statics).
#pragma once

namespace nVUAPAL000 {

// The calling thread's count, in this library (each library keeps its own:
// the support runtime is compiled into each).
extern constinit thread_local int forkOrderLocksHeldByThread
    __attribute__((tls_model("initial-exec")));

inline int forkOrderLocksHeld() noexcept {
    return forkOrderLocksHeldByThread;
}

// A guard's part: one lock more, or one fewer, held by the calling thread.
inline void countForkOrderLockTaken() noexcept {
    ++forkOrderLocksHeldByThread;
}
inline void countForkOrderLockReleased() noexcept {
    --forkOrderLocksHeldByThread;
}

}  // namespace nVUAPAL000
