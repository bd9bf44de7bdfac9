// The device-level session of the scope: it owns, between open and close, the
// attribute registry, the state machine with its state delegate, the access
// policies, the device attribute set, the computed read-only attributes, the
// per-call status and the synchronisation client, and runs every session
// operation under the session mutex. The device session derives from it and
// adds the expert, which it hands to the state delegate.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/FunctorGetter.h"
#include "atat/attributes/ReadOnlyFunctorAttribute.h"
#include "atat/session/Session.h"
#include "support/status/Status.h"
#include "vuapal/ForkSteps.h"
#include "vusdo/fetch/FetchContext.h"
#include "vusdo/fetch/FetchStaging.h"
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"
#include "vusdo/fetch/ReadPointerCache.h"
#include "vusdo/fetch/WaveformInfo.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/lockStep/AliasedAttributeMap.h"
#include "vusdo/session/AcquisitionSettings.h"
#include "vusdo/session/DeviceAttributeSet.h"
#include "vusdo/session/DeviceDefaults.h"
#include "vusdo/session/HardwareInfoAttributes.h"
#include "vusdo/session/HardwareIsDone.h"
#include "vusdo/session/HardwareStatusFlags.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/RecordTriggerTime.h"
#include "vusdo/session/SessionAccessPolicies.h"
#include "vusdo/session/StateDelegate.h"
#include "vusdo/session/SyncSessionClient.h"
#include "vusdo/utility/TimeCoordinator.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

// True for the references that count from the record's trigger (477, 483).
bool isTriggerRelativeFetch(int32_t relativeTo) noexcept;

class DavuvSession : public atat::Session {
  public:
    // The attribute identifiers the session itself builds.
    static constexpr int32_t kRecordsDone = 1150083;
    static constexpr int32_t kPointsDone = 1150082;
    static constexpr int32_t kFetchBacklog = 1150084;
    static constexpr int32_t kAcquisitionStatus = 1150504;
    static constexpr int32_t kAutoTriggered = 1150278;
    static constexpr int32_t kFetchCacheInvalid = 1100148;
    // The samples the next fetch delivers of its first record (read-only
    // int64): see getFetchWindowSize.
    static constexpr int32_t kFetchWindowSize = 1150516;
    // While true, the session's fetches leave every read pointer as it is
    // (bool, no channel, false at the open): the driver sets it around the
    // fetch of a measurement, which reads no sample relative to them.
    static constexpr int32_t kFetchKeepsReadPointers = 1150517;
    // Whether the session holds its acquisition (read-only int64, no
    // channel): kHeld while it does (acquisitionHeld), plus
    // kSamplesKeptEnded while the fetch-cache-invalid flag is true (the
    // acquisition the samples a fetch kept came from has ended). The driver
    // asks it before it answers from samples it kept. A read ends nothing.
    static constexpr int32_t kAcquisitionHeld = 1150518;
    static constexpr int32_t kHeld = 1;
    static constexpr int32_t kSamplesKeptEnded = 2;

    DavuvSession(std::shared_ptr<HardwareInterface> hardware,
                 std::shared_ptr<rocout::RoCoSessionInterface> routingSession,
                 const DeviceDefaults& defaults, const char* resourceName,
                 const char* routingDeviceName, uint32_t syncSessionIdentifier);
    ~DavuvSession() override;

    const char* getResourceName() const override { return resourceName_.c_str(); }
    // The device's name in the route-control system.
    const std::string& routingDeviceName() const noexcept { return routingDeviceName_; }
    // Run by a close before it waits for the session's other users; nothing
    // to do for this device.
    virtual void beforeClose() {}
    // Unregisters from the synchronisation library, once. A close runs it
    // before any part of the session is destroyed (a derived session's parts
    // go before this class's destructor runs); the client takes the session's
    // lock for it, so a synchronisation run in progress ends first, and a
    // later one finds the session gone.
    void leaveSynchronization() noexcept;
    virtual void noOperation() {}
    virtual int32_t verify();
    virtual int32_t invalidate();
    // Forces a recommit first when the hardware lost its configuration; after
    // the commit, a hardware status error fails the call with state 4 kept.
    virtual int32_t commit();
    // Also discards the acquisition started last.
    virtual int32_t uncommit();
    // Initiates, then relates the device time to the system time.
    virtual int32_t initiate();
    virtual int32_t abort();
    virtual void getState(int32_t& state);
    virtual bool isHardwareConfigured();
    // Reads the records of the resolved fetch parameters into the caller's
    // tables (one entry per record and enabled channel); timeout in seconds:
    // -1 without limit, exactly 0 an immediate fetch of what is there.
    virtual int32_t fetch(void* const* buffers, WaveformInfo* const* infos, double timeout);
    virtual void sendSoftwareTriggerEdge(uint32_t kind);
    virtual void setCableSenseSignalEnable(bool enable);
    // The system and device time pair of the last initiate: the system time's
    // fraction word and seconds word, each split into low and high halves,
    // and the device time in seconds. Before any initiate 0xBFFA9178.
    virtual int32_t getStartTimestampInformation(int32_t* fractionLow, int32_t* fractionHigh,
                                                 int32_t* secondsLow, int32_t* secondsHigh,
                                                 double* deviceTime);
    virtual void readTdcMeasurement(double* seconds);
    virtual void measureTdcAfterSettling();
    virtual void setTdcParameter();
    virtual void sendSyncPulse();
    // The trigger time of a record of this (master) session; seconds is the
    // time the hardware may take.
    virtual bool getRecordTriggerTime(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                                      double seconds);
    virtual void resetAttribute(int32_t& identifier, const std::string& channelName);

    // The operations below take no lock: they run inside locked operations
    // or attribute reads that already hold the session mutex.
    // Whether the session holds its acquisition: one was initiated, no call
    // that ends it came since (StateDelegate), and every setting its samples
    // depend on holds, verified, its value in force at the initiate. It
    // changes nothing (settings that fail to verify answer false); the
    // answer is kept until the next write, so asking again costs a flag read.
    bool acquisitionHeld();
    virtual AcquisitionStatus getAcquisitionStatus();
    // The samples of record (none given: the fetch's first record, which is
    // then stored) that a fetch with the fetch attributes would still
    // deliver from its position to the record's last sample of channel (none
    // given: the lowest fetch-selected channel, 0 samples when none is):
    // relative to the read pointer those not yet read, 0 once the last has
    // been; started tells whether the record has started. A channel named
    // that is not enabled in the initiated acquisition is refused as its
    // fetch is (0xBFFA2004).
    virtual uint64_t getPointsAvailable(std::optional<uint64_t>& record, bool* started,
                                        std::optional<uint32_t> channel = std::nullopt);
    virtual uint64_t computePointsAvailable(std::optional<uint64_t>& record, bool* started,
                                            std::optional<uint32_t> channel = std::nullopt);
    // getPointsAvailable of the fetch's first record (where a fetch takes
    // several records, the first of them), as a double.
    virtual double getPointsDone(std::optional<uint32_t> channel = std::nullopt);
    // The samples a fetch with the fetch attributes as they are delivers of
    // its first record for the lowest fetch-selected channel, once that
    // record is written to its end: the count of the window that fetch
    // computes (its one rule, the device's), refused with the codes that
    // fetch gives (0xBFFA402A no acquisition initiated, 0xBFFA2004 a channel
    // not enabled, 0xBFFA810F a start before the record, 0xBFFA810E one more
    // than one past it, a fetch attribute out of range, ...). Reads no sample
    // and moves no read pointer; 0 with no channel selected.
    virtual long getFetchWindowSize();
    virtual uint64_t getRecordsDone();
    virtual bool isAutoTriggered();
    // Sets the hardware's status conditions into status (unless it already
    // holds an error) and returns its code.
    virtual int32_t checkHardwareStatus(vuerr::Status& status, bool asErrors);
    virtual bool isRecommitRequired();
    virtual bool isSecondaryRecommitRequired();

    // Releases every route of the device on the routing session (a route that
    // cannot be released is skipped), then tells the hardware.
    void releaseAllRoutes();

    // Per-call status of the calling thread: cleared and opened on entry of
    // an exported call; on exit merged into the caller's status (when it
    // holds a code and the caller gave a status) and closed, returning its
    // code. Outside a call, merges into it are dropped. The reset returns the
    // calling thread's record, which the take of the same call may be given
    // rather than looking it up again.
    struct CallStatus;
    CallStatus& resetCallStatus();
    int32_t takeCallStatus(vuStatus* callerStatus);
    int32_t takeCallStatus(CallStatus& record, vuStatus* callerStatus);

    // One thread's per-call status on this session; open between reset and
    // take. The thread keeps it (and its text buffer) for its next call.
    struct CallStatus {
        vuerr::Status status;
        bool active = false;
        const DavuvSession* session = nullptr;  // the call's, between reset and take
    };

    // Record timing (under the session mutex of the calling operation).
    double lookupRecordTriggerTime(uint32_t record, int32_t timeoutMs, bool& found);
    bool computeRecordTriggerTime(uint32_t record, uint64_t& numerator, uint64_t& denominator,
                                  int32_t timeoutMs);
    double triggerTimeToSeconds(uint64_t numerator, uint64_t denominator);
    void computeRecordTimeOffset(FetchContext& context, int32_t timeoutMs);
    // Refuses (kFetchChannelNotEnabled, naming the lowest) a channel of
    // channels that is not enabled in the acquisition held, with no channel
    // enabled too. Asked only while one is held (acquisitionHeld): its
    // enables kept at the initiate are then those in force.
    void requireEnabledFetchChannels(const ChannelSet& channels);

    atat::AttributeRegistry& registry() noexcept { return registry_; }
    StateDelegate& stateDelegate() noexcept { return stateDelegate_; }
    amiss::SmartSessionStateTransition& stateMachine() noexcept { return stateMachine_; }
    DeviceAttributeSet& attributes() noexcept { return attributeSet_; }
    HardwareInterface& hardware() noexcept { return *hardware_; }
    ReadPointerCache& readPointerCache() noexcept { return readPointerCache_; }
    const RecordTriggerTimeTable& triggerTimes() const noexcept { return triggerTimes_; }
    HardwareIsDone& hardwareIsDone() noexcept { return hardwareIsDone_; }
    atat::Attribute<bool>& fetchCacheInvalid() noexcept { return fetchCacheInvalid_; }
    TimeCoordinator& timeCoordinator() noexcept { return timeCoordinator_; }
    const AliasedAttributeMap& aliases() const noexcept { return aliases_; }
    uint32_t syncSessionIdentifier() const noexcept { return syncSessionIdentifier_; }
    bool isRegisteredForSync() const noexcept { return registered_; }

  private:
    void registerSyncSession();
    // The tables a fetch's contexts refer to: one sample buffer and one
    // information per fetch-selected channel and record.
    struct FetchTables {
        void* const* buffers;
        WaveformInfo* const* infos;
    };
    // The one preparation of a fetch's contexts, which the fetch and its
    // window size both make: refuses a session with no acquisition initiated,
    // resolves the fetch parameters into fetchParameters_, refuses a
    // fetch-selected channel that is not enabled, then makes the contexts over
    // the tables that tables(entries) gives (it may refuse them first).
    // Defined beside its two callers, in DavuvSessionFetch.cpp.
    // entries receives the number of entries once the parameters are resolved.
    template <typename Tables>
    std::vector<FetchContext>& prepareFetchContexts(Tables&& tables, uint64_t& entries);
    // Decides every context's refusals that need no trigger (the device's
    // checkFetchWindow) in record order before any wait, then the others
    // that come before its transfer (the device's settleFetch, which keeps
    // the window it found in the context), the last record first, then
    // fetches every context, the last record first: straight into the
    // caller's arrays, except a context whose transfer can still fail and
    // those transferred before it, which go into the staging; then delivers
    // the staged samples and commits the read pointers. A fetch that fails
    // on any context writes no sample into the caller's arrays.
    void fetchContexts(std::vector<FetchContext>& contexts, double timeout);
    // Merges a non-zero local status into the calling thread's per-call status.
    void mergeIntoCallStatus(vuerr::Status& local);
    // The hardware status check of a query: warnings reach the per-call status.
    void checkHardwareStatusForQuery();
    // checkHardwareStatus of the flags already asked.
    int32_t reportHardwareStatus(vuerr::Status& status, bool asErrors,
                                 const HardwareStatusFlags& flags);
    // What a read of kAcquisitionHeld gives.
    long getAcquisitionHeld();
    template <typename T>
    T readAttribute(int32_t identifier, const char* channelName = "");

    std::string resourceName_;
    std::string routingDeviceName_;
    uint32_t syncSessionIdentifier_;
    atat::AttributeRegistry registry_;
    std::shared_ptr<HardwareInterface> hardware_;
    std::shared_ptr<rocout::RoCoSessionInterface> routingSession_;
    HardwareIsDone hardwareIsDone_;
    ReadPointerCache readPointerCache_;
    // Kept across fetches so that a repeated fetch reuses their storage.
    FetchParameters fetchParameters_;
    PowerOfTwoFetchStrategy fetchStrategy_;
    FetchStaging fetchStaging_;
    RecordTriggerTimeTable triggerTimes_;
    StateDelegate stateDelegate_;
    amiss::SmartSessionStateTransition stateMachine_;
    SessionAccessPolicies policies_;
    MappedSetterPolicies mappedPolicies_;
    DeviceAttributeSet attributeSet_;
    AcquisitionSettings acquisitionSettings_;
    HardwareInfoAttributes hardwareInfo_;
    atat::ReadOnlyFunctorAttribute<long> recordsDone_;
    atat::ReadOnlyFunctorAttribute<double> pointsDone_;
    atat::ReadOnlyFunctorAttribute<double> fetchBacklog_;
    // The two under each channel's name: the points of that channel.
    std::vector<std::unique_ptr<atat::ReadOnlyFunctorAttribute<double>>> channelPointsDone_;
    atat::ReadOnlyFunctorAttribute<AcquisitionStatus> acquisitionStatus_;
    atat::ReadOnlyFunctorAttribute<bool> autoTriggered_;
    atat::ReadOnlyFunctorAttribute<long> fetchWindowSize_;
    atat::Attribute<bool> fetchCacheInvalid_;
    atat::AttributeRegistration fetchCacheInvalidRegistration_;
    atat::ReadOnlyFunctorAttribute<long> acquisitionHeldAttribute_;
    atat::Attribute<bool> fetchKeepsReadPointers_;
    atat::AttributeRegistration fetchKeepsReadPointersRegistration_;
    TimeCoordinator timeCoordinator_;
    AliasedAttributeMap aliases_;
    std::unique_ptr<SyncSessionClientInterface> syncClient_;
    bool registered_ = false;
};

// The steps across a fork of the list of every thread's call statuses, the
// library's innermost lock: a thread takes it on its first call, whatever
// locks it holds then.
nVUAPAL000::tForkSteps threadCallStatusesForkSteps() noexcept;

}  // namespace vusdo
