// A session that the driver's open registers in the session table: reserves
// its device (closing conflicting sessions that allow it) and records it.
// Kept by the open, under the table's lock, until the open ends.
#pragma once

#include "vuslid/DeviceInformation.h"
#include "vuslid/SessionInformationManager.h"

namespace vuscopecommon {

// The session to register (its coexistence is always 0), its device, the
// close function of this process, the code of a reserved device and the
// session of this process that the reservation must not close (0: none).
struct SessionRegistrationRequest {
    vuslid::DeviceInformation device;
    vuslid::SessionDescription session;
    vuslid::CloseFunction close = nullptr;
    int32_t errorCodeIfResourceReserved = 0;
    uint64_t spared = 0;
};

class tSessionRegistration {
  public:
    tSessionRegistration(const vuslid::ScopedLock& guard, vuslid::SessionInformationManager& manager,
                         const SessionRegistrationRequest& request, vuerr::Status& status);
    tSessionRegistration(const tSessionRegistration&) = delete;
    tSessionRegistration& operator=(const tSessionRegistration&) = delete;
    // An open that did not commit removes its record again (and closes the
    // parent session, as a close would).
    ~tSessionRegistration();

    void commit() noexcept { committed = true; }

    const vuslid::ScopedLock* guard;
    uint32_t session;
    vuslid::ProcessIdentity identity;
    vuslid::SessionInformationManager* manager;
    bool committed = false;
};

}  // namespace vuscopecommon
