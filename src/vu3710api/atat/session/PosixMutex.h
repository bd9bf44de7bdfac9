// The plain mutex operations of the sessions and error stores: creation and
// locking raise the threading library's errors; interrupted calls repeat.
#pragma once

#include <pthread.h>

namespace atat {

// Raises boost::thread_resource_error when the mutex cannot be created.
void initMutex(pthread_mutex_t& mutex, const char* what);
void destroyMutex(pthread_mutex_t& mutex) noexcept;
// Raises boost::lock_error for a failure other than an interrupted call.
void lockMutex(pthread_mutex_t& mutex, const char* what);
// Returns the final result (0).
int unlockMutex(pthread_mutex_t& mutex) noexcept;

}  // namespace atat
