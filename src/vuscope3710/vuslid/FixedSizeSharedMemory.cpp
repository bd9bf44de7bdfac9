// Shared memory of a fixed size.
#include "vuslid/FixedSizeSharedMemory.h"

#include <unistd.h>

#include "vuslid/SidlErrors.h"

namespace vuslid {

FixedSizeSharedMemory::FixedSizeSharedMemory(const char* name, uint64_t length,
                                             vuerr::Status& status, bool mustExist) {
    if (!createMutex(name, status, mustExist)) return;
    ScopedLock guard(*mutex_, status);
    // The path is kept: removing the names must not depend on finding the
    // state folder again (at exit, what tells where it is may be gone).
    path_ = sharedRegionPath(sharedName(name, "SharedMemory", status).c_str(), status);
    if (openSharedRegionAt(length, path_.c_str(), contents_, status,
                           mustExist ? &missing_ : nullptr))
        contents_.zero(status);
}

void FixedSizeSharedMemory::removeNames() noexcept {
    if (!mutex_ || path_.empty() || contents_.empty() || !maker_.isThisProcess()) return;
    unlink(path_.c_str());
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
        ScopedLock guard(*mutex_, status);
        contents_.close();
    }
    status.release();
}

void FixedSizeSharedMemory::ensureSize(uint64_t n, vuerr::Status& status) {
    if (status.isError() || contents_.length >= n) return;
    VUSLID_RAISE(status, (SidlCode{vuerr::kFeatureUnsupported, "vuapalerr_featureUnsupported"}));
}

}  // namespace vuslid
