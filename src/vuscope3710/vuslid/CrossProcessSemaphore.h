// A named POSIX semaphore shared by the driver's processes, "/<name>", created
// with permissions 0660 and count 0; where the driver's state folder is shared
// by a group, one this process creates is given to that group. A semaphore
// whose file is not a regular file is refused by name (0xBFFA40C0).
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuapal/Semaphore.h"

namespace vuslid {

class SemaphoreInterface {
  public:
    virtual ~SemaphoreInterface() = default;
    // Waits without limit when status is clean.
    virtual void wait(vuerr::Status& status) = 0;
    // Waits at most milliseconds (0 tries once, 0xFFFFFFFF forever); true when
    // taken; a time-out is -52007 in status.
    virtual bool waitFor(uint32_t milliseconds, vuerr::Status& status) = 0;
    virtual void post() = 0;
};

class CrossProcessSemaphore final : public SemaphoreInterface {
  public:
    enum OpenMode : int32_t {
        kOpenExisting = nVUAPAL000::tSemaphore::kOpenExisting,
        kOpenOrCreate = nVUAPAL000::tSemaphore::kOpenOrCreate,
        kCreateExclusive = nVUAPAL000::tSemaphore::kCreateExclusive,  // unlinked at close
    };

    CrossProcessSemaphore(const char* name, int32_t mode, vuerr::Status& status);

    void wait(vuerr::Status& status) override;
    bool waitFor(uint32_t milliseconds, vuerr::Status& status) override;
    void post() override;
    // Removes the name: those who have the semaphore open keep using it,
    // later opens no longer find it.
    void unlink() noexcept { semaphore_.unlink(); }

  private:
    static void shareWithStateGroup(const char* name) noexcept;
    static bool systemPath(const char* name, char (&path)[320]) noexcept;
    static void explainFailure(const char* name, int error, vuerr::Status& status) noexcept;

    nVUAPAL000::tSemaphore semaphore_;
};

}  // namespace vuslid
