#include "SessionUse.h"

#include "EngineError.h"
#include "ThreadOwned.h"

namespace ivistandin {

namespace {

// Keeps the thread's remembered session alive until the thread looks up
// another one or ends (not when the process ends: a call from an exit
// handler may replace it then).
struct RememberedOwner {
    std::shared_ptr<Session> session;
};

}  // namespace

bool SessionUse::registerForFork() noexcept {
    return ThreadOwned<RememberedOwner>::registerForkHandlers();
}

void SessionUse::lookUp(ViSession vi) {
    std::uint64_t generation = 0;
    auto found = SessionRegistry::instance().find(vi, generation);
    if (!found) throw EngineError(IVI_ERROR_INVALID_SESSION_HANDLE, false);
    session_ = found.get();
    detail::RememberedSession& last = detail::rememberedSession;
    if (last.callsInProgress == 0) {
        last.vi = vi;
        last.generation = generation;
        last.session = session_;
        ThreadOwned<RememberedOwner>::get().session = std::move(found);
    } else {
        held_ = std::move(found);
    }
}

}  // namespace ivistandin
