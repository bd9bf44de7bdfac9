// A named lock that is recursive within a process and exclusive between
// processes: an in-process recursive mutex plus an advisory lock on the lock
// file "<sharedstatedir>/vu-davuv/lock/<name>" that every process opens.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdio>

#include "vuslid/LockableInterface.h"

namespace vuslid {

class MutexCrossProcess final : public LockableInterface {
  public:
    // Opens or creates the lock file (-52006 when it cannot) and prepares the
    // in-process mutex; the object is unusable when status holds an error.
    MutexCrossProcess(const char* name, vuerr::Status& status);
    MutexCrossProcess(const MutexCrossProcess&) = delete;
    MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;
    ~MutexCrossProcess() override;

    // Only a thread's outermost lock takes the in-process mutex and the file
    // lock; a failed file lock gives -52008 and leaves nothing held.
    void lock(vuerr::Status& status) override;
    void unlock() override;
    bool isLocked() override { return count_.load() != 0; }

  private:
    void openLockFile(const char* name, vuerr::Status& status);

    FILE* file_ = nullptr;
    pthread_mutex_t mutex_{};
    bool mutexInitialised_ = false;
    std::atomic<pthread_t> owner_{};
    std::atomic<bool> held_{false};
    std::atomic<int32_t> count_{0};
    int32_t fd_ = -1;
};

}  // namespace vuslid
