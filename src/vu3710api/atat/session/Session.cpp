#include "atat/session/Session.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <boost/thread/exceptions.hpp>

#include "vuapal/trace/Trace.h"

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

void Session::waitUntilRefCountIsOne() const {
    static constexpr nVUAPAL000::TraceContext kStuck{__FILE__, __LINE__, "\n"};
    uint32_t polls = 0;
    while (static_cast<uint32_t>(referenceCount.load()) > 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (++polls == 1001) {
            polls = 0;
            nVUAPAL000::trace(0x4000, &kStuck, "Session::waitUntilRefCountIsOne - Seemingly stuck.");
        }
    }
}

void releaseSession(Session* session) noexcept {
    if (session == nullptr) return;
    if (session->referenceCount.fetch_sub(1) == 1) delete session;
}

int Session::unlockSession() noexcept {
    int result;
    while ((result = pthread_mutex_unlock(&mutex)) == EINTR) {
    }
    return result;
}

}  // namespace atat
