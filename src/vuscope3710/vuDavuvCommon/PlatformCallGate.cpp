// The gate around the platform libraries' session opens and closes.
#include "vuDavuvCommon/PlatformCallGate.h"

#include <pthread.h>

#include <atomic>
#include <new>

#include "vuDavuvCommon/ForkHandlers.h"

namespace vuscopecommon {

namespace {

// Passers share it, the fork holds it alone. Readers are preferred (the
// default): a passer that waits for another thread's pass (a device lookup
// that waits for the framework's creation thread) is never kept out by a
// fork that waits for the first one.
pthread_rwlock_t gate = PTHREAD_RWLOCK_INITIALIZER;

std::atomic<void (*)()> entryHook{nullptr};

}  // namespace

PlatformCall::PlatformCall() noexcept {
    ensureDriverForkHandlers();
    pthread_rwlock_rdlock(&gate);
    if (void (*hook)() = entryHook.load(std::memory_order_acquire)) hook();
}

PlatformCall::~PlatformCall() {
    pthread_rwlock_unlock(&gate);
}

// The session's lock is taken before the gate: inside it, the disposal waits
// for no call in progress on the session (which may wait for a lock that the
// forking thread holds). The unlock after the disposal finds no session and
// changes nothing (it keeps the engine's locks and unlocks paired); it is
// made inside the gate too, so that the thread leaves the engine before a
// waiting fork goes on.
ViStatus disposeIviSession(ViSession vi) noexcept {
    const bool locked = Ivi_LockSession(vi, nullptr) >= 0;
    const PlatformCall inside;
    const ViStatus disposed = Ivi_Dispose(vi);
    if (locked) Ivi_UnlockSession(vi, nullptr);
    return disposed;
}

void closePlatformCallsForFork() noexcept {
    pthread_rwlock_wrlock(&gate);
}

void reopenPlatformCallsAfterFork() noexcept {
    pthread_rwlock_unlock(&gate);
}

void renewPlatformCallsInChild() noexcept {
    new (&gate) pthread_rwlock_t(PTHREAD_RWLOCK_INITIALIZER);
}

void setPlatformCallEntryHook(void (*hook)()) noexcept {
    entryHook.store(hook, std::memory_order_release);
}

}  // namespace vuscopecommon
