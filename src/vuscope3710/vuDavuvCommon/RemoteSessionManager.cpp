/*
 * Gives each session object the three server functions of a dynamically loaded library and tracks
 * whether a server is allocated for the session. The first constructor to find nothing bound loads
 * the library and fills a process-wide table; later ones copy their pointers from it. The load
 * lock guards that table. Before a driver call, remoteSessionPreCall reads the object from the
 * session and revokes remote control if a server is allocated.
 */
#include "vuDavuvCommon/RemoteSessionManager.h"

#include <dlfcn.h>

#include <atomic>

#include "entrypoints/RuntimeLibraries.h"
#include "support/vudynlib/LoadLock.h"
#include "support/vudynlib/vudynlib.h"
#include "vuDavuvCommon/SessionObjects.h"

namespace vuscopecommon {

namespace {

constexpr const char* kDefaultLibrary = kGenericScopeLibraryName;
// Holds the caller's pointer, not a copy of the text, so the path must outlive its use here.
std::atomic<const char*> libraryOverride{nullptr};

template <typename Function>
void bind(void* library, const char* name, Function& function, vuerr::Status& status) noexcept {
    // After a first failure the remaining lookups do nothing, so status keeps the first error.
    if (status.isError()) return;
    function = reinterpret_cast<Function>(vudynlib_symbol(library, name, status));
    if (status.isError()) function = nullptr;
}

// The library's three server functions, bound once per process (guarded by
// the load lock): later opens neither load the library again nor look its
// entries up, so that only the first one maps an object while another
// thread may fork. A failed load or bind is tried again by the next open.
struct ServerEntries {
    bool bound = false;
    RemoteSessionManager::AllocateServerFunction allocateServer = nullptr;
    RemoteSessionManager::FreeServerFunction freeServer = nullptr;
    RemoteSessionManager::RevokeControlFunction revokeControl = nullptr;
};
constinit ServerEntries serverEntries;

// With the load lock held. The library stays loaded for the life of the
// process (it is never closed).
void bindServerEntries(vuerr::Status& status) noexcept {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_GLOBAL offers
    // the library's symbols to libraries loaded afterwards.
    void* library = vudynlib_load(RemoteSessionManager::libraryPath(), RTLD_NOW | RTLD_GLOBAL,
                                  status);
    if (library == nullptr) return;
    // Filled locally and published only when all three are found, so the shared table never holds
    // a partial set.
    ServerEntries entries;
    bind(library, "vuDavuv_AllocateServer", entries.allocateServer, status);
    bind(library, "vuDavuv_FreeServer", entries.freeServer, status);
    bind(library, "vuDavuv_RevokeControl", entries.revokeControl, status);
    if (status.isError()) return;
    entries.bound = true;
    serverEntries = entries;
}

}  // namespace

const char* RemoteSessionManager::libraryPath() noexcept {
    const char* path = libraryOverride.load();
    return path != nullptr ? path : kDefaultLibrary;
}

const char* RemoteSessionManager::setLibraryPath(const char* path) noexcept {
    vudynlib::LoadLock inside;
    // Clearing the table under the lock makes the next constructor bind again. Objects built
    // earlier keep the pointers they copied.
    serverEntries = ServerEntries();
    const char* previous = libraryOverride.exchange(path);
    return previous != nullptr ? previous : kDefaultLibrary;
}

RemoteSessionManager::RemoteSessionManager(ViSession vi, const char* resourceName,
                                           vuerr::Status& status) noexcept
    : vi_(vi), resourceName_(resourceName) {
    if (status.isError()) return;
    // Held over the check, the binding and the copying, so setLibraryPath cannot clear the table
    // in between.
    vudynlib::LoadLock inside;
    if (!serverEntries.bound) bindServerEntries(status);
    if (status.isError()) return;
    allocateServer_ = serverEntries.allocateServer;
    freeServer_ = serverEntries.freeServer;
    revokeControl_ = serverEntries.revokeControl;
}

ViStatus RemoteSessionManager::allocateServerIfEnabled() noexcept {
    return enabledA_ && enabledB_ ? allocateServer() : VI_SUCCESS;
}

ViStatus RemoteSessionManager::allocateServer() noexcept {
    // The pointer is null when the constructor failed; the session then goes on without a server,
    // and that is no error.
    if (allocateServer_ == nullptr) return VI_SUCCESS;
    const ViStatus status = allocateServer_(resourceName_, vi_);
    // A warning is recorded but still counts as allocated: status 5 sets serverAllocated_ and
    // returns 5, while -5 is recorded and leaves the flag alone.
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi_, VI_FALSE, status, 0, nullptr);
    if (status < 0) return status;
    serverAllocated_ = true;
    return status;
}

ViStatus RemoteSessionManager::freeServerIfAllocated() noexcept {
    return serverAllocated_ ? freeServer() : VI_SUCCESS;
}

ViStatus RemoteSessionManager::freeServer() noexcept {
    if (freeServer_ == nullptr) return VI_SUCCESS;
    const ViStatus status = freeServer_(vi_);
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi_, VI_FALSE, status, 0, nullptr);
    // On an error the flag stays set, so a later freeServerIfAllocated tries again.
    if (status < 0) return status;
    serverAllocated_ = false;
    return status;
}

// Leaves serverAllocated_ unchanged: the server stays, and the next pre-call revokes again.
ViStatus RemoteSessionManager::revokeControl() noexcept {
    if (revokeControl_ == nullptr) return VI_SUCCESS;
    int16_t revoked = 0;
    return revokeControl_(vi_, &revoked);
}

ViAddr closedSessionMark() noexcept {
    // The address of a static differs from null and from every live object, so it can serve as a
    // mark. It is only compared, never used as a manager.
    static char mark;
    return &mark;
}

ViStatus remoteSessionPreCall(ViSession vi) noexcept {
    ViAddr object = nullptr;
    const ViStatus read = readSessionObject(vi, "", SessionObject::RemoteSessionManager, object);
    // The mark must be ruled out before the cast below, because it points to no
    // RemoteSessionManager.
    if (read < 0 || object == closedSessionMark()) return read;
    auto* manager = static_cast<RemoteSessionManager*>(object);
    if (manager == nullptr || !manager->serverAllocated() || !manager->canRevokeControl())
        return read;
    const ViStatus revoked = manager->revokeControl();
    // A revoke error wins over the read's status, but a revoke warning counts only after a clean
    // read: read 3 and revoked 2 give 3.
    if (revoked < 0 || (revoked > 0 && read == VI_SUCCESS)) return revoked;
    return read;
}

}  // namespace vuscopecommon
