#include "atat/session/Session.h"

#include "atat/session/PosixMutex.h"
#include "vuapal/Clock.h"
#include "vuapal/trace/Trace.h"

namespace atat {

Session::Session() { initMutex(mutex, "atat::Session mutex"); }

Session::~Session() { destroyMutex(mutex); }

void Session::lockSession() { lockMutex(mutex, "atat::Session mutex"); }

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
