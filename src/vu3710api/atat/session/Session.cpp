#include "atat/session/Session.h"

#include <cerrno>

#include "atat/session/PosixMutex.h"
#include "support/vuapal/ForkGate.h"
#include "vuapal/Clock.h"
#include "vuapal/trace/Trace.h"

namespace atat {

Session::Session() { initMutex(mutex, "atat::Session mutex"); }

Session::~Session() { destroyMutex(mutex); }

// Another call holds the session (a fetch waiting for its trigger, say): the
// wait for it is made outside the library's fork gate. The mutex is the
// session's own, which a forked child never takes.
void Session::lockSession() {
    if (pthread_mutex_trylock(&mutex) == 0) return;
    const nVUAPAL000::OutsideForkGate outside;
    lockMutex(mutex, "atat::Session mutex");
}

void Session::waitUntilRefCountIsOne() const {
    static constexpr nVUAPAL000::TraceContext kStuck{__FILE__, __LINE__, "\n"};
    uint32_t polls = 0;
    while (static_cast<uint32_t>(referenceCount.load()) > 1) {
        nVUAPAL000::sleepNanoseconds(5'000'000);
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

int Session::unlockSession() noexcept { return unlockMutex(mutex); }

}  // namespace atat
