// Cross-process mutex on an advisory file lock.
#include "vuslid/MutexCrossProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/status/Exception.h"
#include "support/vuafa/FileLock.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

MutexCrossProcess::MutexCrossProcess(const char* name, vuerr::Status& status, bool mustExist) {
    openLockFile(name, mustExist, status);
    if (!status.isError() && !missing_) {
        pthread_mutexattr_t attributes;
        bool ready = pthread_mutexattr_init(&attributes) == 0;
        if (ready) {
            ready = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0;
            // Priority inheritance where the system offers it; its absence is no error.
            pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
            ready = ready && pthread_mutex_init(&mutex_, &attributes) == 0;
            pthread_mutexattr_destroy(&attributes);
        }
        if (ready)
            mutexInitialised_ = true;
        else
            status.setCodeWithContext(
                vuerr::kSoftwareFault,
                VUERR_CONTEXT_CODE("vuapalerr_softwareFaultAPALInternalUseOnly"));
    }
    if (!missing_) vuafa::FileLock::attach(fd_, file_, status);
}

void MutexCrossProcess::openLockFile(const char* name, bool mustExist, vuerr::Status& status) {
    vuhtl::String path;
    makeStateDirectory("lock", path, status);
    path.pushBack('/', status);
    path.appendCString(name ? name : "", status);
    if (status.isError()) return;
    // Owner-only file inside an owner-only folder; a link put in its place is
    // never followed.
    const int flags = mustExist ? O_WRONLY | O_NOFOLLOW | O_CLOEXEC
                                : O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0 && mustExist && errno == ENOENT) {
        missing_ = true;
        return;
    }
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ != nullptr) {
        path_ = std::move(path);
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
    if (file_ != nullptr && !path_.empty() && opener_.isThisProcess()) unlink(path_.c_str());
}

MutexCrossProcess::~MutexCrossProcess() {
    if (mutexInitialised_) pthread_mutex_destroy(&mutex_);
    if (file_ != nullptr) fclose(file_);  // drops the advisory lock
}

void MutexCrossProcess::lock(vuerr::Status& status) {
    if (status.isError() || !mutexInitialised_) return;
    if (!held_.load() || !pthread_equal(owner_.load(), pthread_self())) {
        pthread_mutex_lock(&mutex_);
        vuafa::FileLock::lockExclusive(fd_, status);
        if (status.isError()) {
            // Nothing stays held, so a later lock can try again.
            pthread_mutex_unlock(&mutex_);
            return;
        }
        owner_.store(pthread_self());
        held_.store(true);
    }
    count_.fetch_add(1);
}

void MutexCrossProcess::unlock() {
    const int32_t count = count_.load();
    if (count == 1) {
        count_.fetch_sub(1);
        owner_.store(pthread_t{});
        held_.store(false);
        vuafa::FileLock::unlock(fd_);
        pthread_mutex_unlock(&mutex_);
    } else if (count > 1) {
        count_.fetch_sub(1);
    }
}

}  // namespace vuslid
