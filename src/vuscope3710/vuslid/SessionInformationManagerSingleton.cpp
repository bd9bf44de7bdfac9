// The process-wide session-table manager.
#include "vuslid/SessionInformationManagerSingleton.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuslid/OwningProcess.h"
#include "vuslid/SessionTableStack.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

struct Holder {
    LocalStatus status;  // the first failure, reported by every later call
    // Outlives the stack: a watcher that finishes a close while the stack is
    // torn down at exit still reaches the manager through getInstance.
    nVUAPAL000::ForkOrderMutex<std::recursive_mutex> processMutex;
    SessionTableStack stack{kSessionInformationName};
};

// Built once and never destroyed: a close from an exit handler, or from a
// thread still running while the process ends, still finds the table.
Holder& holder() {
    static nVUAPAL000::NeverDestroyed<Holder> instance;
    return *instance;
}

// Made as the library loads (the table itself is built at the first open,
// under the process mutex), not at a first open that a fork could find
// making it.
[[maybe_unused]] Holder& holderMadeAtLoad = holder();

// The process that registered stopWatchersAtExit. A process forked from it
// inherits the registration with copies of the table and of the parent's
// watchers, none of them its own. Marked by the first registration alone.
OwningProcess registrar;

// Registered after an open made all its close uses, so it runs before any of
// that is destroyed; a forked child inherits it. Every process stops and
// joins the watchers it started itself (a child's own among them, whoever
// registered), and the parent's copies are left alone. The process mutex is
// not taken: a watcher finishing a close reaches the manager through
// getInstance meanwhile.
void stopWatchersAtExit() {
    Holder& h = holder();
    const size_t stopped = h.stack.autoClose ? h.stack.autoClose->stopAll() : 0;
    // The sessions end with the process: another process's open need not
    // wait for the liveness checks to see it gone.
    if (h.stack.manager && (stopped != 0 || registrar.isThisProcess())) {
        LocalStatus status;
        h.stack.manager->purge(status);
    }
}

std::atomic<unsigned> exitStopKinds{0};

}  // namespace

SessionInformationManager* SessionInformationManagerSingleton::getInstance(vuerr::Status& status) {
    vuscopecommon::ensureDriverForkHandlers();
    Holder& h = holder();
    std::lock_guard hold(h.processMutex);
    if (h.status.isError()) {
        status.mergeCopy(h.status);
        return nullptr;
    }
    if (status.isError()) return nullptr;
    if (!h.stack.manager) {
        LocalStatus local;
        h.stack.build(local);
        if (local.isError()) {
            h.status.assign(local);
            status.mergeCopy(local);
            return nullptr;
        }
    }
    return h.stack.manager.get();
}

void SessionInformationManagerSingleton::stopWatchersAtExitAfterOpen(bool simulated) noexcept {
    const unsigned kind = simulated ? 1u : 2u;
    const unsigned before = exitStopKinds.fetch_or(kind);
    if ((before & kind) != 0) return;
    if (before == 0) registrar = OwningProcess::current();
    std::atexit(stopWatchersAtExit);
}

void SessionInformationManagerSingleton::holdForFork() noexcept {
    holder().processMutex.raw().lock();
}

void SessionInformationManagerSingleton::releaseAfterFork() noexcept {
    holder().processMutex.raw().unlock();
}

// The child's thread is not the forking thread (the recursive mutex knows
// its holder by thread id): the mutex is made afresh.
void SessionInformationManagerSingleton::renewInChild() noexcept {
    nVUAPAL000::renewHeldInChild(holder().processMutex.raw());
}

}  // namespace vuslid
