#include "support/vuapal/ForkHeldLock.h"

#include <new>

#include "support/vuapal/ForkOrderHolding.h"

namespace nVUAPAL000 {

void ForkHeldLock::enter() noexcept {
    pthread_rwlock_wrlock(&lock_);
    entered();
}

void ForkHeldLock::enterShared() noexcept {
    pthread_rwlock_rdlock(&lock_);
    entered();
}

void ForkHeldLock::entered() noexcept {
    countForkOrderLockTaken();
    if (void (*hook)() = entryHook_.load(std::memory_order_acquire)) hook();
}

void ForkHeldLock::leave() noexcept {
    countForkOrderLockReleased();
    pthread_rwlock_unlock(&lock_);
}

void ForkHeldLock::holdForFork() noexcept {
    pthread_rwlock_wrlock(&lock_);
}

void ForkHeldLock::releaseAfterFork() noexcept {
    pthread_rwlock_unlock(&lock_);
}

void ForkHeldLock::renewInChild() noexcept {
    // The unlock ends the forking thread's hold for a thread checker; the
    // lock itself does not take the child's thread (a new thread id) for its
    // writer, so it is made afresh after.
    pthread_rwlock_unlock(&lock_);
    new (&lock_) pthread_rwlock_t(PTHREAD_RWLOCK_INITIALIZER);
}

void ForkHeldLock::setEntryHook(void (*hook)()) noexcept {
    entryHook_.store(hook, std::memory_order_release);
}

}  // namespace nVUAPAL000
