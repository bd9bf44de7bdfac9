#include "support/vuafa/FileLock.h"

#include <sys/file.h>

#include <cerrno>

#include "support/status/Exception.h"

namespace vuafa {

void FileLock::attach(Descriptor& outFd, FILE* stream, vuerr::Status& status) noexcept {
    outFd = status.isError() || stream == nullptr ? -1 : fileno(stream);
}

void FileLock::lockExclusive(Descriptor fd, vuerr::Status& status) noexcept {
    if (status.isError()) return;
    int result;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result == 0) return;
    const vuerr::ErrnoInfo error;
    if (status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"))) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        vuerr::addErrnoContext(writer, error);
    }
}

int FileLock::unlock(Descriptor fd) noexcept {
    int result;
    while ((result = flock(fd, LOCK_UN)) != 0 && errno == EINTR) {
    }
    return result;
}

void FileLock::release(Descriptor /*fd*/) noexcept {}

}  // namespace vuafa
