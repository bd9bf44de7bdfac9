// What the session needs of the synchronisation library's client: register
// and unregister the session under its sync session identifier, and ask for
// the reference timestamp of a record of the timing master. The client is
// made by a process-wide factory; while the synchronisation library is absent
// the factory makes none and the session opens without registration.
#pragma once

#include <cstdint>
#include <memory>

namespace vusdo {

class DavuvSession;

class SyncSessionClientInterface {
  public:
    virtual ~SyncSessionClientInterface() = default;
    // Whether the session may register (the library's session lock is at hand).
    virtual bool mayRegister() const noexcept { return true; }
    // A refused registration throws vuerr::Exception.
    virtual void registerSession(uint32_t sessionIdentifier) = 0;
    virtual void unregisterSession(uint32_t sessionIdentifier) = 0;
    // The master's trigger time of record as numerator / denominator of the
    // synchronisation time unit; false while it is not known. Failures throw.
    virtual bool getRefTimestamp(uint32_t masterIdentifier, uint32_t record, uint64_t& numerator,
                                 uint64_t& denominator) = 0;
};

// Makes the client of a session under construction, or none.
using SyncSessionClientFactory = std::unique_ptr<SyncSessionClientInterface> (*)(DavuvSession&);

// Installs factory (null restores the default, which builds the session's
// Lockstep objects and library client, or none while the synchronisation
// library is absent) and returns the previous one.
SyncSessionClientFactory replaceSyncSessionClientFactory(SyncSessionClientFactory factory) noexcept;
SyncSessionClientFactory activeSyncSessionClientFactory() noexcept;

}  // namespace vusdo
