/*
 * Ties one device's hardware, attributes and state machine into a session. The state-changing
 * calls take the session lock, drive the state machine and let failures leave as exceptions, while
 * the status attributes call back into the getters here when they are read. Device conditions
 * noticed during such a read cannot travel in its return value, so they gather in a record kept
 * per thread and session: resetCallStatus() opens it, checkHardwareStatusForQuery() merges into it
 * and takeCallStatus() hands it to the caller and frees it for reuse.
 */
#include "vusdo/session/DavuvSession.h"

#include <deque>
#include <string>
#include <vector>

#include "codes/DeviceStatusCodes.h"
#include "rocout/RouteListCursor.h"
#include "rocout/RouteListHandle.h"
#include "support/status/Exception.h"
#include "support/vuapal/ThreadOwned.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/hardware/CableSenseInterface.h"
#include "vusdo/session/HardwareStatusFlags.h"
#include "vusdo/session/RouteReleaser.h"
#include "vusdo/session/SessionErrors.h"

namespace vusdo {

namespace {

constexpr int32_t kCableSenseMode = 1150138;

// The call statuses of a thread, one for each call it is in (calls nest on
// different sessions); a finished call's status is kept for the next call.
// Each thread's lives in a list of the process (so that a forked child still
// reaches those of its parent's other threads) and is freed when the thread
// ends.
struct ThreadCallStatuses {
    // A deque, because resetCallStatus() returns a reference to a record and a nested call may
    // append another; growth at the end leaves existing records where they are.
    std::deque<DavuvSession::CallStatus> records;
    ~ThreadCallStatuses() {
        for (DavuvSession::CallStatus& record : records) record.status.release();
    }
    // The record of session's call on this thread, or null.
    DavuvSession::CallStatus* find(const DavuvSession* session) noexcept {
        // Searching for null finds an idle record, since takeCallStatus() clears the session of a
        // finished one.
        for (DavuvSession::CallStatus& record : records)
            if (record.session == session) return &record;
        return nullptr;
    }
};

ThreadCallStatuses& threadCallStatuses() {
    return nVUAPAL000::ThreadOwned<ThreadCallStatuses>::get();
}

// Sets code into status by the status rules, with this file's context and the
// library's translator; elaborate writes the ordered data.
template <typename Elaborate>
void setStatusCondition(vuerr::Status& status, const vucodes::StatusCode& code, uint32_t line,
                        Elaborate&& elaborate) {
    // Ordered data is written only when the status took the code, so that the data belongs to the
    // code it stands beside.
    if (!status.setCodeWithContext(code.code, sessionErrors::context(line, code.constant))) return;
    status.appendCursor(2);
    auto writer = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    elaborate(writer);
}

// For conditions whose message needs no data; the ordered data is still begun, but stays empty.
void noEntries(vuxlator::json1::OrderedDataWriter&) {}

}  // namespace

nVUAPAL000::tForkSteps threadCallStatusesForkSteps() noexcept {
    using Owned = nVUAPAL000::ThreadOwned<ThreadCallStatuses>;
    Owned::makeKey();  // asked for as the library loads (ForkOrder.cpp)
    return {Owned::holdForFork, Owned::releaseAfterFork, Owned::renewInChild};
}

// The hardware must not be null, as its channel count is read while the members are built; null
// names become empty strings. The functors capture this and call the getters when their attribute
// is read.
DavuvSession::DavuvSession(std::shared_ptr<HardwareInterface> hardware,
                           std::shared_ptr<rocout::RoCoSessionInterface> routingSession,
                           const DeviceDefaults& defaults, const char* resourceName,
                           const char* routingDeviceName, uint32_t syncSessionIdentifier)
    : resourceName_(resourceName != nullptr ? resourceName : ""),
      routingDeviceName_(routingDeviceName != nullptr ? routingDeviceName : ""),
      syncSessionIdentifier_(syncSessionIdentifier),
      registry_(vucodes::kAttributeNotFound.code, vucodes::kWrongAttributeType.code,
                vucodes::kInternalError.code),
      hardware_(std::move(hardware)),
      routingSession_(std::move(routingSession)),
      hardwareIsDone_(hardware_.get()),
      readPointerCache_(hardware_->getNumberOfChannels()),
      // The flag is built further down; the delegate keeps its address only.
      stateDelegate_(hardware_.get(), &readPointerCache_, &triggerTimes_, &fetchCacheInvalid_),
      stateMachine_(vucodes::kDeviceIsRunning.code, hardwareIsDone_, stateDelegate_),
      policies_(stateMachine_, stateDelegate_),
      mappedPolicies_(vucodes::kDeviceIsRunning.code, stateMachine_, registry_),
      attributeSet_(registry_, policies_, mappedPolicies_,
                    static_cast<int32_t>(hardware_->getNumberOfChannels()), defaults,
                    hardware_.get()),
      acquisitionSettings_(attributeSet_),
      hardwareInfo_(registry_, hardware_.get()),
      recordsDone_(kRecordsDone, registry_, [this] { return static_cast<long>(getRecordsDone()); }),
      pointsDone_(kPointsDone, registry_, [this] { return getPointsDone(); }),
      fetchBacklog_(kFetchBacklog, registry_, [this] { return getPointsDone(); }),
      acquisitionStatus_(kAcquisitionStatus, registry_, [this] { return getAcquisitionStatus(); }),
      autoTriggered_(kAutoTriggered, registry_, [this] { return isAutoTriggered(); }),
      fetchWindowSize_(kFetchWindowSize, registry_, [this] { return getFetchWindowSize(); }),
      fetchCacheInvalid_(kFetchCacheInvalid, nullptr, true, false),
      fetchCacheInvalidRegistration_(registry_, fetchCacheInvalid_),
      acquisitionHeldAttribute_(kAcquisitionHeld, registry_,
                                [this] { return getAcquisitionHeld(); }),
      fetchKeepsReadPointers_(kFetchKeepsReadPointers, nullptr, false, false),
      fetchKeepsReadPointersRegistration_(registry_, fetchKeepsReadPointers_),
      timeCoordinator_(registry_),
      syncClient_(activeSyncSessionClientFactory()(*this)) {
    // Handed over late because of a circle: the settings list needs the attribute set, which needs
    // the policies, which need the delegate.
    stateDelegate_.setAcquisitionSettings(acquisitionSettings_);
    // Points done and backlog exist once for the session and once more under each channel's number
    // as name ("0", "1" and so on). Both identifiers read the same count.
    for (uint32_t channel = 0; channel < hardware_->getNumberOfChannels(); ++channel) {
        const std::string name = std::to_string(channel);
        for (const int32_t identifier : {kPointsDone, kFetchBacklog}) {
            // The channel is captured by value, because the functor outlives the loop.
            channelPointsDone_.push_back(std::make_unique<atat::ReadOnlyFunctorAttribute<double>>(
                identifier, registry_, [this, channel] { return getPointsDone(channel); },
                name.c_str()));
        }
    }
    // Last, so that the library learns of a fully built session, and no later step here can throw
    // and leave it registered without a destructor run.
    registerSyncSession();
}

DavuvSession::~DavuvSession() {
    // Leaving comes first, while all members still exist. The client was made from this session,
    // so it is then destroyed ahead of the other members.
    leaveSynchronization();
    syncClient_.reset();
}

void DavuvSession::leaveSynchronization() noexcept {
    if (!syncClient_ || !registered_) return;
    // Cleared before the call, so that a second leave, such as the destructor's after an explicit
    // one, does nothing even if this one fails.
    registered_ = false;
    try {
        syncClient_->unregisterSession(syncSessionIdentifier_);
    } catch (const std::exception&) {
        // Closing goes on without the synchronisation library.
    }
}

void DavuvSession::registerSyncSession() {
    // The factory may give no client, and a client may decline; either way the session stays
    // unregistered.
    if (!syncClient_ || !syncClient_->mayRegister()) return;
    try {
        syncClient_->registerSession(syncSessionIdentifier_);
        // Reached only when registration did not throw, so leaveSynchronization() undoes nothing
        // that was not done.
        registered_ = true;
    } catch (const vuerr::Exception&) {
        // The session opens without synchronisation.
    }
}

int32_t DavuvSession::verify() {
    atat::SessionLock lock(*this);
    stateMachine_.verify();
    return 0;
}

int32_t DavuvSession::invalidate() {
    atat::SessionLock lock(*this);
    stateMachine_.invalidate();
    return 0;
}

int32_t DavuvSession::commit() {
    atat::SessionLock lock(*this);
    // A device that reports status bit 3, 4 or 5, or 8 needs its settings written again. The
    // session is taken back to uncommitted first, so that the commit below has work to do.
    if (isRecommitRequired() || isSecondaryRecommitRequired()) {
        stateDelegate_.forceRecommit();
        stateMachine_.uncommit();
    }
    stateMachine_.commit();
    vuerr::Status local;
    // Conditions are asked for as errors here. A channel overload is left out in that mode, so it
    // does not fail a commit.
    const int32_t code = checkHardwareStatus(local, true);
    // Released before the raise below, which leaves by exception; only the code is needed from
    // here on.
    local.release();
    // Only negative codes are errors. A code missing from the table is still raised, under the
    // plain name "error".
    if (code < 0) {
        const vucodes::StatusCode* condition = vucodes::findStatusCode(code);
        sessionErrors::raise(code, __LINE__, condition != nullptr ? condition->constant : "error");
    }
    return 0;
}

int32_t DavuvSession::uncommit() {
    atat::SessionLock lock(*this);
    stateMachine_.uncommit();
    stateDelegate_.end();
    return 0;
}

int32_t DavuvSession::initiate() {
    atat::SessionLock lock(*this);
    stateMachine_.initiate();
    // Skipped when initiating throws, so times are coordinated only for an acquisition that was
    // started.
    timeCoordinator_.coordinate();
    return 0;
}

int32_t DavuvSession::abort() {
    atat::SessionLock lock(*this);
    stateMachine_.abort();
    return 0;
}

void DavuvSession::getState(int32_t& state) {
    atat::SessionLock lock(*this);
    state = stateMachine_.getState();
}

bool DavuvSession::isHardwareConfigured() {
    atat::SessionLock lock(*this);
    return hardware_->isHardwareConfigured();
}

void DavuvSession::sendSoftwareTriggerEdge(uint32_t kind) {
    atat::SessionLock lock(*this);
    // Kinds 0 to 3 are accepted. The parameter is unsigned, so a negative number passed by a
    // caller arrives as a large one and is refused too.
    if (kind > 3) {
        sessionErrors::raise(kErrorInvalidValue, __LINE__, kErrorInvalidValueConstant);
    }
    hardware_->sendSoftwareTrigger(static_cast<int32_t>(kind));
}

// Needs a session that is at least running. Enabling sends each channel its own cable sense mode,
// while disabling sends 0 to all of them.
void DavuvSession::setCableSenseSignalEnable(bool enable) {
    atat::SessionLock lock(*this);
    if (stateMachine_.getState() < amiss::kStateRunning) {
        sessionErrors::raise(vucodes::kNotInitiated, __LINE__);
    }
    const uint32_t channels = hardware_->getNumberOfChannels();
    // The zeros stay in place when disabling, so one loop below serves both cases.
    std::vector<int32_t> modes(channels, 0);
    if (enable) {
        bool anyMode = false;
        for (uint32_t i = 0; i < channels; ++i) {
            modes[i] = readAttribute<int>(kCableSenseMode, std::to_string(i).c_str());
            anyMode |= modes[i] != 0;
        }
        // One channel with a mode is enough: modes 1 and 0 are sent as they are, while 0 and 0
        // raise an invalid value error naming the attribute and the value 0.
        if (!anyMode) {
            raiseInvalidValue(sessionErrors::kSource, __LINE__, [](vuerr::ElaborationList& list) {
                list.addEnumUsage("kUsageTypeInvalidValue", kCableSenseMode, 0);
            });
        }
    }
    // Cable sensing is an optional interface of the hardware; a device without it fails at the
    // first channel, before anything is sent.
    auto* cableSense = dynamic_cast<CableSenseInterface*>(hardware_.get());
    for (uint32_t k = 0; k < channels; ++k) {
        if (cableSense == nullptr) {
            sessionErrors::raise(vucodes::kNotSupported, __LINE__);
        }
        cableSense->setCableSenseMode(k, static_cast<uint16_t>(modes[k]));
    }
}

// Hands out two 64-bit words as 32-bit halves, each with its bit pattern kept. A fraction of
// 0x180000000 gives a high half of 1 and a low half of 0x80000000, which reads as -2147483648 in
// the signed output. Null outputs are skipped.
int32_t DavuvSession::getStartTimestampInformation(int32_t* fractionLow, int32_t* fractionHigh,
                                                   int32_t* secondsLow, int32_t* secondsHigh,
                                                   double* deviceTime) {
    atat::SessionLock lock(*this);
    const TimeCoordinator::TimePair pair = timeCoordinator_.read();
    const auto fraction = static_cast<uint64_t>(pair.systemTime.fraction);
    const auto seconds = static_cast<uint64_t>(pair.systemTime.seconds);
    const auto put = [](int32_t* out, uint64_t word) {
        if (out != nullptr) *out = static_cast<int32_t>(static_cast<uint32_t>(word));
    };
    put(fractionLow, fraction);
    put(fractionHigh, fraction >> 32);
    put(secondsLow, seconds);
    put(secondsHigh, seconds >> 32);
    if (deviceTime != nullptr) *deviceTime = pair.deviceTime;
    return 0;
}

void DavuvSession::readTdcMeasurement(double* seconds) {
    atat::SessionLock lock(*this);
    *seconds = hardware_->readTdcMeasurement(1000);
}

void DavuvSession::measureTdcAfterSettling() {
    atat::SessionLock lock(*this);
    hardware_->measureTdcAfterSettling();
}

void DavuvSession::setTdcParameter() {
    atat::SessionLock lock(*this);
    hardware_->setTdcParameter();
}

void DavuvSession::sendSyncPulse() {
    atat::SessionLock lock(*this);
    hardware_->sendSyncPulse();
}

void DavuvSession::resetAttribute(int32_t& identifier, const std::string& channelName) {
    atat::SessionLock lock(*this);
    // An empty channel name addresses the session-wide attribute.
    registry_.find(identifier, channelName.c_str()).reset();
}

// Settles a pending comparison before answering: when the delegate awaits one, the settings are
// verified and the outcome is passed to it, so that the answer reflects the settings as they stand
// now. With nothing pending, the delegate's answer is returned at once. Takes no lock itself.
bool DavuvSession::acquisitionHeld() {
    if (stateDelegate_.awaitsComparison()) {
        bool verified = true;
        try {
            stateMachine_.verify();
        } catch (const std::exception&) {
            // Settings that fail to verify are not those of the acquisition.
            verified = false;
        }
        stateDelegate_.compare(verified);
    }
    return stateDelegate_.holdsAcquisition();
}

long DavuvSession::getAcquisitionHeld() {
    // Read before acquisitionHeld(), because the comparison that may run there goes through the
    // delegate, which holds this flag's address.
    const long ended = fetchCacheInvalid_.getCoerced() ? kSamplesKeptEnded : 0;
    return ended | (acquisitionHeld() ? kHeld : 0);
}

AcquisitionStatus DavuvSession::getAcquisitionStatus() {
    // Comes before the state is looked at, so device conditions reach the caller's status even
    // when no acquisition runs.
    checkHardwareStatusForQuery();
    if (stateMachine_.getState() == amiss::kStateRunning) {
        return hardware_->getAcquisitionStatus() ? AcquisitionStatus::Complete
                                                 : AcquisitionStatus::InProgress;
    }
    return AcquisitionStatus::Complete;
}

double DavuvSession::getPointsDone(std::optional<uint32_t> channel) {
    // Left empty, so no particular record is asked for; an empty channel likewise means the whole
    // session. The count is exact as a double up to 2^53.
    std::optional<uint64_t> record;
    return static_cast<double>(getPointsAvailable(record, nullptr, channel));
}

uint64_t DavuvSession::getRecordsDone() {
    // Without a held acquisition the device is not asked, as its count would belong to other
    // settings.
    if (!acquisitionHeld()) return 0;
    const uint64_t count = hardware_->getRecordStatus();
    checkHardwareStatusForQuery();
    return count;
}

bool DavuvSession::isAutoTriggered() {
    return acquisitionHeld() && hardware_->readTriggerStatus();
}

int32_t DavuvSession::checkHardwareStatus(vuerr::Status& status, bool asErrors) {
    // An error already in the status wins, and the device is not queried.
    if (status.isError()) return status.code;
    return reportHardwareStatus(status, asErrors, queryHardwareStatus(*hardware_));
}

// Turns the device's flags into status codes and returns the code the status ends with. Overload
// is reported only in warning mode; the other conditions are offered one after another, as a
// warning or an error according to asErrors.
int32_t DavuvSession::reportHardwareStatus(vuerr::Status& status, bool asErrors,
                                           const HardwareStatusFlags& flags) {
    if (flags.overloadedChannels != 0 && !asErrors) {
        setStatusCondition(
            status, vucodes::kWarningOverload, __LINE__,
            [&](vuxlator::json1::OrderedDataWriter& writer) {
                writer.addObject(nullptr)
                    .addStringMember("type", "usage")
                    .addStringMember("usage", "kUsageTypeChannelName")
                    .addArray("value");
                // One bit stands for one channel, for channels 0 to 7: a mask of 0x05 lists 0 and
                // 2.
                for (int32_t i = 0; i < 8; ++i) {
                    if (flags.overloadedChannels & (1u << i)) {
                        writer.addIntMember(nullptr, i);
                    }
                }
                writer.closeArray().addStringMember("value_type", "uint32_t").closeObject();
            });
    }
    // A healthy device, the usual answer: no condition to look up.
    if (!flags.anyCondition()) return status.code;
    using namespace vucodes;
    // Rows that name the same code twice are errors in both modes, so a query can yield an error
    // even when it asks for warnings.
    const struct {
        bool condition;
        const StatusCode& warning;
        const StatusCode& error;
    } conditions[] = {
        {flags.statusBit4or5, kErrorStatusBit4or5, kErrorStatusBit4or5},
        {flags.statusBit3, kWarningStatusBit3, kErrorStatusBit3},
        {flags.clockingFault, kWarningClockingFault, kErrorClockingFault},
        {flags.statusBit8, kErrorStatusBit8, kErrorStatusBit8},
        {flags.statusBit2, kWarningStatusBit2, kErrorStatusBit2},
    };
    for (const auto& c : conditions) {
        if (!c.condition) continue;
        setStatusCondition(status, asErrors ? c.error : c.warning, __LINE__, noEntries);
    }
    return status.code;
}

bool DavuvSession::isRecommitRequired() {
    const HardwareStatusFlags flags = queryHardwareStatus(*hardware_);
    return flags.statusBit4or5 || flags.statusBit3;
}

// Queries the device afresh; commit() gets here only when the first check found nothing.
bool DavuvSession::isSecondaryRecommitRequired() {
    return queryHardwareStatus(*hardware_).statusBit8;
}

void DavuvSession::releaseAllRoutes() {
    atat::SessionLock lock(*this);
    std::vector<std::string> names;
    // Declared after names, which its constructor receives, so it is destroyed before them; the
    // cursors in the loop need its handle open.
    std::optional<rocout::RouteListHandle> list;  // closed last
    if (routingSession_) {
        list.emplace(*routingSession_, routingDeviceName_, names);
        const RouteReleaser releaser(routingSession_, routingDeviceName_);
        for (size_t position = 0; position < names.size(); ++position) {
            const rocout::RouteListCursor entry(*routingSession_, list->handle(), position);
            releaser.release(entry.getName());
        }
    }
    // Told even when there is no routing session, in which case nothing was released above.
    hardware_->routesReleased(true);
}

// The thread's record of a call is taken from those it keeps (made on its
// first call), so later calls allocate nothing; a text buffer it still holds
// is reused.
DavuvSession::CallStatus& DavuvSession::resetCallStatus() {
    ThreadCallStatuses& statuses = threadCallStatuses();
    // Three tries in order: this session's record, if an earlier call was not taken; then an idle
    // one; then a new one. A call on a second session made inside a call on the first therefore
    // gets its own record, and both are reused later.
    CallStatus* record = statuses.find(this);
    if (record == nullptr) record = statuses.find(nullptr);
    if (record == nullptr) record = &statuses.records.emplace_back();
    record->session = this;
    record->status.code = 0;
    // Without a buffer there is no text to clear, and none is made.
    if (record->status.json != nullptr) record->status.resetJson("{}");
    record->active = true;
    return *record;
}

int32_t DavuvSession::takeCallStatus(vuStatus* callerStatus) {
    CallStatus* record = threadCallStatuses().find(this);
    return record != nullptr ? takeCallStatus(*record, callerStatus) : 0;
}

// Closes the call and returns its code. The active flag makes a second take return 0, and clearing
// the session makes the record free for any session's next call on this thread.
int32_t DavuvSession::takeCallStatus(CallStatus& record, vuStatus* callerStatus) {
    if (!record.active) return 0;
    record.active = false;
    record.session = nullptr;
    vuerr::Status& status = record.status;
    const int32_t code = status.code;
    // Warnings are merged as well as errors. With no caller status the code is still returned, but
    // its text is dropped. The merge must come before the code is zeroed.
    if (code != 0 && callerStatus != nullptr) vuerr::Status::from(*callerStatus).mergeFrom(status);
    status.code = 0;
    return code;
}

// Consumes local: it is released whether or not it was merged. Outside an active call on this
// thread, its condition has nowhere to go and is dropped.
void DavuvSession::mergeIntoCallStatus(vuerr::Status& local) {
    if (local.code != 0) {
        CallStatus* record = threadCallStatuses().find(this);
        if (record != nullptr && record->active) record->status.mergeFrom(local);
    }
    local.release();
}

void DavuvSession::checkHardwareStatusForQuery() {
    const HardwareStatusFlags flags = queryHardwareStatus(*hardware_);
    // A healthy device, the usual answer: no status to make and merge.
    if (flags.overloadedChannels == 0 && !flags.anyCondition()) return;
    vuerr::Status local;
    // Asked for as warnings, so an overloaded channel is reported here although commit() ignores
    // it.
    reportHardwareStatus(local, false, flags);
    mergeIntoCallStatus(local);
}

template <typename T>
T DavuvSession::readAttribute(int32_t identifier, const char* channelName) {
    return registry_.getPublicAPIAttribute<T>(identifier, channelName).getValue();
}

// The template's body is in this file, so other files can use it only for the types instantiated
// here.
template int DavuvSession::readAttribute<int>(int32_t, const char*);
template unsigned int DavuvSession::readAttribute<unsigned int>(int32_t, const char*);
template bool DavuvSession::readAttribute<bool>(int32_t, const char*);
template double DavuvSession::readAttribute<double>(int32_t, const char*);

}  // namespace vusdo
