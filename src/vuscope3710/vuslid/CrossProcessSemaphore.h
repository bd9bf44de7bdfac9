// A named POSIX semaphore shared by the driver's processes, "/<name>", with
// count 0. One made exclusively is its maker's alone (0600, whatever the
// umask); where the driver's state folder is shared by a group, it is given
// to that group (0660). A semaphore whose file is not a regular file is refused by name
// (0xBFFA40C0).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuapal/Semaphore.h"
#include "vuslid/OwningProcess.h"

namespace vuslid {

class SemaphoreInterface {
  public:
    virtual ~SemaphoreInterface() = default;
    // Waits without limit when status is clean.
    virtual void wait(vuerr::Status& status) = 0;
    // Waits at most milliseconds (0 tries once, 0xFFFFFFFF forever); true when
    // taken; a time-out is -52007 in status.
    virtual bool waitFor(uint32_t milliseconds, vuerr::Status& status) = 0;
    // Waits at most milliseconds; true when taken, false on a time-out or a
    // failure. It builds no status and nothing on the heap: a thread that
    // polls a semaphore again and again must not hold the allocator at
    // random moments, where another thread's fork may land.
    virtual bool poll(uint32_t milliseconds) noexcept = 0;
    virtual void post() = 0;
};

class CrossProcessSemaphore final : public SemaphoreInterface {
  public:
    enum OpenMode : int32_t {
        kOpenExisting = nVUAPAL000::tSemaphore::kOpenExisting,
        kOpenOrCreate = nVUAPAL000::tSemaphore::kOpenOrCreate,
        // Unlinked at close in the process that made it (a forked child's
        // copy leaves the name); -52013 where the name is taken.
        kCreateExclusive = nVUAPAL000::tSemaphore::kCreateExclusive,
    };

    CrossProcessSemaphore(const char* name, int32_t mode, vuerr::Status& status);
    CrossProcessSemaphore(const CrossProcessSemaphore&) = delete;
    CrossProcessSemaphore& operator=(const CrossProcessSemaphore&) = delete;
    ~CrossProcessSemaphore() override;

    // Refuses (0xBFFA40C0, naming the file) a semaphore whose file is not
    // owner's, and closes it: a file planted under the name of another
    // user's semaphore is not that user's semaphore. A name that its maker
    // removed since the open (its objects went with its session) is no
    // refusal: the semaphore is closed and false returned, as for a name
    // that was never there.
    bool requireOwner(uid_t owner, vuerr::Status& status) noexcept;
    // The same judgement of a regular file under name, before it is opened
    // (and mapped): false when the name does not exist or status holds the
    // refusal; true when the open may go on (also for a file of another kind,
    // or one that cannot be looked at so: the open reports what it finds).
    static bool precheckOwner(const char* name, uid_t owner, vuerr::Status& status) noexcept;
    // Turns -52013 of an exclusive make into 0xBFFA40C0 naming the file that
    // has taken name, with its owner and mode.
    static void refuseTakenName(const char* name, vuerr::Status& status) noexcept;

    void wait(vuerr::Status& status) override;
    bool waitFor(uint32_t milliseconds, vuerr::Status& status) override;
    bool poll(uint32_t milliseconds) noexcept override;
    void post() override;
    // Removes the name: those who have the semaphore open keep using it,
    // later opens no longer find it.
    void unlink() noexcept { semaphore_.unlink(); }

  private:
    enum class Judgement { kOwners, kGone, kRefused };
    // Judges the file found under name (info; null where the look failed with
    // lookError) as owner's semaphore, refusing it in status otherwise.
    static Judgement judge(const char* name, const struct stat* info, int lookError, uid_t owner,
                           vuerr::Status& status) noexcept;
    static void settleMade(const char* name) noexcept;
    static void refuseFile(const char* name, const char* problem, vuerr::Status& status) noexcept;
    static bool systemPath(const char* name, char (&path)[320]) noexcept;
    static void explainFailure(const char* name, int error, vuerr::Status& status) noexcept;

    nVUAPAL000::tSemaphore semaphore_;
    OwningProcess maker_;
};

}  // namespace vuslid
