/*
 * Wraps a read-write lock whose ordinary entries are counted for the calling thread and may run a
 * hook. The fork handlers' calls work on the same lock but touch neither the count nor the hook,
 * so each hold must be ended by its own counterpart.
 */
#include "support/vuapal/ForkHeldLock.h"

#include "support/vuapal/ForkOrderHolding.h"
#include "support/vuapal/RenewHeldInChild.h"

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

// Ends both kinds of entry, as the lock has one unlock call for either.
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
    renewHeldInChild(lock_);
}

void ForkHeldLock::setEntryHook(void (*hook)()) noexcept {
    entryHook_.store(hook, std::memory_order_release);
}

}  // namespace nVUAPAL000
