// Guarded forwarding to the synchronisation library's eight functions: a
// call does nothing once the caller's status holds an error, copies the load
// failure into it when the library is not bound, and otherwise calls the
// library with the caller's status last.
#pragma once

#include <cstdint>

#include "quorinch/LockstepFunctionTables.h"
#include "support/status/Status.h"

namespace quorin_wrapper {

class QUORINClientInterfaceWrapper {
  public:
    virtual ~QUORINClientInterfaceWrapper() = default;

    virtual void registerSession(uint32_t session, uint32_t versionA, uint32_t versionB,
                                 quorinch::LockstepSessionFunctions* functions,
                                 quorinch::LockstepSessionExtraFunctions* extraFunctions,
                                 uint64_t word, vuerr::Status* status) = 0;
    // 0 when the call did not reach the library.
    virtual uint32_t registerSessionGetKey(uint32_t versionA, uint32_t versionB,
                                           quorinch::LockstepSessionFunctions* functions,
                                           quorinch::LockstepSessionExtraFunctions* extraFunctions,
                                           uint64_t word, vuerr::Status* status) = 0;
    virtual void unregisterSession(uint32_t key, vuerr::Status* status) = 0;
    // 0 when the call did not reach the library.
    virtual uint32_t getRefTimestamp(uint32_t key, uint32_t record, uint64_t* numerator,
                                     uint64_t* denominator, vuerr::Status* status) = 0;
    virtual void registerRemoteSession(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint64_t e,
                                       uint64_t f, vuerr::Status* status) = 0;
    virtual void unregisterRemoteSession(uint32_t a, vuerr::Status* status) = 0;
    virtual void getServerSessionFromRemoteClientSession(uint32_t a, uint64_t b,
                                                         vuerr::Status* status) = 0;
    virtual void getRemoteClientSessionFromServerSession(uint32_t a, uint64_t b,
                                                         vuerr::Status* status) = 0;
};

}  // namespace quorin_wrapper
