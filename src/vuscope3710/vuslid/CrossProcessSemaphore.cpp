// Named semaphores reporting through the driver's status.
#include "vuslid/CrossProcessSemaphore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/vuapal/ForkGate.h"
#include "support/vuapal/ToApalStatus.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

CrossProcessSemaphore::CrossProcessSemaphore(const char* name, int32_t mode, vuerr::Status& status)
    : maker_(OwningProcess::current()) {
    if (status.isError()) return;
    auto apal = toApalStatus(status);
    // Made the maker's alone (as far as the umask lets; settled below); a
    // shared state folder's group gets it below.
    semaphore_.open(0, name, mode, apal, 0600);
    const int error = errno;
    fromApalStatus(apal, status);
    if (status.isError())
        explainFailure(name, error, status);
    else if (mode == kCreateExclusive)
        settleMade(name);
}

CrossProcessSemaphore::~CrossProcessSemaphore() {
    // The name stays its maker's to remove.
    if (!maker_.isThisProcess()) semaphore_.keepName();
}

void CrossProcessSemaphore::refuseFile(const char* name, const char* problem,
                                       vuerr::Status& status) noexcept {
    char path[320];
    struct stat info {};
    if (!systemPath(name, path)) return;
    const bool found = lstat(path, &info) == 0;
    resetStatus(status);
    refuseStatePath(status, path, found ? &info : nullptr, problem,
                    "Its owner or root may remove it; the driver's semaphores are named after "
                    "the program and session that make them.");
}

void CrossProcessSemaphore::refuseTakenName(const char* name, vuerr::Status& status) noexcept {
    if (status.code != vuerr::kObjectNameCollision) return;
    refuseFile(name, "a file this program did not make has taken the name of its semaphore",
               status);
}

CrossProcessSemaphore::Judgement CrossProcessSemaphore::judge(const char* name,
                                                              const struct stat* info,
                                                              int lookError, uid_t owner,
                                                              vuerr::Status& status) noexcept {
    if (info != nullptr && S_ISREG(info->st_mode) && info->st_uid == owner)
        return Judgement::kOwners;
    if (info == nullptr && lookError == ENOENT) return Judgement::kGone;
    char problem[160];
    std::snprintf(problem, sizeof problem,
                  "it is not the semaphore of the session's holder (owner uid %u)",
                  static_cast<unsigned>(owner));
    refuseFile(name, problem, status);
    return Judgement::kRefused;
}

bool CrossProcessSemaphore::requireOwner(uid_t owner, vuerr::Status& status) noexcept {
    if (status.isError() || !semaphore_.isOpen()) return true;
    const char* name = semaphore_.systemName() + 1;
    char path[320];
    struct stat info {};
    const bool named = systemPath(name, path);
    const bool found = named && lstat(path, &info) == 0;
    const int lookError = named && !found ? errno : 0;
    const Judgement judged = judge(name, found ? &info : nullptr, lookError, owner, status);
    if (judged == Judgement::kOwners) return true;
    semaphore_.keepName();
    semaphore_.close();
    return judged == Judgement::kRefused;
}

bool CrossProcessSemaphore::precheckOwner(const char* name, uid_t owner,
                                          vuerr::Status& status) noexcept {
    char path[320];
    if (status.isError() || !systemPath(name, path)) return true;
    // Read-only and without waiting (a FIFO planted there opens at once).
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    struct stat info {};
    const bool looked = fstat(fd, &info) == 0;
    close(fd);
    // Anything but a regular file cannot be mapped: the open refuses it by
    // its kind, as before.
    if (!looked || !S_ISREG(info.st_mode)) return true;
    return judge(name, &info, 0, owner, status) == Judgement::kOwners;
}

// The system's file of a named semaphore "/<name>"; false when too long.
bool CrossProcessSemaphore::systemPath(const char* name, char (&path)[320]) noexcept {
    return name != nullptr && std::snprintf(path, sizeof path, "/dev/shm/sem.%s", name) <
                                  static_cast<int>(sizeof path);
}

// A semaphore's file replaced by something else (a FIFO, socket, folder,
// device or link) is refused by name; another system failure is reported
// with the file and its errno. A semaphore that does not exist stays as the
// semaphore's own status tells. A regular file is taken for the semaphore
// whatever its link count: the system makes a semaphore by linking a
// prepared file to its name, so a semaphore another process is making has a
// second name for a moment.
void CrossProcessSemaphore::explainFailure(const char* name, int error,
                                           vuerr::Status& status) noexcept {
    char path[320];
    struct stat info {};
    if (!systemPath(name, path)) return;
    if (lstat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        resetStatus(status);
        refuseNotRegular(status, path, info);
    } else if (status.code == vuerr::kOsFault) {
        resetStatus(status);
        raiseStateFault(status, path, error);
    }
}

// The system keeps a named semaphore "/<name>" as the file
// "/dev/shm/sem.<name>", made with the creator's group and the mode the
// umask leaves: one this process has just made exclusively is made its
// user's alone (0600) whatever the umask, or, where the state folder is
// shared, given to that folder's group, readable and writable by it (0660),
// so that the group's users open it. Only that file: a regular file of this
// user with no second name (a hard link to another file of the user's is
// left as it is). The file is held by a descriptor that needs no access to
// its contents (a umask may have left the owner neither read nor write), and
// its mode and group are set through that descriptor (the calling thread's
// own, it may have a file table of its own), never through its name again.
void CrossProcessSemaphore::settleMade(const char* name) noexcept {
    char path[320];
    if (!systemPath(name, path)) return;
    const int fd = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        info.st_nlink == 1) {
        gid_t group = 0;
        const bool shared = sharedStateGroup(group);
        if (shared && info.st_gid != group)
            (void)!fchownat(fd, "", static_cast<uid_t>(-1), group, AT_EMPTY_PATH);
        char own[64];
        std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", fd);
        (void)!chmod(own, shared ? 0660 : 0600);
    }
    close(fd);
}

void CrossProcessSemaphore::wait(vuerr::Status& status) {
    waitFor(nVUAPAL000::tSemaphore::kWaitForever, status);
}

// The waits for another process's post are made outside the fork gate.
bool CrossProcessSemaphore::waitFor(uint32_t milliseconds, vuerr::Status& status) {
    if (status.isError()) return false;
    const nVUAPAL000::OutsideForkGate outside;
    auto apal = toApalStatus(status);
    const bool taken = semaphore_.wait(milliseconds, apal);
    fromApalStatus(apal, status);
    return taken;
}

bool CrossProcessSemaphore::poll(uint32_t milliseconds) noexcept {
    const nVUAPAL000::OutsideForkGate outside;
    return semaphore_.timedWait(milliseconds) == 0;
}

void CrossProcessSemaphore::post() {
    semaphore_.post();
}

}  // namespace vuslid
