#include "vusdo/lockStep/clientLockController.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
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
                // The child has none of the readers, and its loads and the
                // exit hook write.
                pthread_rwlock_init(&bindingLock, nullptr);
                // A load under way in another thread of the parent is not
                // waited for: the engine's initialisers may register fork
                // handlers of their own, which waits until this fork is done.
                // The child, which has no such thread, loads again when it
                // needs the engine and did not find it loaded.
                theOnce.busy.store(0);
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

void loadIviLibrary(nVUAPALS100::tStatus& status) {
    loadCount.fetch_add(1);
    const char* path = libraryOverride.load();
    vuerr::Status loadStatus;
    void* handle =
        vudynlib_load(path != nullptr ? path : kIviLibrary, RTLD_NOW | RTLD_GLOBAL, loadStatus);
    EngineEntry lock = nullptr;
    EngineEntry unlock = nullptr;
    if (handle != nullptr) {
        lock =
            reinterpret_cast<EngineEntry>(vudynlib_symbol(handle, "Ivi_LockSession", loadStatus));
        unlock =
            reinterpret_cast<EngineEntry>(vudynlib_symbol(handle, "Ivi_UnlockSession", loadStatus));
    }
    if (loadStatus.code != 0 && handle != nullptr) {
        // An engine without both entry points is of no use; the next session
        // tries again, so this opening is not kept.
        vudynlib_close(handle);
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
    return handle != nullptr ? vudynlib_close(handle) : 0;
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
