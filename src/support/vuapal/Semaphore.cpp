/*
 * Wraps a POSIX semaphore and turns errno values into platform status codes. open points handle_
 * either at storage_ (unnamed) or at what sem_open returned (named), and close compares handle_
 * with that address to choose between sem_destroy and sem_close. The waits and post work on
 * handle_ alone and fail when it is null. sem_open and sem_close run under namedSemaphores, the
 * lock that the fork functions at the end hold, release or renew.
 */
#include "support/vuapal/Semaphore.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "support/status/Status.h"
#include "support/vuapal/ForkHeldLock.h"

// Sets code on a tStatus with the library's component, the source that the
// semaphore's errors name and the current line.
#define SEMAPHORE_SET_CODE(status, newCode)                      \
    (status).setCode((newCode), ::vuerr::libraryComponentName(), \
                     "vuapal/protons/synchronization/tSemaphore", static_cast<uint64_t>(__LINE__))

namespace nVUAPAL000 {

namespace {

int32_t openErrorCode(int error, int32_t mode) {
    switch (error) {
        case EPERM:
            return vuerr::kSoftwareFault;
        // Without O_CREAT this means that no semaphore has the name; with O_CREAT the system
        // reports it for a badly formed name, hence the parameter error.
        case ENOENT:
            return mode == tSemaphore::kOpenExisting ? vuerr::kSemaphoreDoesNotExist
                                                     : vuerr::kInvalidParameter;
        case EEXIST:
            return vuerr::kObjectNameCollision;
        case EINVAL:
        case ENAMETOOLONG:
            return vuerr::kInvalidParameter;
        case ENOSYS:
            return vuerr::kFeatureUnsupported;
        default:
            return vuerr::kOsFault;  // ENFILE, EMFILE, ENOSPC and the rest
    }
}

// Around every sem_open and sem_close of a named semaphore: the C library
// keeps its mapped named semaphores in a list under a lock of its own that a
// fork does not renew, so a child forked while another thread is inside one
// of those calls would wait for ever at its own. Constant-initialised;
// nothing else is taken inside it.
constinit ForkHeldLock namedSemaphores;

int32_t waitErrorCode(int error) {
    switch (error) {
        case ETIMEDOUT:
        // sem_trywait reports a taken semaphore this way, so a wait with timeout 0 ends with the
        // same code as an expired deadline.
        case EAGAIN:
            return vuerr::kWaitTimedOut;
        case EDEADLK:
            return vuerr::kSoftwareFault;
        case EINVAL:
            return vuerr::kInvalidParameter;
        case ENOSYS:
            return vuerr::kFeatureUnsupported;
        default:
            return vuerr::kSemaphoreWaitFailed;
    }
}

}  // namespace

timespec deadlineAfter(uint32_t timeoutMs) noexcept {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // sem_timedwait rejects a tv_nsec of a full second or more. One carry is enough, since both
    // addends are below a second: 1500 ms after 10.7 s gives 11 s and 1200000000 ns, which becomes
    // 12 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

void tSemaphore::open(uint32_t initialCount, const char* name, int32_t mode,
                      nVUAPALS100::tStatus& status, uint32_t permissions) noexcept {
    if (status.isError()) return;
    // Lets go of the semaphore and name of an earlier open, so a failure below leaves the object
    // closed; an error already in status returns before this and leaves the earlier semaphore
    // open.
    close();
    if (name == nullptr) {
        if (sem_init(&storage_, 0, initialCount) == 0) {
            handle_ = &storage_;
        } else {
            SEMAPHORE_SET_CODE(status, errno == EINVAL   ? vuerr::kInvalidParameter
                                    : errno == ENOSYS ? vuerr::kFeatureUnsupported
                                    : errno == EPERM  ? vuerr::kSoftwareFault
                                                      : vuerr::kOsFault);
        }
        return;
    }
    const size_t length = std::strlen(name);
    if (length + 2 > kMaxNameLength + 2 || mode < kOpenExisting || mode > kCreateExclusive) {
        SEMAPHORE_SET_CODE(status, vuerr::kInvalidParameter);
        return;
    }
    // Two bytes more than the text, for the leading slash and the NUL: "abc" takes 5.
    name_ = new (std::nothrow) char[length + 2];
    if (name_ == nullptr) {
        SEMAPHORE_SET_CODE(status, vuerr::kMemoryFull);
        return;
    }
    name_[0] = '/';
    std::memcpy(name_ + 1, name, length + 1);

    const int flags = mode == kOpenExisting   ? 0
                      : mode == kOpenOrCreate ? O_CREAT
                                              : O_CREAT | O_EXCL;
    unlinkOnClose_ = mode == kCreateExclusive;
    sem_t* handle = SEM_FAILED;
    int error = 0;
    {
        const ForkHeldLockEntry inside(namedSemaphores);
        handle = sem_open(name_, flags, static_cast<mode_t>(permissions), initialCount);
        // Saved inside the block, because releasing the lock at its end may change errno.
        error = errno;
    }
    if (handle == SEM_FAILED) {
        // The name may belong to a semaphore made elsewhere (EEXIST), so a later close must not
        // unlink it. name_ stays allocated until that close.
        unlinkOnClose_ = false;
        SEMAPHORE_SET_CODE(status, openErrorCode(error, mode));
        return;
    }
    handle_ = handle;
}

bool tSemaphore::wait(uint32_t timeoutMs, nVUAPALS100::tStatus& status) noexcept {
    if (status.isError()) return false;
    const int error = timedWait(timeoutMs);
    if (error == 0) return true;
    SEMAPHORE_SET_CODE(status, waitErrorCode(error));
    return false;
}

int tSemaphore::timedWait(uint32_t timeoutMs) noexcept {
    if (handle_ == nullptr) return EINVAL;
    int result = -1;
    if (timeoutMs == 0) {
        result = sem_trywait(handle_);
    } else if (timeoutMs == kWaitForever) {
        while ((result = sem_wait(handle_)) != 0 && errno == EINTR) {
        }
    } else {
        // Computed once, before the loop: a signal that interrupts the wait resumes it with the
        // same deadline and so does not lengthen it.
        const timespec deadline = deadlineAfter(timeoutMs);
        while ((result = sem_timedwait(handle_, &deadline)) != 0 && errno == EINTR) {
        }
    }
    return result == 0 ? 0 : errno;
}

// Failure has two forms here: EINVAL when nothing is open, or -1 from sem_wait with the reason
// left in errno.
int tSemaphore::waitForever() noexcept {
    if (handle_ == nullptr) return EINVAL;
    int result;
    while ((result = sem_wait(handle_)) != 0 && errno == EINTR) {
    }
    return result;
}

int tSemaphore::post() noexcept {
    return handle_ != nullptr ? sem_post(handle_) : -1;
}

void tSemaphore::close() noexcept {
    if (handle_ != nullptr) {
        if (handle_ == &storage_) {
            sem_destroy(handle_);
        } else {
            const ForkHeldLockEntry inside(namedSemaphores);
            sem_close(handle_);
        }
        handle_ = nullptr;
    }
    // Has to come before the name is freed, since unlink reads name_. With the handle, mark and
    // name cleared, a second close does nothing.
    if (unlinkOnClose_) unlink();
    delete[] name_;
    name_ = nullptr;
}

void tSemaphore::unlink() noexcept {
    // Cleared first, so that a later close does not remove a semaphore that has since been made
    // under the same name.
    unlinkOnClose_ = false;
    if (name_ != nullptr) sem_unlink(name_);
}

void holdNamedSemaphoresForFork() noexcept {
    namedSemaphores.holdForFork();
}

void releaseNamedSemaphoresAfterFork() noexcept {
    namedSemaphores.releaseAfterFork();
}

void renewNamedSemaphoresInChild() noexcept {
    namedSemaphores.renewInChild();
}

void setNamedSemaphoreHook(void (*hook)()) noexcept {
    namedSemaphores.setEntryHook(hook);
}

}  // namespace nVUAPAL000
