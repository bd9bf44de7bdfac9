// Named semaphores reporting through the driver's status.
#include "vuslid/CrossProcessSemaphore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/vuapal/ToApalStatus.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

CrossProcessSemaphore::CrossProcessSemaphore(const char* name, int32_t mode,
                                             vuerr::Status& status) {
    if (status.isError()) return;
    auto apal = toApalStatus(status);
    semaphore_.open(0, name, mode, apal);
    fromApalStatus(apal, status);
    if (!status.isError() && mode != kOpenExisting) shareWithStateGroup(name);
}

// The system keeps a named semaphore "/<name>" as the file
// "/dev/shm/sem.<name>", made with the creator's group and umask: one this
// process made is given to the state folder's group, readable and writable
// by it, where that folder is shared, so that the group's users open it.
void CrossProcessSemaphore::shareWithStateGroup(const char* name) noexcept {
    gid_t group = 0;
    if (name == nullptr || !sharedStateGroup(group)) return;
    char path[320];
    if (std::snprintf(path, sizeof path, "/dev/shm/sem.%s", name) >= static_cast<int>(sizeof path))
        return;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
        if (info.st_gid != group) (void)!fchown(fd, static_cast<uid_t>(-1), group);
        fchmod(fd, 0660);
    }
    close(fd);
}

void CrossProcessSemaphore::wait(vuerr::Status& status) {
    waitFor(nVUAPAL000::tSemaphore::kWaitForever, status);
}

bool CrossProcessSemaphore::waitFor(uint32_t milliseconds, vuerr::Status& status) {
    if (status.isError()) return false;
    auto apal = toApalStatus(status);
    const bool taken = semaphore_.wait(milliseconds, apal);
    fromApalStatus(apal, status);
    return taken;
}

void CrossProcessSemaphore::post() {
    semaphore_.post();
}

}  // namespace vuslid
