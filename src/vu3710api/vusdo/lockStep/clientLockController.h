// The IVI engine's session lock offered to the synchronisation library: the
// engine library is loaded at run time once per process, inside the library's
// load lock, and two wrappers report through the library's status convention.
// A library found without both entry points stays loaded (the next session
// looks them up again). The engine is unloaded at process exit only, by the
// process that loaded it (a forked child's exit leaves it); a wrapper never
// uses it while it is being unloaded.
#pragma once

#include <atomic>
#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "quorinch/LockstepFunctionTables.h"
#include "support/vuapal/ApalStatus.h"
#include "vuapal/ForkSteps.h"

// The lock pair of one scope session: both wrappers when the engine was
// loaded with both entry points, else both null.
struct ClientLockFunctions {
    bool available = false;
    quorinch::ClientLockPair functions{nullptr, nullptr};
};

// The process-wide load-once guard of the engine.
struct ClientLockOnce {
    std::atomic<int32_t> loaded;  // 1 after a successful load
    std::atomic<int32_t> busy;    // held by the thread that runs the load
    void (*load)(nVUAPALS100::tStatus& status);
    int (*unload)();
    int32_t backoffMs;  // pause between two tries of busy
};

namespace vusdo::lockStep {

inline constexpr const char* kIviLibrary = "libivi.so";
inline constexpr int32_t kErrorDllFailedToLoad = vucodes::kDllFailedToLoad.code;

// Fills record; a failed load is not reported and is tried again next time.
void loadClientLockFunctions(ClientLockFunctions& record) noexcept;

// Locks the instrument session through the engine. Session 0: *handled =
// false, nothing else. A failed status: *handled = true, no call. No engine:
// 0xBFFA9170 with the library's name, *handled unchanged. Otherwise the
// engine's code is merged into status and *handled = true.
void lockSession(uintptr_t session, bool* handled, vuStatus* status);
// Unlocks it: nothing for session 0 or a failed status; 0xBFFA9170 without
// the engine; otherwise the engine's code merged into status.
void unlockSession(uintptr_t session, vuStatus* status);

// The load routine, run by one thread under the guard.
void loadIviLibrary(nVUAPALS100::tStatus& status);
// Closes the engine and clears its entry points; returns the close result.
int unloadIviLibrary();
// The process-exit hook: unloads once when a load succeeded.
void releaseIviLibraryAtExit(ClientLockOnce* once);

// The guard of this process.
ClientLockOnce& clientLockOnce() noexcept;

// The engine's binding and its load-once guard across a fork: the binding's
// lock is held as a reader (no write under way, so that the child finds the
// entries whole); in the child it is made afresh, the guard's busy flag
// cleared (a load under way in the parent is not the child's) and the exit
// hook's unload left to the parent.
nVUAPAL000::tForkSteps engineBindingForkSteps() noexcept;

// Test seams: loads path instead of the engine (null restores it; the text
// must outlive its use), and how many times the load routine ran.
void setIviLibraryForTesting(const char* path) noexcept;
int32_t iviLoadCountForTesting() noexcept;

}  // namespace vusdo::lockStep
