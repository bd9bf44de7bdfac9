// How one process-wide lock crosses a fork: the three steps pthread_atfork
// runs. The library registers the steps of all its locks at once, in one
// order (vusdo/api/ForkOrder.cpp); each lock's owner says what its steps do.
#pragma once

namespace nVUAPAL000 {

struct tForkSteps {
    // Before the fork, in the forking thread: waits until no other thread is
    // inside the lock (null: the lock is not held across the fork).
    void (*hold)() noexcept;
    // In the parent after the fork: lets the lock go again.
    void (*release)() noexcept;
    // In the child, which runs the forking thread alone: the lock starts
    // unheld, as no thread of the child is inside it.
    void (*renew)() noexcept;
};

}  // namespace nVUAPAL000
