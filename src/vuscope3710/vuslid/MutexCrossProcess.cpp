// Cross-process mutex on an advisory file lock.
#include "vuslid/MutexCrossProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "support/status/Exception.h"
#include "support/vuafa/FileLock.h"
#include "support/vuapal/ForkGate.h"
#include "support/vuapal/ForkOrderHolding.h"
#include "support/vuapal/Semaphore.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

// The objects of the process, guarded by objectsMutex, which the fork
// handlers hold across a fork. Trivially destructible.
pthread_mutex_t objectsMutex = PTHREAD_MUTEX_INITIALIZER;
MutexCrossProcess* firstObject = nullptr;

static_assert(MutexCrossProcess::kWaitForever == nVUAPAL000::tSemaphore::kWaitForever);

// Makes the in-process lock, free (a binary semaphore).
bool makeInProcessLock(nVUAPAL000::tSemaphore& lock) noexcept {
    nVUAPALS100::tStatus status;
    lock.open(1, nullptr, 0, status);
    return !status.isError();
}

}  // namespace

void MutexCrossProcess::holdObjects() noexcept {
    pthread_mutex_lock(&objectsMutex);
}

void MutexCrossProcess::releaseObjects() noexcept {
    pthread_mutex_unlock(&objectsMutex);
}

// The child runs one thread: whatever the parent's threads held is unheld
// here, and each descriptor is replaced at its first lock.
void MutexCrossProcess::resetObjectsInChild() noexcept {
    for (MutexCrossProcess* m = firstObject; m != nullptr; m = m->next_) {
        if (!m->usable_) continue;
        m->usable_ = makeInProcessLock(m->inProcess_);
        m->owner_.store(pthread_t{});
        m->held_.store(false);
        m->count_.store(0);
        // A description opened for a lock of another thread lies in that
        // thread's table, not in the child's.
        m->lockedFd_ = -1;
        m->lockedAnew_ = false;
        m->reopen_ = m->fd_ >= 0;
    }
    pthread_mutex_unlock(&objectsMutex);
}

MutexCrossProcess::MutexCrossProcess(const char* name, vuerr::Status& status, bool mustExist) {
    vuscopecommon::ensureDriverForkHandlers();
    openLockFile(name, mustExist, status);
    if (!status.isError() && !missing_) {
        if (makeInProcessLock(inProcess_))
            usable_ = true;
        else
            status.setCodeWithContext(
                vuerr::kSoftwareFault,
                VUERR_CONTEXT_CODE("vuapalerr_softwareFaultAPALInternalUseOnly"));
    }
    holdObjects();
    nVUAPAL000::countForkOrderLockTaken();
    next_ = firstObject;
    if (firstObject != nullptr) firstObject->previous_ = this;
    firstObject = this;
    nVUAPAL000::countForkOrderLockReleased();
    releaseObjects();
}

void MutexCrossProcess::openLockFile(const char* name, bool mustExist, vuerr::Status& status) {
    StateFolder folder;
    // A folder that cannot be used is refused by the folder's own report.
    if (!folder.open("lock", status, mustExist)) {
        missing_ = mustExist && !status.isError();
        return;
    }
    if (name == nullptr) name = "";
    vuhtl::String path = folder.filePath(name, status);
    if (status.isError()) return;
    // Made readable and writable by the state folder's group where it is
    // shared, by its owner alone otherwise; anything but a regular file is
    // refused without being opened.
    const int fd = folder.openFile(name, mustExist ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0660,
                                   status, mustExist ? &missing_ : nullptr);
    if (missing_ || status.isError()) return;
    struct stat opened {};
    if (fd >= 0 && fstat(fd, &opened) == 0) {
        fd_ = fd;
        device_ = opened.st_dev;
        inode_ = opened.st_ino;
        path_.assignString(path, status);
        folder_.assignString(folder.path(), status);
        name_.assignCString(name, status);
        opener_ = OwningProcess::current();
        return;
    }
    const int error = errno;
    if (fd >= 0) close(fd);
    if (status.setCodeWithContext(vuerr::kResourceNotFound,
                                  VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"))) {
        auto writer =
            vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status);
        writer.addElaboration("kSidlInvalidFileHandle")
            .addUsageString("kUsageTypeFilePath", path.c_str())
            .addInt32Usage("kSidlUsageTypeErrno", error);
    }
}

void MutexCrossProcess::removeName() noexcept {
    if (fd_ >= 0 && !folder_.empty() && opener_.isThisProcess())
        removeStateFileAt(folder_.c_str(), name_.c_str(), device_, inode_);
}

MutexCrossProcess::~MutexCrossProcess() {
    holdObjects();
    nVUAPAL000::countForkOrderLockTaken();
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        firstObject = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    nVUAPAL000::countForkOrderLockReleased();
    releaseObjects();
    closeLockFile();  // drops the advisory lock
}

// The descriptor is closed where the calling thread's table holds the lock
// file under its number; a thread with a table of its own may hold another
// file there, which is left alone (the lock file's descriptor stays in the
// table it was opened in).
void MutexCrossProcess::closeLockFile() noexcept {
    if (fd_ >= 0 && isLockFile(fd_)) close(fd_);
    fd_ = -1;
}

bool MutexCrossProcess::isLockFile(int fd) const noexcept {
    struct stat found {};
    return fstat(fd, &found) == 0 && found.st_dev == device_ && found.st_ino == inode_;
}

// The lock file opened anew, as a description of its own: through the
// process's descriptor (the table of its first thread, where the file was
// opened), else by its path; kept only when it is the file opened first. -1
// with errno set otherwise. Never through the thread's own table, where a
// thread that has one of its own may have another file under that number.
int MutexCrossProcess::openLockFileAnew() const {
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", static_cast<int>(fd_));
    int error = ENOENT;
    for (const char* candidate : {static_cast<const char*>(own), path_.c_str()}) {
        const int fd = open(candidate, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (isLockFile(fd)) return fd;
        close(fd);
        error = ESTALE;
    }
    errno = error;
    return -1;
}

// With the in-process lock held, in a forked child: the inherited descriptor shares the
// parent's open file description, whose file lock is the parent's (taken at
// once while the parent holds it, dropped for both by an unlock). The same
// file is opened anew through the descriptor, found even when its name has
// gone; the parent's description stays open, and locked, in the parent.
bool MutexCrossProcess::openOwnDescription(vuerr::Status& status) {
    if (!reopen_) return true;
    const int fd = openLockFileAnew();
    if (fd < 0) {
        refuseUnreachable(errno, status);
        return false;
    }
    closeLockFile();
    fd_ = fd;
    reopen_ = false;
    return true;
}

// With the in-process lock held: the descriptor to lock the file through on this thread.
// A thread that has a descriptor table of its own (unshare(CLONE_FILES))
// may lack fd_ or hold another file under its number: it locks a
// description of the lock file opened for this lock alone, closed by the
// unlock.
bool MutexCrossProcess::takeLockDescriptor(vuerr::Status& status) {
    if (isLockFile(fd_)) {
        lockedFd_ = fd_;
        lockedAnew_ = false;
        return true;
    }
    const int fd = openLockFileAnew();
    if (fd < 0) {
        refuseUnreachable(errno, status);
        return false;
    }
    lockedFd_ = fd;
    lockedAnew_ = true;
    return true;
}

void MutexCrossProcess::dropLockDescriptor() noexcept {
    if (lockedAnew_) close(lockedFd_);
    lockedFd_ = -1;
    lockedAnew_ = false;
}

void MutexCrossProcess::refuseUnreachable(int error, vuerr::Status& status) const {
    if (!status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault")))
        return;
    auto writer =
        vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status);
    writer.addElaboration("kSidlLockFileUnreachable")
        .addUsageString("kUsageTypeFilePath", path_.c_str())
        .addInt32Usage("kSidlUsageTypeErrno", error);
}

void MutexCrossProcess::lock(vuerr::Status& status) {
    lockFor(kWaitForever, status);
}

// The in-process lock, waited for at most milliseconds. Only this process's
// threads hold it, each for as long as its own wait for the file lock lasts
// (made outside the fork gate): a thread that finds it held waits for it
// outside the gate too, so that a fork waits for no thread held up here.
bool MutexCrossProcess::lockInProcess(uint32_t milliseconds, vuerr::Status& status) {
    if (inProcess_.timedWait(0) == 0) return true;
    int error = 0;
    {
        const nVUAPAL000::OutsideForkGate outside;
        error = inProcess_.timedWait(milliseconds);
    }
    if (error == 0) return true;
    if (error == ETIMEDOUT || error == EAGAIN)
        status.setCode(vuerr::kWaitTimedOut);
    else
        status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"));
    return false;
}

bool MutexCrossProcess::lockFor(uint32_t milliseconds, vuerr::Status& status) {
    using Clock = std::chrono::steady_clock;
    if (status.isError() || !usable_) return false;
    if (!held_.load() || !pthread_equal(owner_.load(), pthread_self())) {
        const auto start = Clock::now();
        if (!lockInProcess(milliseconds, status)) return false;
        if (openOwnDescription(status) && takeLockDescriptor(status)) {
            // Another process's hold is waited for outside the fork gate.
            const nVUAPAL000::OutsideForkGate outside;
            if (milliseconds == kWaitForever) {
                vuafa::FileLock::lockExclusive(lockedFd_, status);
            } else {
                // What the in-process mutex left of the time.
                const auto spent = Clock::now() - start;
                const auto left = std::chrono::milliseconds(milliseconds) - spent;
                vuafa::FileLock::lockExclusiveFor(
                    lockedFd_,
                    static_cast<uint32_t>(std::max<int64_t>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0)),
                    status);
            }
            if (status.isError()) dropLockDescriptor();
        }
        if (status.isError()) {
            // Nothing stays held, so a later lock can try again.
            inProcess_.post();
            return false;
        }
        owner_.store(pthread_self());
        held_.store(true);
    }
    count_.fetch_add(1);
    return true;
}

void MutexCrossProcess::unlock() {
    const int32_t count = count_.load();
    if (count == 1) {
        count_.fetch_sub(1);
        owner_.store(pthread_t{});
        held_.store(false);
        vuafa::FileLock::unlock(lockedFd_);
        dropLockDescriptor();
        inProcess_.post();
    } else if (count > 1) {
        count_.fetch_sub(1);
    }
}

}  // namespace vuslid
