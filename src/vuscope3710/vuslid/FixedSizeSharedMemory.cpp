// Shared memory of a fixed size.
#include "vuslid/FixedSizeSharedMemory.h"

#include <sys/stat.h>
#include <unistd.h>

#include "vuslid/SidlErrors.h"

namespace vuslid {

FixedSizeSharedMemory::FixedSizeSharedMemory(const char* name, uint64_t length,
                                             vuerr::Status& status, bool mustExist,
                                             uint32_t lockWaitMs)
    : lockWaitMs_(lockWaitMs) {
    if (!createMutex(name, status, mustExist)) return;
    ScopedLock guard(*mutex_, mutex_->lockFor(lockWaitMs, status));
    // The folder's path and the file's name are kept: removing the names must
    // not depend on finding the state folder again (at exit, what tells where
    // it is may be gone).
    StateFolder folder;
    if (!folder.open(kSharedRegionFolder, status, mustExist)) {
        missing_ = mustExist && !status.isError();
        return;
    }
    folder_.assignString(folder.path(), status);
    fileName_ = sharedName(name, "SharedMemory", status);
    if (openSharedRegionIn(folder, length, fileName_.c_str(), contents_, status,
                           mustExist ? &missing_ : nullptr))
        contents_.zero(status);
}

void FixedSizeSharedMemory::removeNames() noexcept {
    if (!mutex_ || folder_.empty() || contents_.empty() || !maker_.isThisProcess()) return;
    removeStateFileAt(folder_.c_str(), fileName_.c_str(), contents_.fd);
    mutex_->removeName();
}

FixedSizeSharedMemory::~FixedSizeSharedMemory() {
    if (!mutex_) return;
    if (!maker_.isThisProcess()) {
        contents_.close();
        return;
    }
    vuerr::Status status;
    {
        // Where the lock stays held longer than the open could wait for it
        // (its holder is stopped), the memory is closed without it: its
        // mapping goes before its shared file lock, which tells the next
        // opener at once whether anyone still uses the file.
        ScopedLock guard(*mutex_, mutex_->lockFor(lockWaitMs_, status));
        contents_.close();
    }
    status.release();
}

bool FixedSizeSharedMemory::fileOwner(uid_t& owner) const noexcept {
    struct stat info {};
    if (contents_.fd < 0 || fstat(contents_.fd, &info) != 0) return false;
    owner = info.st_uid;
    return true;
}

void FixedSizeSharedMemory::ensureSize(uint64_t n, vuerr::Status& status) {
    if (status.isError() || contents_.length >= n) return;
    VUSLID_RAISE(status, (SidlCode{vuerr::kFeatureUnsupported, "vuapalerr_featureUnsupported"}));
}

}  // namespace vuslid
