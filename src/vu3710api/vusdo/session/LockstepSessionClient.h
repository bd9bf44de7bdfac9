// The synchronisation client of one scope session: the session's Lockstep
// objects (clock adjustment, attribute controller, acquisition controller,
// converter client and trigger-time source), its copy of the IVI engine's
// session lock and the library client that hands them to the
// synchronisation library. Registration needs the session lock.
#pragma once

#include <cstdint>

#include "quorinch/QUORINClientImpl.h"
#include "vusdo/lockStep/LockstepAdjustmentImpl.h"
#include "vusdo/lockStep/LockstepAttributeControllerImpl.h"
#include "vusdo/lockStep/LockstepControllerImpl.h"
#include "vusdo/lockStep/LockstepDriverClientImpl.h"
#include "vusdo/lockStep/LockstepTimestampAdjusterImpl.h"
#include "vusdo/lockStep/clientLockController.h"
#include "vusdo/session/SyncSessionClient.h"
#include "vusdo/utility/TimeCoordinator.h"

namespace vusdo {

class LockstepSessionClient : public SyncSessionClientInterface {
  public:
    // Builds the Lockstep objects on session (whose members they refer to;
    // the session outlives this client) and the library client over wrapper,
    // which it owns.
    LockstepSessionClient(DavuvSession& session,
                          quorin_wrapper::QUORINClientInterfaceWrapper* wrapper);
    LockstepSessionClient(const LockstepSessionClient&) = delete;
    LockstepSessionClient& operator=(const LockstepSessionClient&) = delete;

    bool mayRegister() const noexcept override { return lockFunctions_.available; }
    void registerSession(uint32_t sessionIdentifier) override;
    void unregisterSession(uint32_t sessionIdentifier) override;
    bool getRefTimestamp(uint32_t masterIdentifier, uint32_t record, uint64_t& numerator,
                         uint64_t& denominator) override;

    quorinch::QUORINClientImpl& libraryClient() noexcept { return client_; }

  private:
    LockstepAdjustmentImpl adjustment_;
    LockstepAttributeControllerImpl attributeController_;
    LockstepControllerImpl<TimeCoordinator> controller_;
    LockstepDriverClientImpl<DavuvSession> driverClient_;
    LockstepTimestampAdjusterImpl<DavuvSession> timestampAdjuster_;
    ClientLockFunctions lockFunctions_;
    quorinch::QUORINClientImpl client_;
};

// The default factory: a client when the synchronisation library can be
// loaded, none otherwise.
std::unique_ptr<SyncSessionClientInterface> makeLockstepSessionClient(DavuvSession& session);

}  // namespace vusdo
