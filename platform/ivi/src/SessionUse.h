// The session of a handle for the length of one engine call. The calling
// thread remembers the session of its last outermost call, so that the calls
// that follow on the same handle find it without the registry's lock or a
// count of references; a removal of any session makes it look again.
#pragma once

#include <cstdint>
#include <memory>

#include "Session.h"
#include "SessionRegistry.h"

namespace ivistandin {

namespace detail {
// What the calling thread remembers; the session itself is kept alive by a
// shared pointer of the thread's own (SessionUse.cpp).
struct RememberedSession {
    ViSession vi = 0;
    std::uint64_t generation = 0;
    Session* session = nullptr;
    unsigned callsInProgress = 0;
};
inline constinit thread_local RememberedSession rememberedSession __attribute__((tls_model("initial-exec"))) = {};
}  // namespace detail

class SessionUse {
  public:
    // Fails with IVI_ERROR_INVALID_SESSION_HANDLE for an unknown handle.
    [[gnu::always_inline]] explicit SessionUse(ViSession vi) {
        detail::RememberedSession& last = detail::rememberedSession;
        if (last.session != nullptr && last.vi == vi && last.generation == SessionRegistry::generation()) {
            session_ = last.session;
        } else {
            lookUp(vi);
        }
        ++last.callsInProgress;
    }
    [[gnu::always_inline]] ~SessionUse() { --detail::rememberedSession.callsInProgress; }
    SessionUse(const SessionUse&) = delete;
    SessionUse& operator=(const SessionUse&) = delete;

    Session& operator*() const noexcept { return *session_; }
    Session* operator->() const noexcept { return session_; }

    // Registers the fork steps of the threads' remembered sessions (their
    // list), as the engine loads (ForkHandlers.cpp).
    static bool registerForFork() noexcept;

  private:
    // From the registry; remembered when no call of the thread is in progress.
    void lookUp(ViSession vi);

    Session* session_ = nullptr;
    // Holds the session when the thread's memory cannot (a nested call on
    // another handle while an outer call still uses the remembered one).
    std::shared_ptr<Session> held_;
};

}  // namespace ivistandin
