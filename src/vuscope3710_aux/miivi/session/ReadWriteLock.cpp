#include "miivi/session/ReadWriteLock.h"

namespace miivi {

ReadWriteLock::ReadWriteLock() noexcept : mutex_(creationStatus_) {
    nVUAPALS100::tStatus semaphoreStatus;
    resource_.open(1, nullptr, 0, semaphoreStatus);
    creationStatus_.merge(semaphoreStatus);
}

ReadWriteLock::~ReadWriteLock() {
    resource_.close();
}

void ReadWriteLock::lockRead() noexcept {
    mutex_.lock();
    if (++readers_ == 1) resource_.waitForever();
    mutex_.unlock();
}

void ReadWriteLock::unlockRead() noexcept {
    mutex_.lock();
    if (--readers_ == 0) resource_.post();
    mutex_.unlock();
}

void ReadWriteLock::lockWrite() noexcept {
    resource_.waitForever();
}

void ReadWriteLock::unlockWrite() noexcept {
    resource_.post();
}

}  // namespace miivi
