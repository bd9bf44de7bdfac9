// Conflict rules and records of the shared session table.
#include "vuslid/SessionInformationManager.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "vuDavuvCommon/StringConversions.h"
#include "vuslid/ProcessLiveness.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

// Decides whether a session may open on a device, closes the sessions that stand in its way, and
// keeps the shared table in step with the auto-close objects and the liveness locks of processes.
// Walks over the table start at begin, check a record before reading it, and then step on or go on
// from where erase points. Callers hold the manager's lock, except for purge, which takes it
// itself. Closing another session releases the lock for a while, so whatever is needed afterwards
// is copied out of the record first, and pointers into the table are looked up again.
std::atomic<void (*)()> betweenSweepSteps{nullptr};

// Copies the identity out of the record, so the key can still be used once the record is erased or
// the lock is released.
AutoCloseKey keyOf(const SessionInfoView& record) {
    return {record.session(), record.owner(), record.recorder()};
}

}  // namespace

// A forked child inherits the object but not the right to touch the table, so it returns before
// purge. Errors end in the local status, as a destructor has nobody to report them to.
SessionInformationManager::~SessionInformationManager() {
    if (!maker_.isThisProcess()) return;
    LocalStatus status;
    purge(status);
}

// The caller's guard counts on the lock being held, so it is taken again even after a failed
// close. The attempt has a status of its own, which keeps an error already in status out of it.
void SessionInformationManager::relock(vuerr::Status& status) {
    LocalStatus own;
    lock(own);
    status.mergeCopy(own);
}

void SessionInformationManager::purge(vuerr::Status& status) {
    ScopedLock guard(*this, status);
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        const SessionInfoView record(at);
        if (policy_.shouldPurge(record, status))
            at = table_->erase(at, status);
        else
            at = SessionInformationTable::next(at);
    }
    // This process's records are gone with the others.
    if (!status.isError()) noteOwnRecords(false);
}

// Works in three steps whose order matters: dead records go first, then the auto-close objects
// that no remaining record names, then the liveness locks that neither of them names. Each step
// relies on what the one before it left.
void SessionInformationManager::removeAbandonedAutoCloseObjects(const Guard&,
                                                                vuerr::Status& status) {
    std::vector<AutoCloseKey> live;
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        const SessionInfoView record(at);
        if (!policy_.isAlive(record, status)) {
            at = table_->erase(at, status);
        } else {
            live.push_back(keyOf(record));
            at = SessionInformationTable::next(at);
        }
    }
    // After a broken walk the live list may be incomplete, and objects of running sessions would
    // look abandoned.
    if (status.isError()) return;
    // The names carry the low 32 bits of the session and of the recording
    // process's id, and its instance.
    std::optional<std::vector<uint64_t>> kept =
        autoClose_->removeAbandoned([&live](const AutoCloseKey& key) {
            // The comparison is cut to what a name can hold: a record with session 0x100000005
            // matches an object named with session 5, provided the process id and the instance
            // agree too.
            for (const AutoCloseKey& record : live)
                if (static_cast<uint32_t>(record.session) == static_cast<uint32_t>(key.session) &&
                    static_cast<int32_t>(record.recorder.processId) ==
                        static_cast<int32_t>(key.recorder.processId) &&
                    record.recorder.instance == key.recorder.instance)
                    return true;
            return false;
        });
    // A liveness lock goes only with or after what names its instance, as
    // this sweep judged it: a process killed since its objects or records
    // were judged alive keeps its lock file, the proof of its end, for the
    // next sweep. None goes where the objects could not all be judged.
    if (!kept) return;
    // Owner and recorder may be different processes, and the record needs the liveness proof of
    // both, so both instances are kept.
    for (const AutoCloseKey& record : live) {
        kept->push_back(record.owner.instance);
        kept->push_back(record.recorder.instance);
    }
    // The pointer is loaded once, so the value tested is the value called even if the hook is
    // reset in between.
    if (const auto hook = betweenSweepSteps.load()) hook();
    removeEndedProcessLocks(*kept);
}

void setBetweenSweepStepsHookForTesting(void (*hook)()) noexcept {
    betweenSweepSteps.store(hook);
}

// Hands visit the live records of one device. Records of other devices are passed over without
// judging their processes, so dead ones among them stay. Since erasing changes the table during
// the walk, visit should take values out of a record rather than keep its address.
template <typename Visit>
void SessionInformationManager::walkLive(const uint8_t* device, vuerr::Status& status,
                                         Visit&& visit) {
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        const SessionInfoView record(at);
        if (!record.sameDevice(device)) {
            at = SessionInformationTable::next(at);
        } else if (!policy_.isAlive(record, status)) {
            at = table_->erase(at, status);
        } else {
            if (visit(record)) return;
            at = SessionInformationTable::next(at);
        }
    }
}

void SessionInformationManager::setCloseFunction(const Guard&, CloseFunction close,
                                                 vuerr::Status& status) {
    autoClose_->setCloseCallback(close, status);
}

// Returns whether the device is free for the request. With close false it only tests whether each
// conflict could be closed; with close true it closes them one by one. False without an error in
// status means that a conflict remains. Dead records of other processes are erased in both modes.
bool SessionInformationManager::resolveConflicts(const uint8_t* device,
                                                 const ProcessIdentity& owner, int32_t kind,
                                                 uint64_t mask, int32_t priority, bool close,
                                                 int32_t overlap, uint64_t spared,
                                                 vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    if (status.isError()) return false;
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end()) {
        if (!table_->check(at, status)) return false;
        const SessionInfoView record(at);
        if (!record.sameDevice(device)) {
            at = SessionInformationTable::next(at);
            continue;
        }
        // A record counts as this process's own only if the requested owner holds it and this
        // process recorded it. Such a record needs no liveness test, as its process is the one
        // running here.
        const bool sameProcess = record.owner() == owner && record.recorder() == self;
        if (!sameProcess && !policy_.isAlive(record, status)) {
            at = table_->erase(at, status);
            continue;
        }
        // Both the kinds and the channels must clash: masks 0b0110 and 0b0100 share a bit, 0b0110
        // and 0b1001 do not.
        bool conflict = policy_.kindsConflict(kind, record.kind()) && (mask & record.channelMask());
        // Within one process, consent from either side is enough to overlap: the new request's or
        // the existing record's.
        if (sameProcess && (overlap == 1 || record.coexistence() == 1)) conflict = false;
        if (!conflict) {
            at = SessionInformationTable::next(at);
            continue;
        }
        // Session 0 as spared means none, so a record whose session is 0 is not spared by
        // accident.
        const bool isSpared = sameProcess && spared != 0 && record.session() == spared;
        // Inside the process, autoClose 1 and 2 both allow closing; from another process only 2
        // does. A spared session that conflicts therefore fails the request instead of being
        // closed.
        const bool closable = sameProcess ? record.autoClose() != 0 && !isSpared
                                          : record.autoClose() == 2;
        // Equal priority is enough to displace a session: a request of 5 closes a record of 5,
        // while a request of 4 is refused.
        if (!closable || priority < record.priority()) return false;
        if (!close) {
            at = SessionInformationTable::next(at);
            continue;
        }
        // Key and behaviour are read before unlock, because other processes may change the table
        // while the lock is released and the record's address then means nothing.
        const AutoCloseKey key = keyOf(record);
        const int32_t behaviour = record.autoClose();
        unlock();
        autoClose_->closeSession(key, behaviour, status);
        relock(status);
        if (status.isError()) return false;
        // A close that left its session's record in place would meet the same
        // conflict forever; a record left by a process that has ended
        // meanwhile (the close request ended with it) goes with the next walk.
        const uint8_t* left = findRecord(key.session, &key.owner, key.recorder, status);
        if (left != nullptr && policy_.isAlive(SessionInfoView(left), status)) return false;
        if (status.isError()) return false;
        // The table may have changed during the close, so the walk starts over. It makes progress
        // because the closed session's record is gone or its process has ended.
        at = table_->begin(status);
    }
    return !status.isError();
}

// Runs the testing pass alone, with no spared session, so no session is closed.
bool SessionInformationManager::canReserve(const Guard&, const uint8_t* device,
                                           const ProcessIdentity& owner, int32_t kind,
                                           uint64_t mask, int32_t priority, int32_t overlap,
                                           vuerr::Status& status) {
    return resolveConflicts(device, owner, kind, mask, priority, false, overlap, 0, status);
}

// A failed identity needs no test here: its error stays in status and makes resolveConflicts
// return false.
bool SessionInformationManager::canReserveForThisProcess(const Guard& guard, const uint8_t* device,
                                                         int32_t kind, uint64_t mask,
                                                         int32_t priority, vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    return canReserve(guard, device, self, kind, mask, priority, 0, status);
}

// The first pass closes nothing, so sessions are not closed for a request that is bound to fail.
// If A may be closed and B may not, the pass stops at B and A stays open.
void SessionInformationManager::reserve(const Guard&, const uint8_t* device,
                                        const ProcessIdentity& owner,
                                        int32_t errorCodeIfResourceReserved, int32_t kind,
                                        uint64_t mask, int32_t priority, int32_t overlap,
                                        uint64_t spared, vuerr::Status& status) {
    if (status.isError()) return;
    // The second pass closes; a conflict it meets (a session registered while
    // the lock was released for a close) fails the reservation too.
    const bool free =
        resolveConflicts(device, owner, kind, mask, priority, false, overlap, spared, status) &&
        resolveConflicts(device, owner, kind, mask, priority, true, overlap, spared, status);
    // An error met on the way stays as it is instead of being replaced by the conflict's code.
    // With a code of 0, a remaining conflict leaves status without an error.
    if (!free && !status.isError() && errorCodeIfResourceReserved != 0)
        VUSLID_RAISE(status,
                     (SidlCode{errorCodeIfResourceReserved, "errorCodeIfResourceReserved"}));
}

void SessionInformationManager::reserveForThisProcess(const Guard& guard, const uint8_t* device,
                                                      int32_t errorCodeIfResourceReserved,
                                                      int32_t kind, uint64_t mask, int32_t priority,
                                                      vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    reserve(guard, device, self, errorCodeIfResourceReserved, kind, mask, priority, 0, 0, status);
}

// The full mask overlaps any record that has at least one channel bit set. Priority 0 makes the
// request give way to sessions of a higher priority, even if they allow closing.
void SessionInformationManager::reserveDeviceForThisProcess(const Guard& guard,
                                                            const uint8_t* device,
                                                            int32_t errorCodeIfResourceReserved,
                                                            vuerr::Status& status) {
    reserveForThisProcess(guard, device, errorCodeIfResourceReserved, 2, kAllChannels, 0, status);
}

bool SessionInformationManager::isDeviceReserved(const Guard&, const uint8_t* device,
                                                 vuerr::Status& status) {
    bool reserved = false;
    // The assignment is also the visitor's answer, so the walk stops at the first live record.
    walkLive(device, status, [&](const SessionInfoView&) { return reserved = true; });
    return reserved && !status.isError();
}

bool SessionInformationManager::hasSessionOfThisProcess(const Guard&, const uint8_t* device,
                                                        vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    if (status.isError()) return false;
    bool found = false;
    walkLive(device, status, [&](const SessionInfoView& record) {
        // Both identities must be this process: a session recorded here on behalf of another owner
        // does not count.
        return found = record.owner() == self && record.recorder() == self;
    });
    return found && !status.isError();
}

bool SessionInformationManager::hasMatchingSession(const Guard&, const uint8_t* device,
                                                   int32_t autoClose, int32_t kind, uint64_t mask,
                                                   vuerr::Status& status) {
    bool found = false;
    walkLive(device, status, [&](const SessionInfoView& record) {
        // The autoClose value must be equal, not merely as permissive: asking for 1 does not find
        // a record with 2. A mask of 0 finds nothing.
        found = record.autoClose() == autoClose && record.kind() == kind &&
                (record.channelMask() & mask) != 0;
        return found;
    });
    return found && !status.isError();
}

// Gives one mask for each live session, neither merged nor freed of duplicates: two sessions on
// channel 0 give 1 twice. After an error the masks read so far remain, so status has to be looked
// at first.
void SessionInformationManager::getChannelMasks(const Guard&, const uint8_t* device,
                                                std::vector<uint64_t>& masks,
                                                vuerr::Status& status) {
    masks.clear();
    walkLive(device, status, [&](const SessionInfoView& record) {
        masks.push_back(record.channelMask());
        return false;
    });
}

// Does not use walkLive, because that erases dead records while walking. Here they are only passed
// over, so the walk itself leaves the collected addresses undisturbed. An error empties the list,
// so no partial result gets out.
void SessionInformationManager::getSessions(const Guard&, const uint8_t* device,
                                            std::vector<const uint8_t*>& records,
                                            vuerr::Status& status) {
    records.clear();
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        const SessionInfoView record(at);
        if (record.sameDevice(device) && policy_.isAlive(record, status)) records.push_back(at);
        at = SessionInformationTable::next(at);
    }
    if (status.isError()) records.clear();
}

// The recorder is always the calling process, whereas the owner may be another one. Later lookups
// for removal match on both.
void SessionInformationManager::addSession(const Guard&, const uint8_t* device,
                                           const ProcessIdentity& owner,
                                           const SessionDescription& session,
                                           vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    if (status.isError()) return;
    SessionRecord fields;
    std::memcpy(fields.deviceId, device, 16);
    fields.owner = owner;
    fields.recorder = self;
    fields.description = session;
    const auto record = SessionInfoView::create(fields, status);
    if (!record) return;
    const AutoCloseKey key{session.session, owner, self};
    // The auto-close object comes before the record, so that a record inviting closes from any
    // process does not appear in the table before the object that serves them. If adding it fails,
    // no record is written.
    if (session.autoClose == 2) autoClose_->add(key, status);
    if (status.isError()) return;
    table_->append(record.get(), status);
    // Noted only after the append has succeeded, as before that there may be no record to speak
    // of.
    if (!status.isError()) noteOwnRecords(true);
    if (status.isError() && session.autoClose == 2) {
        // Takes back the object whose record could not be stored. The separate status lets the
        // removal run although status already holds the append's error.
        LocalStatus own;
        autoClose_->remove(key, own);
        status.mergeCopy(own);
    }
}

void SessionInformationManager::addSessionForThisProcess(const Guard& guard, const uint8_t* device,
                                                         const SessionDescription& session,
                                                         vuerr::Status& status) {
    const ProcessIdentity self = checker_->getCurrentProcessIdentity(status);
    SessionDescription description = session;
    // Sessions added this way never consent to overlap themselves; a later request of the same
    // process must bring overlap 1.
    description.coexistence = 0;
    addSession(guard, device, self, description, status);
}

void SessionInformationManager::addSessionFromLocale(const Guard& guard, const uint8_t* device,
                                                     const SessionDescription& session,
                                                     bool asciiOnly, vuerr::Status& status) {
    vuhtl::String name;
    vuhtl::String parentName;
    vusstutf8::mbsToUtf8(session.resourceName, asciiOnly, name, status);
    vusstutf8::mbsToUtf8(session.parentResourceName, asciiOnly, parentName, status);
    if (status.isError()) return;
    SessionDescription converted = session;
    // The description holds bare pointers into name and parentName, so both strings must live
    // until the session has been added.
    converted.resourceName = name.c_str();
    converted.parentResourceName = parentName.c_str();
    addSessionForThisProcess(guard, device, converted, status);
}

// Goes by the recorder, not the owner. False also comes back when the walk breaks off, so the
// caller has to test status before believing it.
bool SessionInformationManager::recordsOf(const ProcessIdentity& recorder, vuerr::Status& status) {
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        if (SessionInfoView(at).recorder() == recorder) return true;
        at = SessionInformationTable::next(at);
    }
    return false;
}

// A null owner matches any owner. The first match is returned as an address in the table, good
// only while the lock is held and until the table is changed.
uint8_t* SessionInformationManager::findRecord(uint64_t session, const ProcessIdentity* owner,
                                               const ProcessIdentity& recorder,
                                               vuerr::Status& status) {
    uint8_t* at = table_->begin(status);
    while (at != nullptr && at < table_->end() && table_->check(at, status)) {
        const SessionInfoView record(at);
        if (record.session() == session && record.recorder() == recorder &&
            (owner == nullptr || record.owner() == *owner))
            return at;
        at = SessionInformationTable::next(at);
    }
    return nullptr;
}

void SessionInformationManager::disableParentAutoClose(const Guard&, uint64_t session,
                                                       vuerr::Status& status) {
    const ProcessIdentity self = checker_->getRecordedProcessIdentity(status);
    if (status.isError()) return;
    uint8_t* at = findRecord(session, nullptr, self, status);
    // With the parent gone from the record, removeSession later finds no parent and closes none. A
    // session that is not in the table is passed over without an error.
    if (at != nullptr) SessionInfoView::setParent(at, SessionDescription::kNoParent);
}

// Stops the watcher, erases the record and finally closes the parent session, if there is one.
// Only a record made by this process for the given owner is removed; if none is found, nothing
// happens and no error is set.
void SessionInformationManager::removeSession(const Guard&, uint64_t session,
                                              const ProcessIdentity& owner, vuerr::Status& status) {
    // A process that has no identity yet recorded nothing: none is made.
    const ProcessIdentity self = checker_->getRecordedProcessIdentity(status);
    if (status.isError() || self.instance == 0) return;
    uint8_t* at = findRecord(session, &owner, self, status);
    if (at == nullptr) return;
    const SessionInfoView record(at);
    // Everything needed later is read now, since the view points at bytes that the erase gives up.
    const AutoCloseKey key = keyOf(record);
    const bool watched = record.autoClose() == 2;
    const bool hasParent = record.hasParent();
    // Parents are compared and closed by their low 32 bits: a field of 0x100000007 means session
    // 7.
    const AutoCloseKey parentKey{record.parent() & 0xFFFFFFFF, owner, self};
    // The record goes whatever stopping the watcher met (a reply that did not
    // come in time, say): a record left behind would keep the device for a
    // session that no longer exists, and refuse every later open.
    LocalStatus stopped;
    if (watched) autoClose_->remove(key, stopped);
    table_->erase(at, status);
    // Its last record gone, this process removes its liveness file when it
    // ends (a forked child as well, whose exit handlers leave the table alone).
    if (!status.isError() && !recordsOf(self, status) && !status.isError()) noteOwnRecords(false);
    // Merged only here, so a watcher's error could not keep the record from being erased. It still
    // counts below, where any error leaves the parent open.
    status.mergeCopy(stopped);
    if (status.isError() || !hasParent) return;
    // The parent is closed with the lock released, like any other close, and the lock is taken
    // again because the caller's guard still stands for it.
    unlock();
    autoClose_->invokeClose(parentKey);
    relock(status);
}

// Covers sessions this process both owns and recorded. Without an identity the instance is 0 and
// removeSession returns at once.
void SessionInformationManager::removeSessionForThisProcess(const Guard& guard, uint64_t session,
                                                            vuerr::Status& status) {
    const ProcessIdentity self = checker_->getRecordedProcessIdentity(status);
    removeSession(guard, session, self, status);
}

}  // namespace vuslid
