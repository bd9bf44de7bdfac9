// The session table's operations: whether a device may be reserved (closing
// conflicting sessions that allow it), adding and removing sessions, and the
// queries of the open and report entry points. Every table operation runs with
// the manager's lock held exactly once by the caller (the guard shows it):
// a close of another session releases that one level while it runs.
#pragma once

#include <cstdint>
#include <vector>

#include "vuslid/AutoCloseManager.h"
#include "vuslid/OwningProcess.h"
#include "vuslid/SessionInformationTable.h"
#include "vuslid/SessionPolicy.h"

namespace vuslid {

class SessionInformationManagerInterface : public LockableInterface {};

class SessionInformationManager final : public SessionInformationManagerInterface {
  public:
    using Guard = ScopedLock;
    static constexpr uint64_t kAllChannels = ~uint64_t{0};

    SessionInformationManager(AutoCloseManagerInterface& autoClose,
                              ProcessCheckerInterface& checker,
                              SessionInformationTable& table) noexcept
        : autoClose_(&autoClose),
          checker_(&checker),
          policy_(checker),
          table_(&table),
          maker_(OwningProcess::current()) {}
    // Drops this process's records; in a process forked from the maker,
    // nothing (the table's lock is the maker's).
    ~SessionInformationManager() override;

    void lock(vuerr::Status& status) override { table_->lock(status); }
    void unlock() override { table_->unlock(); }
    bool isLocked() override { return table_->isLocked(); }

    void setCloseFunction(const Guard&, CloseFunction close, vuerr::Status& status);
    bool canReserve(const Guard&, const uint8_t* device, const ProcessIdentity& owner, int32_t kind,
                    uint64_t mask, int32_t priority, int32_t overlap, vuerr::Status& status);
    bool canReserveForThisProcess(const Guard&, const uint8_t* device, int32_t kind, uint64_t mask,
                                  int32_t priority, vuerr::Status& status);
    void reserveDeviceForThisProcess(const Guard&, const uint8_t* device,
                                     int32_t errorCodeIfResourceReserved, vuerr::Status& status);
    // Closes the conflicting sessions that allow it, but for spared (a
    // session of this process, 0 for none), which is never closed; a conflict
    // that remains gives errorCodeIfResourceReserved (when not 0).
    void reserve(const Guard&, const uint8_t* device, const ProcessIdentity& owner,
                 int32_t errorCodeIfResourceReserved, int32_t kind, uint64_t mask,
                 int32_t priority, int32_t overlap, uint64_t spared, vuerr::Status& status);
    void reserveForThisProcess(const Guard&, const uint8_t* device,
                               int32_t errorCodeIfResourceReserved, int32_t kind, uint64_t mask,
                               int32_t priority, vuerr::Status& status);
    bool isDeviceReserved(const Guard&, const uint8_t* device, vuerr::Status& status);
    // True when this process has recorded a session of its own on device.
    bool hasSessionOfThisProcess(const Guard&, const uint8_t* device, vuerr::Status& status);
    bool hasMatchingSession(const Guard&, const uint8_t* device, int32_t autoClose, int32_t kind,
                            uint64_t mask, vuerr::Status& status);
    // Converts both names from the locale's encoding to UTF-8 first.
    void addSessionFromLocale(const Guard&, const uint8_t* device, const SessionDescription& session,
                              bool asciiOnly, vuerr::Status& status);
    void addSession(const Guard&, const uint8_t* device, const ProcessIdentity& owner,
                    const SessionDescription& session, vuerr::Status& status);
    void addSessionForThisProcess(const Guard&, const uint8_t* device,
                                  const SessionDescription& session, vuerr::Status& status);
    void getChannelMasks(const Guard&, const uint8_t* device, std::vector<uint64_t>& masks,
                         vuerr::Status& status);
    // Pointers into the shared memory, valid while the lock is held.
    void getSessions(const Guard&, const uint8_t* device, std::vector<const uint8_t*>& records,
                     vuerr::Status& status);
    void disableParentAutoClose(const Guard&, uint64_t session, vuerr::Status& status);
    // Removes the session's record; a parent session is closed with it.
    void removeSession(const Guard&, uint64_t session, const ProcessIdentity& owner,
                       vuerr::Status& status);
    void removeSessionForThisProcess(const Guard&, uint64_t session, vuerr::Status& status);

    // Drops the records of dead processes, then removes the auto-close
    // objects that dead processes left and no record names any more, and the
    // liveness locks of ended processes that no record or object left names.
    void removeAbandonedAutoCloseObjects(const Guard&, vuerr::Status& status);

    // Drops the records of dead processes and of this process (lock taken inside).
    void purge(vuerr::Status& status);

  private:
    bool resolveConflicts(const uint8_t* device, const ProcessIdentity& owner, int32_t kind,
                          uint64_t mask, int32_t priority, bool close, int32_t overlap,
                          uint64_t spared, vuerr::Status& status);
    // Walks the device's records, erasing dead ones; visit returns true to stop.
    template <typename Visit>
    void walkLive(const uint8_t* device, vuerr::Status& status, Visit&& visit);
    // Whether a record was made by recorder.
    bool recordsOf(const ProcessIdentity& recorder, vuerr::Status& status);
    uint8_t* findRecord(uint64_t session, const ProcessIdentity* owner,
                        const ProcessIdentity& recorder, vuerr::Status& status);
    // Takes the lock again after a close and merges its outcome.
    void relock(vuerr::Status& status);

    AutoCloseManagerInterface* autoClose_;
    ProcessCheckerInterface* checker_;
    SessionPolicy policy_;
    SessionInformationTable* table_;
    OwningProcess maker_;
};

// A test's hook: run by removeAbandonedAutoCloseObjects after the objects
// were judged and removed, before the liveness locks are (null: none).
void setBetweenSweepStepsHookForTesting(void (*hook)()) noexcept;

}  // namespace vuslid
