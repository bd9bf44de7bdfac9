// Recursive pthread mutex with the priority-inheritance protocol whose creation
// failure is reported as a platform status.
#pragma once

#include <pthread.h>

#include "support/vuapal/ApalStatus.h"

namespace nVUAPAL000 {

class tMutex {
  public:
    // Nothing is created when status already holds an error; a mutex that
    // cannot be made sets -52003 on status.
    explicit tMutex(nVUAPALS100::tStatus& status) noexcept;
    tMutex(const tMutex&) = delete;
    tMutex& operator=(const tMutex&) = delete;
    ~tMutex();

    bool created() const noexcept { return created_; }
    // Both do nothing on a mutex that was not created.
    void lock() noexcept;
    void unlock() noexcept;
    // In a forked child, for a mutex that the forking thread held across the
    // fork: ends that hold and makes the mutex afresh, unlocked (the child's
    // thread has another id, which the recursive mutex would not take for
    // the owner; see RenewHeldInChild.h).
    void renewInChild() noexcept;

  private:
    bool init() noexcept;

    pthread_mutex_t mutex_{};
    bool created_ = false;
};

}  // namespace nVUAPAL000
