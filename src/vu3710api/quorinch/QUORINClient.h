// A session's client of the synchronisation library: registration,
// unregistration and the reference timestamps of other sessions' records.
// Library failures are thrown as vuerr::Exception, except by unregistration.
#pragma once

#include <cstdint>

namespace quorinch {

class QUORINClient {
  public:
    virtual ~QUORINClient() = default;

    virtual void registerSession(uint32_t session) = 0;
    // Never throws for the library's answer; errors are dropped.
    virtual void unregisterSession() = 0;
    virtual void registerSessionGetKey() = 0;
    virtual uint32_t getKey() = 0;
    // The library's answer; its low byte is non-zero when both words were
    // written.
    virtual uint32_t getRefTimestamp(uint32_t sessionKey, uint32_t record, uint64_t* numerator,
                                     uint64_t* denominator) = 0;
};

}  // namespace quorinch
