// Shared memory of a fixed size.
#include "vuslid/FixedSizeSharedMemory.h"

#include "vuslid/SidlErrors.h"

namespace vuslid {

FixedSizeSharedMemory::FixedSizeSharedMemory(const char* name, uint64_t length,
                                             vuerr::Status& status) {
    if (!createMutex(name, status)) return;
    ScopedLock guard(*mutex_, status);
    const auto fileName = sharedName(name, "SharedMemory", status);
    if (openSharedRegion(length, fileName.c_str(), contents_, status)) contents_.zero(status);
}

FixedSizeSharedMemory::~FixedSizeSharedMemory() {
    if (!mutex_) return;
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
