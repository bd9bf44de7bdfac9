#include "support/vuapal/Mutex.h"

#include "support/status/Status.h"

namespace nVUAPAL000 {

namespace {
constexpr const char* kSource = "vuapal/quarks/synchronization";
constexpr uint64_t kCreateFailedLine = 623;
}  // namespace

tMutex::tMutex(nVUAPALS100::tStatus& status) noexcept {
    if (status.isError()) return;
    if (!init()) {
        status.setCode(vuerr::kSoftwareFault, vuerr::libraryComponentName(), kSource,
                       kCreateFailedLine);
        return;
    }
    created_ = true;
}

bool tMutex::init() noexcept {
    pthread_mutexattr_t attributes;
    bool ok = pthread_mutexattr_init(&attributes) == 0;
    if (ok) {
        ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0;
        // Priority inheritance where the system offers it; not required.
        (void)pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        ok = ok && pthread_mutex_init(&mutex_, &attributes) == 0;
        pthread_mutexattr_destroy(&attributes);
    }
    return ok;
}

void tMutex::renewInChild() noexcept {
    if (!created_) return;
    // Refused by the C library (another thread id), but a thread checker
    // sees the forking thread's hold end.
    pthread_mutex_unlock(&mutex_);
    created_ = init();
}

tMutex::~tMutex() {
    if (created_) pthread_mutex_destroy(&mutex_);
    created_ = false;
}

void tMutex::lock() noexcept {
    if (created_) pthread_mutex_lock(&mutex_);
}

void tMutex::unlock() noexcept {
    if (created_) pthread_mutex_unlock(&mutex_);
}

}  // namespace nVUAPAL000
