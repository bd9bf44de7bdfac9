// The lock and contents shared by the named shared memories.
#include "vuslid/NamedSharedMemory.h"

#include <new>

#include "vuslid/SidlErrors.h"

namespace vuslid {

bool NamedSharedMemory::createMutex(const char* name, vuerr::Status& status) {
    if (status.isError()) return false;
    const auto mutexName = sharedName(name, "Mutex", status);
    if (status.isError()) return false;
    mutex_.reset(new (std::nothrow) MutexCrossProcess(mutexName.c_str(), status));
    if (!mutex_) VUSLID_RAISE(status, kOutOfMemory);
    return !status.isError();
}

void NamedSharedMemory::lock(vuerr::Status& status) {
    if (!mutex_ || status.isError()) return;
    mutex_->lock(status);
    if (status.isError()) return;
    afterLock(status);
    // A failed lock holds nothing.
    if (status.isError()) mutex_->unlock();
}

void NamedSharedMemory::unlock() {
    if (mutex_) mutex_->unlock();
}

bool NamedSharedMemory::isLocked() {
    return mutex_ && mutex_->isLocked();
}

}  // namespace vuslid
