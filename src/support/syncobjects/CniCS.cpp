#include "support/syncobjects/CniCS.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "support/syncobjects/RealtimeKernel.h"

namespace RedoZevu {

// The mutex record: owner and count are written only by the thread holding the
// mutex; the owner is atomic because unlock reads it from any thread.
struct CniCS::Impl {
    std::atomic<pid_t> owner{0};
    pthread_mutex_t mutex{};
    int32_t count = 0;
    bool priorityInheritance = false;
};

CniCS::CniCS() : impl_(std::make_unique<Impl>()) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (RealtimeKernel::detected()) {
        impl_->priorityInheritance =
            pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0;
    }
    pthread_mutex_init(&impl_->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CniCS::~CniCS() {
    pthread_mutex_destroy(&impl_->mutex);
}

bool CniCS::lock(int32_t /*timeoutMs*/) noexcept {
    if (pthread_mutex_lock(&impl_->mutex) != 0) return false;
    impl_->owner.store(gettid(), std::memory_order_relaxed);
    ++impl_->count;
    return true;
}

void CniCS::unlock() noexcept {
    if (impl_->owner.load(std::memory_order_relaxed) != gettid()) return;
    if (impl_->count > 0) --impl_->count;
    if (impl_->count == 0) impl_->owner.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&impl_->mutex);
}

bool CniCS::usesPriorityInheritance() const noexcept {
    return impl_->priorityInheritance;
}

}  // namespace RedoZevu
