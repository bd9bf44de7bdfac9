#include "atat/session/Session.h"

#include <cerrno>

#include <boost/thread/exceptions.hpp>

namespace atat {

Session::Session() {
    const int result = pthread_mutex_init(&mutex, nullptr);
    if (result != 0) throw boost::thread_resource_error(result, "atat::Session mutex");
}

Session::~Session() {
    while (pthread_mutex_destroy(&mutex) == EINTR) {
    }
}

void Session::lockSession() {
    int result;
    while ((result = pthread_mutex_lock(&mutex)) == EINTR) {
    }
    if (result != 0) throw boost::lock_error(result, "atat::Session mutex");
}

int Session::unlockSession() noexcept {
    int result;
    while ((result = pthread_mutex_unlock(&mutex)) == EINTR) {
    }
    return result;
}

}  // namespace atat
