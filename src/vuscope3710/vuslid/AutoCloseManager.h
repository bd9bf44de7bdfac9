// The watchers of this process's sessions that any process may close, and the
// way to close another session: directly through the close function in the
// same process, or by asking its process's watcher.
#pragma once

#include <map>
#include <memory>

#include "vuslid/AbandonedAutoCloseObjects.h"
#include "vuslid/CrossProcessAutoClose.h"
#include "vuslid/MutexCrossProcess.h"
#include "vuslid/OwningProcess.h"

namespace vuslid {

class AutoCloseManagerInterface {
  public:
    virtual ~AutoCloseManagerInterface() = default;
    virtual void setCloseCallback(CloseFunction close, vuerr::Status& status) = 0;
    // Starts a watcher for the key (-52003 when no close function is set).
    virtual void add(const AutoCloseKey& key, vuerr::Status& status) = 0;
    // Stops the key's watcher unless it is serving a close.
    virtual void remove(const AutoCloseKey& key, vuerr::Status& status) = 0;
    // Closes the key's session: through its watcher for behaviour 2, else by
    // calling the close function here.
    virtual void closeSession(const AutoCloseKey& key, int32_t behaviour,
                              vuerr::Status& status) = 0;
    // The close function's result for the key's session (-52003 without one).
    virtual int32_t invokeClose(const AutoCloseKey& key) = 0;
    // Removes the objects that watchers of dead processes left, except those
    // of keys that recorded tells still have a session record. The recording
    // instances of the objects that stayed (removeAbandonedAutoCloseObjects).
    virtual std::optional<std::vector<uint64_t>> removeAbandoned(
        const AutoCloseRecordLookup& recorded) = 0;
};

class AutoCloseManager final : public AutoCloseManagerInterface {
  public:
    // mutex guards the tree against this process's other threads and is
    // released while a request waits for the session's close.
    AutoCloseManager(MutexCrossProcess& mutex, CrossProcessAutoCloseThreadFactory& watchers,
                     CrossProcessAutoCloseThreadSignallerFactory& signallers) noexcept
        : mutex_(&mutex), watchers_(&watchers), signallers_(&signallers) {}
    AutoCloseManager(const AutoCloseManager&) = delete;
    AutoCloseManager& operator=(const AutoCloseManager&) = delete;
    // Stops every watcher and joins it (stopAll).
    ~AutoCloseManager() override;

    // Stops every watcher, forced, and joins it: a watcher serving a close
    // finishes that close first, so whatever the close function uses must
    // still exist. The joins happen without the tree's lock, and the caller
    // must not hold a lock the close function takes (the session table's).
    // The process is ending: a later add starts no watcher (its session is
    // then refused to other processes' requests rather than closed).
    // Each process stops and joins exactly the watchers it started: those a
    // forked child inherited are its parent's (they do not run there) and
    // are forgotten, neither stopped nor joined. Returns how many watchers
    // of this process it stopped.
    size_t stopAll() noexcept;

    void setCloseCallback(CloseFunction close, vuerr::Status& status) override;
    void add(const AutoCloseKey& key, vuerr::Status& status) override;
    void remove(const AutoCloseKey& key, vuerr::Status& status) override;
    void closeSession(const AutoCloseKey& key, int32_t behaviour, vuerr::Status& status) override;
    int32_t invokeClose(const AutoCloseKey& key) override;
    std::optional<std::vector<uint64_t>> removeAbandoned(
        const AutoCloseRecordLookup& recorded) override;

    size_t watcherCount() const noexcept { return nodes_.size(); }

    // The fork handlers' part: every manager's tree changes inside one
    // process-wide lock (besides the manager's cross-process mutex), held
    // across a fork, released in the parent after it, made afresh in the
    // child.
    static void holdTreesForFork() noexcept;
    static void releaseTreesAfterFork() noexcept;
    static void renewTreesInChild() noexcept;
    // A test seam: called inside each removal of a node from a tree, after
    // its watcher's objects were taken out and before the node is erased
    // (none when null).
    static void setRemovalHook(void (*hook)()) noexcept;

  private:
    struct Node {
        std::shared_ptr<CrossProcessAutoCloseThread> watcher;
        std::shared_ptr<nVUAPAL000::tThreadController> controller;
        OwningProcess starter;  // the process whose thread runs the watcher
    };
    using Tree = std::map<AutoCloseKey, Node>;

    bool checkCloseFunction(vuerr::Status& status);
    // Stops the node's watcher through its own objects: true when it was
    // armed and now ends without a close (see
    // CrossProcessAutoCloseThreadSignaller::stop).
    bool stopWatcher(Tree::iterator node, vuerr::Status& status);
    // Takes the node out of the tree; its watcher is joined by the caller.
    Node take(Tree::iterator node);
    // For a watcher that has finished, which needs no lock to end.
    void joinAndErase(Tree::iterator node);
    // Joins and erases every watcher that has finished.
    void eraseFinished();
    // Forgets the watchers that a forked child inherited (their threads run
    // in the parent only); with the tree's lock held.
    void forgetInherited() noexcept;

    CloseFunction close_ = nullptr;
    bool stopped_ = false;  // by stopAll, for good
    MutexCrossProcess* mutex_;
    CrossProcessAutoCloseThreadFactory* watchers_;
    CrossProcessAutoCloseThreadSignallerFactory* signallers_;
    Tree nodes_;
};

}  // namespace vuslid
