/*
 * Wraps the pthread mutex calls: lock, unlock and destroy repeat while the result is EINTR, and a
 * failed init or lock becomes a boost exception carrying the error number and the caller's text.
 */
#include "atat/session/PosixMutex.h"

#include <cerrno>

#include <boost/thread/exceptions.hpp>

namespace atat {

void initMutex(pthread_mutex_t& mutex, const char* what) {
    // Null attributes give the default mutex type, which its holder must not lock again.
    const int result = pthread_mutex_init(&mutex, nullptr);
    if (result != 0) throw boost::thread_resource_error(result, what);
}

void destroyMutex(pthread_mutex_t& mutex) noexcept {
    while (pthread_mutex_destroy(&mutex) == EINTR) {
    }
}

void lockMutex(pthread_mutex_t& mutex, const char* what) {
    int result;
    while ((result = pthread_mutex_lock(&mutex)) == EINTR) {
    }
    if (result != 0) throw boost::lock_error(result, what);
}

int unlockMutex(pthread_mutex_t& mutex) noexcept {
    int result;
    while ((result = pthread_mutex_unlock(&mutex)) == EINTR) {
    }
    return result;
}

}  // namespace atat
