// The child's step for a lock that the forking thread itself took before a
// fork (its library's prepare handler): the hold ends as the forking
// thread's, by an unlock that a thread checker follows, and the lock is then
// made afresh, free. The unlock alone would not do: a recursive or
// priority-inheriting mutex knows its holder by the thread's id, and a
// reader/writer lock its writer, and the child's thread has another id (the
// C library refuses that unlock, or takes it for a reader's). Not for a lock
// that another thread of the parent may have held, which is only made afresh.
#pragma once

#include <pthread.h>

#include <new>

namespace nVUAPAL000 {

// A standard mutex (std::mutex, std::recursive_mutex).
template <typename Mutex>
void renewHeldInChild(Mutex& mutex) noexcept {
    mutex.unlock();
    new (&mutex) Mutex;
}

// A default pthread mutex.
inline void renewHeldInChild(pthread_mutex_t& mutex) noexcept {
    pthread_mutex_unlock(&mutex);
    new (&mutex) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
}

// A default reader/writer lock, held as a reader or as the writer.
inline void renewHeldInChild(pthread_rwlock_t& lock) noexcept {
    pthread_rwlock_unlock(&lock);
    new (&lock) pthread_rwlock_t(PTHREAD_RWLOCK_INITIALIZER);
}

}  // namespace nVUAPAL000
