// Shared memory of a fixed size.
#include "vuslid/FixedSizeSharedMemory.h"

#include <new>

#include "vuslid/SidlErrors.h"

namespace vuslid {

FixedSizeSharedMemory::FixedSizeSharedMemory(const char* name, uint64_t length,
                                             vuerr::Status& status) {
    if (status.isError()) return;
    const auto mutexName = sharedName(name, "Mutex", status);
    if (status.isError()) return;
    mutex_.reset(new (std::nothrow) MutexCrossProcess(mutexName.c_str(), status));
    if (!mutex_) {
        VUSLID_RAISE(status, kOutOfMemory);
        return;
    }
    ScopedLock guard(*mutex_, status);
    const auto fileName = sharedName(name, "SharedMemory", status);
    if (openSharedRegion(length, fileName.c_str(), region_, status)) region_.zero(status);
}

FixedSizeSharedMemory::~FixedSizeSharedMemory() {
    if (!mutex_) return;
    vuerr::Status status;
    {
        ScopedLock guard(*mutex_, status);
        region_.close();
    }
    status.release();
}

void FixedSizeSharedMemory::lock(vuerr::Status& status) {
    if (mutex_) mutex_->lock(status);
}

void FixedSizeSharedMemory::unlock() {
    if (mutex_) mutex_->unlock();
}

bool FixedSizeSharedMemory::isLocked() {
    return mutex_ && mutex_->isLocked();
}

uint8_t* FixedSizeSharedMemory::data() {
    return static_cast<uint8_t*>(region_.address);
}

uint64_t FixedSizeSharedMemory::size() {
    return region_.length;
}

void FixedSizeSharedMemory::ensureSize(uint64_t n, vuerr::Status& status) {
    if (status.isError() || region_.length >= n) return;
    VUSLID_RAISE(status, (SidlCode{vuerr::kFeatureUnsupported, "vuapalerr_featureUnsupported"}));
}

}  // namespace vuslid
