// The remote-session object of a real driver session: binds the remote-control
// server functions of the generic scope library so that a server for the
// session can be allocated, freed and its control revoked; and the hook every
// dispatching export runs before it reaches the driver object.
#pragma once

#include "ivi.h"
#include "support/status/Status.h"

namespace vuscopecommon {

// The hidden attribute that holds a session's remote-session object (null for
// simulated sessions).
inline constexpr ViAttr kRemoteSessionManagerAttribute = 1100131;

// What the attribute holds once a close has taken the session (under the
// session's lock), until that close has disposed of the IVI session: no
// remote-session object, and a session that no other close may close again.
ViAddr closedSessionMark() noexcept;

class RemoteSessionManager {
  public:
    using AllocateServerFunction = int32_t (*)(const char* resourceName, int32_t session);
    using FreeServerFunction = int32_t (*)(int32_t session);
    using RevokeControlFunction = int32_t (*)(int32_t session, int16_t* revoked);

    // Stores the session and the resource name (not owned); unless status
    // already holds an error, takes the generic scope library's three server
    // functions, which the process's first such object loads and binds (the
    // load lock held). A failed load or bind: -52005 in status, no function
    // bound here, and the next object tries again.
    RemoteSessionManager(ViSession vi, const char* resourceName, vuerr::Status& status) noexcept;
    RemoteSessionManager(const RemoteSessionManager&) = delete;
    RemoteSessionManager& operator=(const RemoteSessionManager&) = delete;
    // The library stays loaded.
    ~RemoteSessionManager() = default;

    // allocateServer when both enabling flags are set, else 0.
    ViStatus allocateServerIfEnabled() noexcept;
    // Asks the library for a server; a non-zero status is recorded as error
    // information, an error returned; otherwise the server counts as allocated.
    ViStatus allocateServer() noexcept;
    // freeServer when a server is allocated, else 0.
    ViStatus freeServerIfAllocated() noexcept;
    ViStatus freeServer() noexcept;
    // Revokes remote control of the session (the library's answer is dropped).
    ViStatus revokeControl() noexcept;

    bool serverAllocated() const noexcept { return serverAllocated_; }
    bool canRevokeControl() const noexcept { return revokeControl_ != nullptr; }

    // The library the objects load ("libvuscope.so"); path replaces it (null:
    // the default again), the next object loads and binds it afresh, and the
    // previous one is returned. For tests.
    static const char* libraryPath() noexcept;
    static const char* setLibraryPath(const char* path) noexcept;

  private:
    ViSession vi_;
    const char* resourceName_;
    bool enabledA_ = false;
    bool enabledB_ = false;
    bool serverAllocated_ = false;
    AllocateServerFunction allocateServer_ = nullptr;
    FreeServerFunction freeServer_ = nullptr;
    RevokeControlFunction revokeControl_ = nullptr;
};

// Run by every dispatching export inside the session lock: revokes remote
// control when the session's remote-session object holds an allocated server.
// A session without object (simulated) gives the status of reading 1100131.
ViStatus remoteSessionPreCall(ViSession vi) noexcept;

}  // namespace vuscopecommon
