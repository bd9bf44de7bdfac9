// A named lock that is recursive within a process and exclusive between
// processes: an in-process lock (a binary semaphore, taken again by its
// holder through a count) plus an advisory lock on the lock file
// "<sharedstatedir>/vu-davuv/lock/<name>" that every process opens.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdio>

#include "support/vuapal/Semaphore.h"
#include "support/vuhtl/String.h"
#include "vuslid/LockableInterface.h"
#include "vuslid/OwningProcess.h"

namespace vuslid {

class MutexCrossProcess final : public LockableInterface {
  public:
    // Opens or creates the lock file (-52006 when it cannot) and prepares the
    // in-process lock; the object is unusable when status holds an error.
    // With mustExist a missing lock file is not created: the object is then
    // unusable, missing() tells so and status stays clean.
    MutexCrossProcess(const char* name, vuerr::Status& status, bool mustExist = false);
    MutexCrossProcess(const MutexCrossProcess&) = delete;
    MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;
    ~MutexCrossProcess() override;

    // Only a thread's outermost lock takes the in-process lock and the file
    // lock; a failed file lock gives -52008 and leaves nothing held. A
    // process forked from another starts with every such lock unheld, and
    // its first lock opens the file anew, so that the two processes exclude
    // each other (an inherited descriptor would share the other's lock). A
    // thread with a descriptor table of its own, where the descriptor is
    // absent or names another file, locks the file through a description
    // opened for the lock; where the file cannot be opened again so, the
    // lock gives -52008 with a sentence naming the file.
    void lock(vuerr::Status& status) override;
    // As lock, but waits at most milliseconds (kWaitForever: without limit)
    // for another thread or process to release the lock (a process that
    // holds it may be stopped): false with -52007 in status, and nothing
    // held, when the time runs out. Both waits, for another thread of the
    // process and for another process, are made outside the library's fork
    // gate: the holder may keep the lock for as long as another process
    // keeps the file's, and a fork waits for none of them.
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
    bool lockFor(uint32_t milliseconds, vuerr::Status& status);
    void unlock() override;
    bool isLocked() override { return count_.load() != 0; }

    bool missing() const noexcept { return missing_; }
    // Removes the lock file's name (while it is still this file, by the
    // device and inode it was opened with, whatever file the calling thread's
    // table holds under the descriptor's number): processes that have it open
    // keep locking each other through it; later ones no longer find it. Only
    // in the process that opened it.
    void removeName() noexcept;

    // The fork handlers' part over every object of the process
    // (ForkHandlers.cpp): the list is held across a fork, and the child's
    // copies are reset.
    static void holdObjects() noexcept;
    static void releaseObjects() noexcept;
    static void resetObjectsInChild() noexcept;

  private:
    bool lockInProcess(uint32_t milliseconds, vuerr::Status& status);
    void openLockFile(const char* name, bool mustExist, vuerr::Status& status);
    bool openOwnDescription(vuerr::Status& status);
    bool isLockFile(int fd) const noexcept;
    int openLockFileAnew() const;
    bool takeLockDescriptor(vuerr::Status& status);
    void dropLockDescriptor() noexcept;
    void closeLockFile() noexcept;
    void refuseUnreachable(int error, vuerr::Status& status) const;

    // The in-process lock: a semaphore rather than a mutex, which no fork
    // waits for. Its holder keeps it across its wait for the file lock, and
    // the process's other threads wait for it, all outside the fork gate.
    nVUAPAL000::tSemaphore inProcess_;
    bool usable_ = false;
    std::atomic<pthread_t> owner_{};
    std::atomic<bool> held_{false};
    std::atomic<int32_t> count_{0};
    // The lock file's descriptor in the opener's table (-1 when none).
    int32_t fd_ = -1;
    // The lock file as it was opened (what fd_ names in the opener's table).
    dev_t device_ = 0;
    ino_t inode_ = 0;
    vuhtl::String path_;
    // The descriptor the owner's file lock is held through (under inProcess_),
    // and whether it was opened for that lock.
    int32_t lockedFd_ = -1;
    bool lockedAnew_ = false;
    bool missing_ = false;
    vuhtl::String folder_;  // the lock folder's path and the file's name in it
    vuhtl::String name_;
    OwningProcess opener_;
    // Set in a forked child: the descriptor is still the parent's (read and
    // cleared under inProcess_).
    bool reopen_ = false;
    // The objects of the process, in the list the fork handlers walk.
    MutexCrossProcess* previous_ = nullptr;
    MutexCrossProcess* next_ = nullptr;
};

}  // namespace vuslid
