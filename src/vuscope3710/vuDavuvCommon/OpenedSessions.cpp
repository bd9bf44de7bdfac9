// The sessions that the driver's opens made, by process.
#include "vuDavuvCommon/OpenedSessions.h"

#include <atomic>
#include <map>
#include <set>

#include "support/vuapal/ForkHeldLock.h"
#include "support/vuapal/NeverDestroyed.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuslid/OwningProcess.h"

namespace vuscopecommon {

namespace {

// Changed only by an open, a close and a forked child's forgetting; read by
// every call on a session.
struct Record {
    nVUAPAL000::ForkHeldLock lock;
    std::map<ViSession, vuslid::OwningProcess> opened;
    std::set<ViSession> forgotten;  // inherited sessions this process forgot
};

// Never destroyed: a close from an exit handler still finds it.
Record& theRecord() {
    static nVUAPAL000::NeverDestroyed<Record> made;
    return *made;
}

// Made as the library loads, with the library's fork handlers.
[[maybe_unused]] const bool madeAtLoad = (theRecord(), ensureDriverForkHandlers(), true);

}  // namespace

// The forking thread holds the record's lock across a fork (ForkHandlers.cpp),
// so that the child finds the record whole; the child's lock starts afresh.
void holdOpenedSessionsForFork() noexcept {
    theRecord().lock.holdForFork();
}
void releaseOpenedSessionsAfterFork() noexcept {
    theRecord().lock.releaseAfterFork();
}
void renewOpenedSessionsInChild() noexcept {
    theRecord().lock.renewInChild();
}

namespace {

class Held : nVUAPAL000::ForkHeldLockEntry {
  public:
    Held() noexcept : ForkHeldLockEntry(theRecord().lock) {}
};

// Beside other readers.
class Read {
  public:
    Read() noexcept { theRecord().lock.enterShared(); }
    ~Read() { theRecord().lock.leave(); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
};

}  // namespace

void noteOpenedSession(ViSession vi) noexcept {
    const Held held;
    try {
        theRecord().opened.insert_or_assign(vi, vuslid::OwningProcess::current());
        theRecord().forgotten.erase(vi);
    } catch (...) {
        // Without the note, a forked child's close of the session makes the
        // whole close, as before the record existed.
    }
}

void dropOpenedSession(ViSession vi) noexcept {
    const Held held;
    const auto found = theRecord().opened.find(vi);
    if (found != theRecord().opened.end() && found->second.isThisProcess())
        theRecord().opened.erase(found);
}

Inheritance forgetIfInherited(ViSession vi) noexcept {
    const Held held;
    if (theRecord().forgotten.count(vi) != 0) return Inheritance::kForgottenBefore;
    const auto found = theRecord().opened.find(vi);
    if (found == theRecord().opened.end() || found->second.isThisProcess())
        return Inheritance::kNotInherited;
    theRecord().opened.erase(found);
    try {
        theRecord().forgotten.insert(vi);
        anyForgottenSession.store(true, std::memory_order_release);
    } catch (...) {
        // A later close of the handle is then taken for a close of an
        // unknown one by the engine.
    }
    return Inheritance::kForgotten;
}

constinit std::atomic<bool> anyForgottenSession{false};

bool wasForgottenAmongOthers(ViSession vi) noexcept {
    const Read read;
    return theRecord().forgotten.count(vi) != 0;
}

}  // namespace vuscopecommon
