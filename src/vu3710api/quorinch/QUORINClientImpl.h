// The client of one scope session: holds the two callback records that hand
// the session's Lockstep objects to the synchronisation library (valid, at a
// fixed address, for the client's whole life), the session's copy of the
// client-lock pair, and the library binding. It registers under the session
// number and always unregisters what it registered.
#pragma once

#include <cstdint>

#include "quorin_wrapper/QUORINClientInterfaceWrapper.h"
#include "quorinch/LockstepAdjustment.h"
#include "quorinch/LockstepAttributeController.h"
#include "quorinch/LockstepController.h"
#include "quorinch/LockstepDriverClient.h"
#include "quorinch/LockstepFunctionTables.h"
#include "quorinch/LockstepHooks.h"
#include "quorinch/LockstepTimestampAdjuster.h"
#include "quorinch/QUORINClient.h"

namespace quorinch {

class QUORINClientImpl : public QUORINClient {
  public:
    // The version word passed for both versions at registration.
    static constexpr uint32_t kVersion = 0x1000000;
    static constexpr int32_t kErrorNoWrapper = -250156;

    // Loads and binds the library (a library that cannot be loaded leaves
    // the client usable; its calls then fail). Any object may be null; the
    // lock pair is copied (null: no lock functions).
    QUORINClientImpl(LockstepAdjustment* adjustment, LockstepAttributeController* attributes,
                     LockstepController* controller, LockstepDriverClient* driverClient,
                     LockstepGroupHook* groupHook, LockstepSessionHook* sessionHook,
                     LockstepTimestampAdjuster* timestampAdjuster, const ClientLockPair* lockPair,
                     uint64_t sessionNumber);
    // The same over a given wrapper (may be null), deleted at destruction
    // when ownsWrapper is set.
    QUORINClientImpl(LockstepAdjustment* adjustment, LockstepAttributeController* attributes,
                     LockstepController* controller, LockstepDriverClient* driverClient,
                     LockstepGroupHook* groupHook, LockstepSessionHook* sessionHook,
                     LockstepTimestampAdjuster* timestampAdjuster, const ClientLockPair* lockPair,
                     uint64_t sessionNumber, quorin_wrapper::QUORINClientInterfaceWrapper* wrapper,
                     bool ownsWrapper) noexcept;
    ~QUORINClientImpl() override;
    QUORINClientImpl(const QUORINClientImpl&) = delete;
    QUORINClientImpl& operator=(const QUORINClientImpl&) = delete;

    // The key becomes the session number only when the library accepted it.
    void registerSession(uint32_t session) override;
    // Unregisters whatever was registered (also session number 0).
    void unregisterSession() override;
    void registerSessionGetKey() override;
    uint32_t getKey() override { return key_; }
    uint32_t getRefTimestamp(uint32_t sessionKey, uint32_t record, uint64_t* numerator,
                             uint64_t* denominator) override;

    const LockstepSessionFunctions& sessionFunctions() const noexcept { return functions_; }
    const LockstepSessionExtraFunctions& sessionExtraFunctions() const noexcept {
        return extraFunctions_;
    }
    bool isRegistered() const noexcept { return registered_; }

  private:
    void fillRecords(LockstepAdjustment* adjustment, LockstepAttributeController* attributes,
                     LockstepController* controller, LockstepDriverClient* driverClient,
                     LockstepGroupHook* groupHook, LockstepSessionHook* sessionHook,
                     LockstepTimestampAdjuster* timestampAdjuster, const ClientLockPair* lockPair,
                     uint64_t sessionNumber) noexcept;
    quorin_wrapper::QUORINClientInterfaceWrapper& checkedWrapper() const;

    uint32_t key_ = 0;
    bool registered_ = false;
    LockstepSessionFunctions functions_{};
    LockstepSessionExtraFunctions extraFunctions_{};
    ClientLockPair lockPair_{nullptr, nullptr};
    quorin_wrapper::QUORINClientInterfaceWrapper* wrapper_ = nullptr;
    bool ownsWrapper_ = false;
};

}  // namespace quorinch
