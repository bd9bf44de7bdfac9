// Watchers of this process and close requests to other sessions.
#include "vuslid/AutoCloseManager.h"

#include <atomic>
#include <iterator>
#include <new>
#include <vector>

#include "support/vuapal/ForkHeldLock.h"
#include "support/vuapal/ToApalStatus.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

// Every manager's tree changes inside this lock as well as under the
// manager's cross-process mutex, which is every process's and so not one a
// fork may wait for. The fork handlers hold this one, so that a child, whose
// exit walks the tree it copied (stopAll), never copies a change half-made.
// A holder takes no other lock and destroys no watcher.
constinit nVUAPAL000::ForkHeldLock treeChanges;
std::atomic<void (*)()> removalHook{nullptr};

class TreeChange : nVUAPAL000::ForkHeldLockEntry {
  public:
    TreeChange() noexcept : ForkHeldLockEntry(treeChanges) {}
};

[[maybe_unused]] const bool forkHandlersAtLoad = (vuscopecommon::ensureDriverForkHandlers(), true);

}  // namespace

void AutoCloseManager::holdTreesForFork() noexcept {
    treeChanges.holdForFork();
}

void AutoCloseManager::releaseTreesAfterFork() noexcept {
    treeChanges.releaseAfterFork();
}

void AutoCloseManager::renewTreesInChild() noexcept {
    treeChanges.renewInChild();
}

void AutoCloseManager::setRemovalHook(void (*hook)()) noexcept {
    removalHook = hook;
}

AutoCloseManager::~AutoCloseManager() {
    stopAll();
}

size_t AutoCloseManager::stopAll() noexcept {
    std::vector<Node> stopped;
    {
        LocalStatus status;
        ScopedLock guard(*mutex_, status);
        stopped_ = true;
        forgetInherited();
        while (!nodes_.empty()) {
            LocalStatus stopStatus;
            stopWatcher(nodes_.begin(), stopStatus);
            stopped.push_back(take(nodes_.begin()));
        }
    }
    // A watcher inside a close may need the tree's lock (its close removes
    // the session): joined only once that lock is free.
    for (const Node& node : stopped) node.controller->join();
    return stopped.size();
}

void AutoCloseManager::forgetInherited() noexcept {
    // The copies of a parent's watchers: their threads, and the close they
    // may be serving, are the parent's. Their objects are destroyed once
    // their nodes are out of the tree and the change is over.
    Tree inherited;
    TreeChange change;
    for (auto node = nodes_.begin(); node != nodes_.end();) {
        const auto next = std::next(node);
        if (!node->second.starter.isThisProcess()) inherited.insert(nodes_.extract(node));
        node = next;
    }
}

bool AutoCloseManager::checkCloseFunction(vuerr::Status& status) {
    if (status.isError()) return false;
    if (close_ != nullptr) return true;
    VUSLID_RAISE(status, kSoftwareFault,
                 SidlEntry::elaboration(
                     "You must set the CloseFunctionPtr prior to calling any functions."));
    return false;
}

void AutoCloseManager::setCloseCallback(CloseFunction close, vuerr::Status& status) {
    if (status.isError()) return;
    close_ = close;
    watchers_->setCloseFunction(close);
}

void AutoCloseManager::add(const AutoCloseKey& key, vuerr::Status& status) {
    if (!checkCloseFunction(status)) return;
    ScopedLock guard(*mutex_, status);
    if (status.isError() || stopped_) return;
    forgetInherited();
    // Watchers that served another process's request are ended: their nodes
    // go now rather than at exit. A waiting watcher of the key keeps watching
    // (the new one would share its objects).
    eraseFinished();
    if (nodes_.count(key) != 0) return;
    std::shared_ptr<CrossProcessAutoCloseThread> watcher(watchers_->create(key, status));
    if (!watcher) return;
    std::shared_ptr<nVUAPAL000::tThreadController> controller(new (std::nothrow)
                                                                  nVUAPAL000::tThreadController());
    if (!controller) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    auto apal = toApalStatus(status);
    controller->startThread(watcher.get(), 0, "vuscope3710", apal);
    fromApalStatus(apal, status);
    if (status.isError()) return;
    Node added{std::move(watcher), std::move(controller), OwningProcess::current()};
    TreeChange change;
    nodes_.emplace(key, std::move(added));
}

void AutoCloseManager::remove(const AutoCloseKey& key, vuerr::Status& status) {
    if (!checkCloseFunction(status)) return;
    Node stopped;
    {
        ScopedLock guard(*mutex_, status);
        if (status.isError()) return;
        forgetInherited();
        const auto found = nodes_.find(key);
        // A watcher serving a close is left to end by itself: its close may
        // be what called this. One that has ended already is joined.
        if (found != nodes_.end() &&
            (found->second.watcher->finished() || stopWatcher(found, status)))
            stopped = take(found);
    }
    if (stopped.controller) stopped.controller->join();
}

bool AutoCloseManager::stopWatcher(Tree::iterator node, vuerr::Status& status) {
    return node->second.watcher->stop(status);
}

AutoCloseManager::Node AutoCloseManager::take(Tree::iterator node) {
    TreeChange change;
    Node taken = std::move(node->second);
    if (void (*hook)() = removalHook.load()) hook();
    nodes_.erase(node);
    return taken;
}

void AutoCloseManager::joinAndErase(Tree::iterator node) {
    take(node).controller->join();
}

void AutoCloseManager::eraseFinished() {
    for (auto node = nodes_.begin(); node != nodes_.end();) {
        const auto next = std::next(node);
        if (node->second.watcher->finished()) joinAndErase(node);
        node = next;
    }
}

void AutoCloseManager::closeSession(const AutoCloseKey& key, int32_t behaviour,
                                    vuerr::Status& status) {
    if (status.isError()) return;
    if (behaviour != 2) {
        const int32_t result = invokeClose(key);
        if (result == vuerr::kSoftwareFault && close_ == nullptr) checkCloseFunction(status);
        return;
    }
    // The tree's lock is also every other process's: one stopped while it
    // holds it fails the request after the reply time-out, as a watcher that
    // does not reply does.
    constexpr uint32_t kLockWaitMs = CrossProcessAutoCloseThreadSignaller::kReplyTimeoutMs;
    if (!mutex_->lockFor(kLockWaitMs, status)) {
        if (status.code == vuerr::kWaitTimedOut) {
            resetStatus(status);
            VUSLID_RAISE(status, kAutoCloseWaitTimedOut,
                         SidlEntry::elaboration(kAutoCloseTreeLockHeld));
        }
        return;
    }
    auto signaller = signallers_->create(key, status);
    if (!signaller) {
        mutex_->unlock();
        return;
    }
    forgetInherited();
    const bool wasHere = nodes_.count(key) != 0;
    // The closing side takes the tree's lock itself: release it while waiting.
    mutex_->unlock();
    signaller->requestClose(status);
    if (!wasHere) return;
    // A watcher of this process that served the request is joined; one that
    // did not answer, or whose request was withdrawn, is left running rather
    // than waited for. Where the tree's lock cannot be had in time, the
    // watcher is joined with the next add's.
    LocalStatus relock;
    if (!mutex_->lockFor(kLockWaitMs, relock)) {
        if (relock.code != vuerr::kWaitTimedOut) status.mergeCopy(relock);
        return;
    }
    const auto found = nodes_.find(key);
    if (found != nodes_.end() && found->second.watcher->finished()) joinAndErase(found);
    mutex_->unlock();
}

std::optional<std::vector<uint64_t>> AutoCloseManager::removeAbandoned(
    const AutoCloseRecordLookup& recorded) {
    return removeAbandonedAutoCloseObjects(watchers_->objects().base(), recorded);
}

int32_t AutoCloseManager::invokeClose(const AutoCloseKey& key) {
    if (close_ == nullptr) return vuerr::kSoftwareFault;
    return close_(static_cast<uint32_t>(key.session));
}

}  // namespace vuslid
