/*
 * Keeps one merged status behind a mutex: errors are merged in, then read as a code or JSON text,
 * copied out or cleared. These operations hold the mutex through Lock for their whole body. The
 * fork steps work on the mutex directly, because that hold must outlast a single function and span
 * the fork.
 */
#include "atat/session/ErrorStore.h"

#include <cstring>

#include "atat/session/PosixMutex.h"
#include "support/vuapal/ForkOrderHolding.h"
#include "support/vuapal/RenewHeldInChild.h"

namespace atat {

// Scoped hold of a store's mutex. For a store in the fork order it also counts the hold, after
// locking and before unlocking, so the count never covers a mutex that is not held.
class ErrorStore::Lock {
  public:
    explicit Lock(ErrorStore& store) : mutex_(store.mutex_), counted_(store.inForkOrder_) {
        lockMutex(mutex_, "atat::ErrorStore mutex");
        if (counted_) nVUAPAL000::countForkOrderLockTaken();
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
        if (counted_) nVUAPAL000::countForkOrderLockReleased();
        unlockMutex(mutex_);
    }

  private:
    pthread_mutex_t& mutex_;
    const bool counted_;
};

ErrorStore::ErrorStore() {
    initMutex(mutex_, "atat::ErrorStore mutex");
}

ErrorStore::~ErrorStore() {
    stored_.release();
    destroyMutex(mutex_);
}

bool ErrorStore::store(const vuerr::Status& status) {
    Lock lock(*this);
    return stored_.mergeCopy(status);
}

bool ErrorStore::copyTo(vuerr::Status& status) {
    Lock lock(*this);
    return status.mergeCopy(stored_);
}

// Returns the size needed with the terminator, even when the buffer is null or too small; 0 means
// no text, and the buffer is left untouched. For the text "{}" the result is 3, and a buffer of
// size 2 receives "{" and the terminator.
unsigned long ErrorStore::copyJson(char* buffer, unsigned long size) {
    Lock lock(*this);
    const char* text = stored_.jsonText();
    if (text == nullptr) return 0;
    const unsigned long needed = std::strlen(text) + 1;
    if (buffer != nullptr && size > 0) {
        const unsigned long count = size < needed ? size : needed;
        std::memcpy(buffer, text, count - 1);
        buffer[count - 1] = '\0';
    }
    return needed;
}

std::string ErrorStore::json() {
    Lock lock(*this);
    const char* text = stored_.jsonText();
    return text != nullptr ? std::string(text) : std::string();
}

void ErrorStore::clear() {
    Lock lock(*this);
    stored_.code = 0;
    stored_.resetJson("{}");
}

int32_t ErrorStore::code() {
    Lock lock(*this);
    return stored_.code;
}

void ErrorStore::holdForFork() noexcept {
    pthread_mutex_lock(&mutex_);
}

void ErrorStore::releaseAfterFork() noexcept {
    unlockMutex(mutex_);
}

void ErrorStore::renewAfterForkInChild() noexcept {
    // A default mutex, which cannot fail to be made this way.
    nVUAPAL000::renewHeldInChild(mutex_);
}

ErrorStore& globalErrorStore() {
    // Never destroyed: a call may still arrive from another library's
    // destructor after this one's statics are gone.
    static ErrorStore* store = [] {
        auto* made = new ErrorStore();
        // Set before the store is handed out, so that every Lock on it counts alike.
        made->inForkOrder_ = true;
        return made;
    }();
    return *store;
}

nVUAPAL000::tForkSteps globalErrorStoreForkSteps() noexcept {
    return {[]() noexcept { globalErrorStore().holdForFork(); },
            []() noexcept { globalErrorStore().releaseAfterFork(); },
            []() noexcept { globalErrorStore().renewAfterForkInChild(); }};
}

}  // namespace atat
