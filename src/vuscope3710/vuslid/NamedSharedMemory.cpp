// The lock and contents shared by the named shared memories.
#include "vuslid/NamedSharedMemory.h"

#include <new>

#include "vuslid/SidlErrors.h"

namespace vuslid {

// Builds the lock that lock(), lockFor() and unlock() work on; until it succeeds those calls have
// no mutex and do nothing.
bool NamedSharedMemory::createMutex(const char* name, vuerr::Status& status, bool mustExist) {
    if (status.isError()) return false;
    const auto mutexName = sharedName(name, "Mutex", status);
    if (status.isError()) return false;
    mutex_.reset(new (std::nothrow) MutexCrossProcess(mutexName.c_str(), status, mustExist));
    if (!mutex_) VUSLID_RAISE(status, kOutOfMemory);
    // A missing lock file leaves status clean, so it needs its own test before the final status
    // check, which would otherwise report success.
    if (mutex_ && mutex_->missing()) {
        missing_ = true;
        mutex_.reset();
        return false;
    }
    return !status.isError();
}

void NamedSharedMemory::lock(vuerr::Status& status) {
    // Without a mutex this returns with status unchanged, so a clean status alone doesn't prove
    // that the lock is held.
    if (!mutex_ || status.isError()) return;
    mutex_->lock(status);
    lockTaken(status);
}

bool NamedSharedMemory::lockFor(uint32_t milliseconds, vuerr::Status& status) {
    if (!mutex_ || status.isError()) return false;
    mutex_->lockFor(milliseconds, status);
    return lockTaken(status);
}

bool NamedSharedMemory::lockTaken(vuerr::Status& status) {
    if (status.isError()) return false;
    afterLock(status);
    // A failed lock holds nothing.
    if (status.isError()) mutex_->unlock();
    return !status.isError();
}

void NamedSharedMemory::unlock() {
    if (mutex_) mutex_->unlock();
}

bool NamedSharedMemory::isLocked() {
    return mutex_ && mutex_->isLocked();
}

}  // namespace vuslid
