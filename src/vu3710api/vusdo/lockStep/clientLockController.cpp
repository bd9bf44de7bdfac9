#include "vusdo/lockStep/clientLockController.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "support/vudynlib/LoadLock.h"
#include "support/vudynlib/vudynlib.h"

namespace vusdo::lockStep {

namespace {

constexpr const char* kSource = "vusdo/lockStep/clientLockController";

using EngineEntry = int32_t (*)(uintptr_t session, void* reserved);

// The loaded engine. Written by the loading thread (holding the guard's busy
// flag) and by the exit hook, each under the write lock, which a writer holds
// only for the writes (the engine is opened before and closed after); the
// wrappers hold the read lock for as long as they use an entry, so the engine
// is never closed under a running call. The lock has no destructor to run at
// exit.
struct IviEngineBinding {
    void* handle = nullptr;
    EngineEntry lock = nullptr;
    EngineEntry unlock = nullptr;
};
IviEngineBinding binding;
pthread_rwlock_t bindingLock = PTHREAD_RWLOCK_INITIALIZER;

// The engine's library as this process opened it, bound or not: opened once
// (for each path a test names) and kept, so that a library found without both
// entry points stays loaded and the next session looks them up again; only
// the exit hook closes a bound one. Used with the load lock held.
struct OpenedEngine {
    void* handle = nullptr;
    char path[PATH_MAX] = "";
};
constinit OpenedEngine opened;

// Whether this process ran the load: a child forked after it inherits the
// binding but did not make it, and its exit leaves the engine to its maker
// (the unload runs the engine's own exit-time work, and a fork may have
// copied the loader in the middle of another thread's load).
std::atomic<bool> loadedHere{false};

std::atomic<const char*> libraryOverride{nullptr};
std::atomic<int32_t> loadCount{0};

// Holds the binding's lock for a scope: shared for a wrapper's call,
// exclusive for a change of the binding.
class BindingGuard {
  public:
    explicit BindingGuard(bool exclusive) noexcept {
        if (exclusive) {
            pthread_rwlock_wrlock(&bindingLock);
        } else {
            pthread_rwlock_rdlock(&bindingLock);
        }
    }
    ~BindingGuard() { pthread_rwlock_unlock(&bindingLock); }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;
};

// Sleeps ms milliseconds, resuming after a signal; any other failure ends the
// pause early.
void pause(int32_t ms) noexcept {
    timespec request{ms / 1000,
                     static_cast<long>((static_cast<int64_t>(ms) * 1000000) % 1000000000)};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void reportEngineMissing(vuerr::Status& status, uint32_t line) noexcept {
    const vuerr::ErrorContext context =
        vucodes::contextOf(vucodes::kDllFailedToLoad, kSource, line);
    if (!status.setCodeWithContext(vucodes::kDllFailedToLoad.code, context)) return;
    status.appendCursor(2);
    vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status)
        .addUsageString("kUsageTypeLibraryName", kIviLibrary);
}

void mergeEngineCode(vuerr::Status& status, int32_t code, uint32_t line) noexcept {
    status.setCodeWithLocation(
        code, vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(), nullptr});
}

// Fills the guard at load time and hooks the unload to process exit.
constinit ClientLockOnce theOnce{{0}, {0}, &loadIviLibrary, &unloadIviLibrary, 1};

void releaseAtExit() {
    if (!loadedHere.load()) return;
    releaseIviLibraryAtExit(&theOnce);
}

[[maybe_unused]] const int registeredAtExit = std::atexit(&releaseAtExit);

}  // namespace

ClientLockOnce& clientLockOnce() noexcept {
    return theOnce;
}

nVUAPAL000::tForkSteps engineBindingForkSteps() noexcept {
    return {// Held as a reader: a writer holds the lock only for its writes,
            // so this waits for no call into the engine (a wrapper waiting
            // there for the engine's session lock, which the forking thread
            // may hold, would otherwise hold up the fork for ever); readers
            // are let in while a writer waits.
            []() noexcept { pthread_rwlock_rdlock(&bindingLock); },
            []() noexcept { pthread_rwlock_unlock(&bindingLock); },
            []() noexcept {
                // The child has none of the parent's other readers, and its
                // loads and the exit hook write.
                nVUAPAL000::renewHeldInChild(bindingLock);
                // The thread that held the guard in the parent is not the
                // child's (its mapping, inside the load lock, is done or not
                // begun): the child loads again when it needs the engine and
                // did not find it loaded.
                theOnce.busy.store(0);
                loadedHere.store(false);
            }};
}

void loadClientLockFunctions(ClientLockFunctions& record) noexcept {
    nVUAPALS100::tStatus status;
    ClientLockOnce& once = theOnce;
    if (once.loaded.load() != 1) {
        int32_t expected = 0;
        while (!once.busy.compare_exchange_strong(expected, 1)) {
            expected = 0;
            pause(once.backoffMs);
        }
        if (once.loaded.load() == 0) {
            once.load(status);
            if (status.code >= 0) once.loaded.exchange(1);
        }
        once.busy.exchange(0);
    }
    if (status.code == 0) {
        record = ClientLockFunctions{true, {&lockSession, &unlockSession}};
    } else {
        record = ClientLockFunctions{};
    }
}

void lockSession(uintptr_t session, bool* handled, vuStatus* status) {
    if (session == 0) {
        if (handled != nullptr) *handled = false;
        return;
    }
    if (status == nullptr) return;
    vuerr::Status& out = vuerr::Status::from(*status);
    if (out.code < 0) {
        if (handled != nullptr) *handled = true;
        return;
    }
    BindingGuard reader(false);
    if (binding.lock == nullptr) {
        reportEngineMissing(out, 46);
        return;
    }
    mergeEngineCode(out, binding.lock(session, nullptr), 50);
    if (handled != nullptr) *handled = true;
}

void unlockSession(uintptr_t session, vuStatus* status) {
    if (session == 0 || status == nullptr || status->code < 0) return;
    vuerr::Status& out = vuerr::Status::from(*status);
    BindingGuard reader(false);
    if (binding.unlock == nullptr) {
        reportEngineMissing(out, 67);
        return;
    }
    mergeEngineCode(out, binding.unlock(session, nullptr), 71);
}

// The engine's library, opened at the first call for its path and kept.
// Called with the load lock held.
void* openEngine(const char* path, vuerr::Status& status) noexcept {
    if (opened.handle != nullptr && std::strcmp(opened.path, path) == 0) return opened.handle;
    void* handle = vudynlib_load(path, RTLD_NOW | RTLD_GLOBAL, status);
    if (handle != nullptr && std::strlen(path) < sizeof opened.path) {
        opened.handle = handle;
        std::strcpy(opened.path, path);
    }
    return handle;
}

void loadIviLibrary(nVUAPALS100::tStatus& status) {
    loadCount.fetch_add(1);
    loadedHere.store(true);
    const char* path = libraryOverride.load();
    vuerr::Status loadStatus;
    void* handle = nullptr;
    EngineEntry lock = nullptr;
    EngineEntry unlock = nullptr;
    {
        // Mapping the engine and looking up its entries: inside the load lock,
        // which the fork handlers hold, so that no child is forked while the
        // loader's state is half changed.
        const vudynlib::LoadLock inside;
        handle = openEngine(path != nullptr ? path : kIviLibrary, loadStatus);
        if (handle != nullptr) {
            lock = reinterpret_cast<EngineEntry>(
                vudynlib_symbol(handle, "Ivi_LockSession", loadStatus));
            unlock = reinterpret_cast<EngineEntry>(
                vudynlib_symbol(handle, "Ivi_UnlockSession", loadStatus));
        }
    }
    if (loadStatus.code != 0) {
        // An engine without both entry points is of no use: the session goes
        // without, and the next one looks them up again in the library,
        // which stays loaded.
        handle = nullptr;
        lock = nullptr;
        unlock = nullptr;
    }
    {
        BindingGuard writer(true);
        binding.handle = handle;
        binding.lock = lock;
        binding.unlock = unlock;
    }
    if (loadStatus.code != 0) {
        status.setCode(loadStatus.code, vuerr::libraryComponentName(), kSource, __LINE__);
    }
    loadStatus.release();
}

int unloadIviLibrary() {
    void* handle = nullptr;
    {
        BindingGuard writer(true);
        handle = std::exchange(binding.handle, nullptr);
        binding.unlock = nullptr;
        binding.lock = nullptr;
    }
    // Closed once no call can reach it: every wrapper that found the entries
    // has returned (the write lock waited for it), and later ones find none.
    if (handle == nullptr) return 0;
    const vudynlib::LoadLock inside;
    if (opened.handle == handle) opened = OpenedEngine{};
    return vudynlib_close(handle);
}

void releaseIviLibraryAtExit(ClientLockOnce* once) {
    if (once == nullptr) return;
    int32_t expected = 1;
    if (once->loaded.compare_exchange_strong(expected, 0) && once->unload != nullptr) {
        once->unload();
    }
}

void setIviLibraryForTesting(const char* path) noexcept {
    libraryOverride = path;
}

int32_t iviLoadCountForTesting() noexcept {
    return loadCount.load();
}

}  // namespace vusdo::lockStep
