/*
 * Builds a reader/writer lock from one mutex and one condition variable, and links the locks into
 * a process-wide list for the fork handlers. A lock's mutex is held only while its reader count
 * and writer flag are checked or changed, not for as long as the lock is held. Making and
 * destroying a lock edit the list under the list's own mutex, which holdAllForFork keeps so that
 * the list can't change during the fork.
 */
#include "miivi/session/ReadWriteLock.h"

#include <new>

#include "support/vuapal/RenewHeldInChild.h"

namespace miivi {

namespace {

// The process's locks; trivially destructible, usable until the process has
// gone. Its mutex is taken before any lock's own.
struct AllLocks {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    ReadWriteLock* first = nullptr;
    ReadWriteLock* last = nullptr;
};
// Constant-initialised, so a lock made while other files' statics are being built finds a usable
// list.
constinit AllLocks all;

class Held {
  public:
    explicit Held(pthread_mutex_t& mutex) noexcept : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~Held() { pthread_mutex_unlock(&mutex_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

  private:
    pthread_mutex_t& mutex_;
};

}  // namespace

ReadWriteLock::ReadWriteLock() noexcept {
    const Held held(all.mutex);
    previous_ = all.last;
    (previous_ != nullptr ? previous_->next_ : all.first) = this;
    all.last = this;
}

ReadWriteLock::~ReadWriteLock() {
    {
        const Held held(all.mutex);
        (previous_ != nullptr ? previous_->next_ : all.first) = next_;
        (next_ != nullptr ? next_->previous_ : all.last) = previous_;
    }
    pthread_cond_destroy(&changed_);
    pthread_mutex_destroy(&mutex_);
}

void ReadWriteLock::lockRead() noexcept {
    const Held held(mutex_);
    while (writing_) pthread_cond_wait(&changed_, &mutex_);
    ++readers_;
}

void ReadWriteLock::unlockRead() noexcept {
    const Held held(mutex_);
    // Only a waiting writer cares about readers leaving, and it needs the count at 0: of three
    // readers, just the last one wakes it.
    if (--readers_ == 0) pthread_cond_broadcast(&changed_);
}

void ReadWriteLock::lockWrite() noexcept {
    const Held held(mutex_);
    while (writing_ || readers_ != 0) pthread_cond_wait(&changed_, &mutex_);
    writing_ = true;
}

void ReadWriteLock::unlockWrite() noexcept {
    const Held held(mutex_);
    writing_ = false;
    pthread_cond_broadcast(&changed_);
}

void ReadWriteLock::renewInChild() noexcept {
    // Constructed over the old object without destroying it, because destroying a mutex that may
    // be locked is undefined.
    new (&mutex_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
    new (&changed_) pthread_cond_t(PTHREAD_COND_INITIALIZER);
    readers_ = 0;
    writing_ = false;
}

void ReadWriteLock::holdAllForFork() noexcept {
    // Stays locked on return; releaseAllAfterFork unlocks it in the parent after the locks
    // themselves.
    pthread_mutex_lock(&all.mutex);
    for (ReadWriteLock* lock = all.first; lock != nullptr; lock = lock->next_) lock->lockWrite();
}

void ReadWriteLock::releaseAllAfterFork() noexcept {
    for (ReadWriteLock* lock = all.last; lock != nullptr; lock = lock->previous_)
        lock->unlockWrite();
    pthread_mutex_unlock(&all.mutex);
}

// Each lock's own mutex may have been held by another thread of the parent
// (the forking thread's writes released theirs): it is only made afresh.
void ReadWriteLock::renewAllInChild() noexcept {
    nVUAPAL000::renewHeldInChild(all.mutex);
    for (ReadWriteLock* lock = all.first; lock != nullptr; lock = lock->next_)
        lock->renewInChild();
}

}  // namespace miivi
