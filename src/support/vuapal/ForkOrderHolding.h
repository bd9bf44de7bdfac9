// How many locks of its library's fork order the calling thread holds: each
// guard of such a lock counts itself in while it holds the lock. A thread
// holding none of them must make no call that a fork could find under way
// with a lock of the C library taken (loads, symbol look-ups, named
// semaphores, name-service look-ups, first-use statics).
#pragma once

namespace nVUAPAL000 {

// The calling thread's count, in this library (each library keeps its own).
int forkOrderLocksHeld() noexcept;

// A guard's part: one lock more, or one fewer, held by the calling thread.
void countForkOrderLockTaken() noexcept;
void countForkOrderLockReleased() noexcept;

}  // namespace nVUAPAL000
