/*
 * Brings up the board behind a session over a FIFO register bus, then turns hardware operations
 * into calls on five parts built on top of it: settings computation, commit, acquisition engine,
 * synchronisation and scope FPGA. Setting changes typically take computed values from the verify
 * part and hand them to the commit part, while triggers and filters go to the scope part.
 * Construction and reinitialize both run initialize, whose order matters because later parts
 * receive references to earlier ones. An operation whose part is not built fails in the accessor
 * with -52006. Clock, status and lockstep events raise the resync flags, which
 * resetLockstepGenerator clears together.
 */
#include "vu3710API/hardware/UmbraHardware.h"

#include <cstdio>

#include "VuFpga.h"
#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/DeviceStatus.h"
#include "support/status/Exception.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/Conversion.h"
#include "vu3710API/hardware/DeviceResetGuard.h"
#include "vu3710API/hardware/UmbraBoardDriver.h"
#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"
#include "vuapal/TimeoutTimer.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"
#include "vusdo/builders/CheckedConversion.h"
#include "vusdo/builders/ElaborationList.h"

namespace vu3710API {

namespace {

constexpr const char* kSource = "hardware/UmbraHardware";
// Type id under which initialize looks for the board context below the root, at instance 0.
constexpr uint16_t kBoardType = 2000;
// Limit handed to settleThenReadIoc, both before an acquisition starts and before the TDC is
// started.
constexpr int32_t kSettleTimeLimitMs = 5000;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;
// How long abortAcquisition polls for the engine to finish before it returns anyway.
constexpr int32_t kAbortWaitMs = 1000;
// Added once to the overload reset wait when an overloaded channel has committed impedance code 1.
constexpr int32_t kOverloadExtraWaitMs = 500;
constexpr uint32_t kProbeCompensationCount = 20000;

bool sameSetting(double a, double b) noexcept {
    return atat::DefaultComparison<double>::equals(a, b);
}

// n must stay below 32: shifting a 32-bit word by its full width or more is undefined.
bool bit(uint32_t word, unsigned n) noexcept {
    return ((word >> n) & 1u) != 0;
}

// Names of the parts whose absence a -52006 reports.
constexpr const char* kBoardPart = "board subsystem";
constexpr const char* kVerifyPart = "high-level verify";
constexpr const char* kCommitPart = "high-level commit";
constexpr const char* kEnginePart = "acquisition engine";
constexpr const char* kSyncPart = "synchronization blocks";
constexpr const char* kScopePart = "scope FPGA subsystems";

// -52006 raised at line, naming the missing part.
[[noreturn]] void raiseAbsent(const char* part, uint32_t line) {
    // The accessors and build steps pass their own __LINE__, so for an absent part the reported
    // line is that of the accessor, not of the operation that called it.
    vuerr::throwError(vuerr::kResourceNotFound,
                      vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                                          "nVUAPALS100_tStatus_kResourceNotFound"},
                      [part](vuerr::StatusContextWriter& writer) {
                          vuerr::ElaborationList(writer).addUsageString("kUsageTypeResourceName",
                                                                        part);
                      });
}

// The reference returned stays good only until releaseParts runs, so it must not be kept across a
// reinitialize.
template <typename T>
T& present(const std::unique_ptr<T>& part, const char* name, uint32_t line) {
    if (!part) raiseAbsent(name, line);
    return *part;
}

// The factory of a part; a part this build has no factory for is absent.
template <typename Factory>
const Factory& factoryOf(const Factory& factory, const char* name, uint32_t line) {
    if (!factory) raiseAbsent(name, line);
    return factory;
}

// Raises negative codes unchanged; zero and positive codes let the caller go on.
void checkLibrary(int32_t code, uint32_t line) {
    if (code < 0) {
        vuerr::throwError(code,
                          vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                                              "error______code"},
                          [](vuxlator::json1::OrderedDataWriter&) {});
    }
}

// A sleep of ms milliseconds; the clock's sleep resumes after interruptions.
void sleepMilliseconds(int32_t ms) noexcept {
    // The product is formed in 64 bits, since anything above 2147 ms would overflow 32 bits when
    // counted in nanoseconds. Zero and negative waits return at once.
    if (ms > 0) nVUAPAL000::sleepNanoseconds(int64_t{ms} * kNanosecondsPerMillisecond);
}

// Trigger source kind of a trigger type: 2 digital, 1 software, 0 otherwise.
uint8_t sourceKindOf(vusdo::TriggerType type) noexcept {
    if (type == vusdo::TriggerType::Digital) return 2;
    if (type == vusdo::TriggerType::Software) return 1;
    return 0;
}

// Analog trigger kind of a trigger type.
uint8_t analogKindOf(int32_t type) noexcept {
    switch (type) {
        case 1:     // edge
        case 1001:  // hysteresis
            return 1;
        case 1003:  // window
            return 2;
        case 1004:  // software
            return 3;
        case 1002:  // digital
            return 4;
        default:
            // Types outside the list, such as 6, give 0, and configureAnalogTrigger still carries
            // out its writes with that kind.
            return 0;
    }
}

// The high-level commit's reference code of a reference clock terminal.
int32_t referenceCodeOf(int32_t source) noexcept {
    // The codes do not follow the order of the terminals: 3 gives 2 and 4 gives 1. Unlisted
    // terminals give 0, the same code initialize uses for its default clock settings.
    switch (source) {
        case 3:
            return 2;
        case 4:
            return 1;
        case 7:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

bool hasTimestamps(const vuDavuvFPGA::RecordTimestamps& t, uint32_t needed) noexcept {
    // A flag that was not asked for can never count as missing, so needed 0 gives true. With
    // needed 3 (start and reference) and only the start trigger present, the reference check fails
    // and the result is false.
    const auto missing = [needed](uint32_t flag, bool has) { return (needed & flag) && !has; };
    return !missing(kNeedStart, t.hasStartTrigger) &&
           !missing(kNeedReference, t.hasReferenceTrigger) &&
           !missing(kNeedSubSampleOffset, t.hasSubSampleReferenceOffset) &&
           !missing(kNeedSynchronizedReference, t.hasSynchronizedReferenceTrigger);
}

UmbraHardware::UmbraHardware(std::shared_ptr<AutoFPGASessionHandler> session,
                             std::string devicePath, CalibrationData calibration,
                             DeviceCapabilities capabilities,
                             std::shared_ptr<rocout::RoCoSessionInterface> routeControl,
                             std::string routeDeviceName, UmbraHardwareParts parts)
    : session_(std::move(session)),
      devicePath_(std::move(devicePath)),
      calibration_(std::move(calibration)),
      capabilities_(std::move(capabilities)),
      routeControl_(std::move(routeControl)),
      routeDeviceName_(std::move(routeDeviceName)),
      parts_(std::move(parts)) {
    // Runs once the moved-in members are in place, because it reads the session, capabilities,
    // calibration and factories. If it throws, the destructor body does not run, but the members
    // are still destroyed in reverse order of declaration, so dependents go before the bus.
    initialize();
}

// Defined here because the header only forward-declares the bus and subsystem map classes, and a
// unique_ptr needs the complete type to destroy its object.
UmbraHardware::~UmbraHardware() = default;

HighLevelVerify& UmbraHardware::verify() {
    return present(verify_, kVerifyPart, __LINE__);
}
HighLevelCommit& UmbraHardware::commit() {
    return present(commit_, kCommitPart, __LINE__);
}
AcquisitionEngine& UmbraHardware::engine() {
    return present(engine_, kEnginePart, __LINE__);
}
SynchronizationBlocks& UmbraHardware::sync() {
    return present(sync_, kSyncPart, __LINE__);
}
ScopeFpgaSubsystems& UmbraHardware::scope() {
    return present(scope_, kScopePart, __LINE__);
}

void UmbraHardware::releaseParts() noexcept {
    // The synchronisation part was given references to the commit part, the bus and the board, and
    // the scope, engine and commit parts to the bus and the board, so they go before those.
    // Resetting an empty pointer does nothing, which lets reinitialize call this again after a
    // failed rebuild.
    scope_.reset();
    sync_.reset();
    engine_.reset();
    commit_.reset();
    verify_.reset();
    // board_ is a plain pointer obtained through the subsystem map and is not deleted here; it is
    // cleared before the map goes so that it never dangles.
    board_ = nullptr;
    subsystemMap_.reset();
    bus_.reset();
    registerBusResources_.reset();
}

void UmbraHardware::initialize() {
    using nVUAPALS100::tStatus;
    const uint32_t handle = session_->getHandle();
    vuisl::BitfileTarnShared bitfile(handle);
    // Stays false until the last statement, so a throw at any step below leaves
    // isHardwareConfigured answering false.
    initialized_ = false;

    registerBusResources_ = std::make_unique<RegisterBusFpgaResources>(handle, bitfile, 0);
    RegisterBusFpgaResources& resources = *registerBusResources_;
    tStatus status;
    bus_ = std::make_unique<vuifw::FIFORegBus>(
        resources.getControlRegister(), resources.getStatusRegister(),
        resources.getDataRegister(), resources.getInstructionFifo(), status, false);
    // The status is checked after each call that fills it, so a failed bus setup stops here,
    // before the subsystem map is read through that bus.
    tStatus::throwOnError(status);
    bus_->reset(status);
    tStatus::throwOnError(status);

    subsystemMap_ = std::make_unique<vuifw::SubsystemMap>(*bus_, status);
    tStatus::throwOnError(status);
    vuifw::Context* root = subsystemMap_->getContext(0, status);
    tStatus::throwOnError(status);
    // A null root and a board that is not found both end as a null board. A status error is thrown
    // first; otherwise the null is reported as the absent board subsystem.
    vuifw::Context* board = root ? root->findSubsystem(kBoardType, 0, status) : nullptr;
    tStatus::throwOnError(status);
    if (board == nullptr) raiseAbsent(kBoardPart, __LINE__);
    board_ = board;

    verify_ = factoryOf(parts_.makeVerify, kVerifyPart, __LINE__)(capabilities_, calibration_);
    // The commit part receives references to the bus and the board context, so both must outlive
    // it. The time-out is passed on unsigned: a value of -1 would arrive as 4294967295.
    commit_ = factoryOf(parts_.makeCommit, kCommitPart, __LINE__)(
        *bus_, *board_, devicePath_, static_cast<uint32_t>(capabilities_->getCommitTimeout()));

    int32_t referenceClockSource = 0;
    int32_t clockType = 0;
    bool committed = false;
    commit_->readClockCommitState(referenceClockSource, clockType, committed);
    // Default clocks are committed only when the board reports none committed, so a board whose
    // clocks are already set keeps them when it is opened. The flag is raised only if the defaults
    // were really written.
    if (!committed) {
        commit_->commitClockSettings(verify_->computeDefaultClockSettings(false, 0, false, 0.0, 0.0));
        resync_[kClockCommitted] = true;
    }

    engine_ = factoryOf(parts_.makeEngine, kEnginePart, __LINE__)(handle, *bus_, *board_, 0);
    // Has to follow the commit part, which is passed in by reference.
    sync_ = factoryOf(parts_.makeSync, kSyncPart, __LINE__)(*commit_, calibration_, capabilities_,
                                                            *bus_, *board_);
    scope_ = factoryOf(parts_.makeScope, kScopePart, __LINE__)(handle, *bus_, *board_);

    scope_->setProbeCompensationLowCount(kProbeCompensationCount);
    scope_->setProbeCompensationHighCount(kProbeCompensationCount);
    // The reset is raised and lowered again after both counts are written, so it ends with the new
    // low and high counts in place.
    scope_->setProbeCompensationReset(true);
    scope_->setProbeCompensationReset(false);

    commit_->configureCalDacSettling(capabilities_->getSettlingStartValue(),
                                     verify_->computeDefaultSettings());

    // An error raised from the status word leaves initialized_ false, even though the parts are
    // already built.
    verify_->checkDeviceStatus(
        hsaiKestrel::DeviceStatus::fromWord(commit_->readDeviceStatus()));

    if (!commit_->isDramReady()) {
        vucodes::raise(vucodes::kDramFailed, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter& writer) {
                           writer.addStringMember(nullptr,
                                                  "One or more DRAM Banks failed to initialize.");
                       });
    }

    const uint32_t channels = getNumberOfChannels();
    // Loads the filters once for each channel whatever their codes are. changeFilter reloads only
    // when a code changes, so without this a channel whose first requested code equals the one
    // already in the register would not be loaded by it.
    for (uint32_t channel = 0; channel < channels; ++channel) scope_->loadChannelFilters(channel);
    initialized_ = true;
}

void UmbraHardware::reinitialize() {
    // Cleared here as well as in initialize, because a failing download leaves this method before
    // initialize is reached.
    initialized_ = false;
    // The parts work through the bus into the FPGA that is about to be reloaded, so they must be
    // gone before the download starts.
    releaseParts();
    {
        // The inner block ends the guard's lifetime before initialize runs, so the rebuild does
        // not happen under the guard.
        DeviceResetGuard reset(routeControl_, routeDeviceName_);
        reset.tryInitiate();
        const uint32_t handle = session_->getHandle();
        checkLibrary(VuFpgaDll_Download(handle), __LINE__);
        checkLibrary(VuFpgaDll_Run(handle, 0), __LINE__);
        // Reached only when download and run both returned without an error code; otherwise the
        // exception leaves the block and the guard is destroyed without this call.
        reset.completeQuietly();
    }
    // Raised before the rebuild, so the change stays on record even when initialize fails.
    resync_[kLockstepChanged] = true;
    try {
        initialize();
    } catch (...) {
        // Half-built parts are not used: the object stays without them until
        // a later reinitialize succeeds.
        releaseParts();
        throw;
    }
}

bool UmbraHardware::isHardwareConfigured() {
    // This query has a side effect: a non-zero clocking status, or an object that is not
    // initialised, raises the clock status flag and so makes hasPendingChanges true.
    if (readClockingStatus(devicePath_) != 0) {
        resync_[kClockStatusLost] = true;
        return false;
    }
    if (!initialized_) resync_[kClockStatusLost] = true;
    return initialized_;
}

// --- synchronisation -------------------------------------------------------

double UmbraHardware::readTdcMeasurement(uint32_t timeout) {
    SynchronizationBlocks& blocks = sync();
    const double measurement = blocks.tdcFetchSeconds(static_cast<int32_t>(timeout));
    // Restarts the TDC so that the next call has a new measurement to fetch; the first start comes
    // from measureTdcAfterSettling. If the fetch throws, no restart happens.
    blocks.tdcStart();
    return measurement;
}

void UmbraHardware::configureLockstepGenerator(uint32_t positiveDutyCycle,
                                               uint32_t negativeDutyCycle) {
    SynchronizationBlocks& blocks = sync();
    // The generator is switched off and reset before its duty cycles change and is enabled last,
    // so it does not run on half-written settings. The flag is raised before the configuration, so
    // a failure there still counts as a change.
    blocks.lockstepSetEnabled(false);
    blocks.lockstepReset();
    resync_[kLockstepChanged] = true;
    blocks.lockstepConfigure(positiveDutyCycle, negativeDutyCycle);
    blocks.lockstepSetEnabled(true);
}

void UmbraHardware::resetLockstepGenerator(uint32_t value, int32_t timeoutMs) {
    sync().lockstepAdjustCoarse(static_cast<int32_t>(value), timeoutMs);
    // Clears the five flags only after the coarse adjustment returned; if it throws, the pending
    // changes remain visible to hasPendingChanges.
    resync_.fill(false);
}

void UmbraHardware::measureTdcAfterSettling() {
    // Settling comes first so that the measurement starts on a settled board. The TDC is then
    // reset and started, and readTdcMeasurement later collects the result.
    commit().settleThenReadIoc(kSettleTimeLimitMs);
    SynchronizationBlocks& blocks = sync();
    blocks.tdcReset();
    blocks.tdcStart();
}

// Takes no value: it just disables the TDC. A later readTdcMeasurement starts it again after its
// fetch.
void UmbraHardware::setTdcParameter() {
    sync().tdcDisable();
}

void UmbraHardware::sendSyncPulse() {
    sync().sendSyncPulse();
}

void UmbraHardware::configureTriggerSync(bool startTriggerIsLockstepped, bool isStartTriggerMaster,
                                         bool referenceTriggerIsLockstepped,
                                         bool isReferenceTriggerMaster) {
    // Both parts are looked up before the first write, so an absent one fails with nothing
    // changed. Index 0 is the start trigger and index 1 the reference trigger in both the
    // synchronisation blocks and the sync control bits.
    SynchronizationBlocks& blocks = sync();
    ScopeFpgaSubsystems& fpga = scope();
    blocks.triggerSyncSetEnabled(0, startTriggerIsLockstepped);
    blocks.triggerSyncSetPolarities(0, 1, 0);
    blocks.triggerSyncSetEnabled(1, referenceTriggerIsLockstepped);
    blocks.triggerSyncSetPolarities(1, 1, 0);
    fpga.setSyncControlBit(0, isStartTriggerMaster);
    fpga.setSyncControlBit(1, isReferenceTriggerMaster);
}

double UmbraHardware::adjustTimebase(bool flag, double seconds) {
    return sync().applyFineAdjustment(flag, seconds);
}

void UmbraHardware::adjustCoarseTimebase(uint32_t steps) {
    // The unsigned count is reinterpreted as signed, so 4294967295 is passed on as -1.
    sync().applyCoarseAdjustment(static_cast<int32_t>(steps));
}

double UmbraHardware::getTimebaseAdjustment() {
    HighLevelCommit& hl = commit();
    int32_t referenceClockSource = 0;
    int32_t clockType = 0;
    bool committed = false;
    hl.readClockCommitState(referenceClockSource, clockType, committed);
    // The phase value is read only when clock settings are committed with a reference source from
    // 1 to 3. Otherwise the result is 0.0, which a caller cannot tell from a phase that really is
    // zero.
    if (committed && referenceClockSource >= 1 && referenceClockSource <= 3) {
        return hl.readFpgaPhaseValue();
    }
    return 0.0;
}

void UmbraHardware::adjustReferenceTriggers(uint64_t record,
                                            const std::vector<int64_t>& adjustments,
                                            int32_t timeoutMs) {
    engine().adjustReferenceTriggers(record, adjustments, timeoutMs);
}

bool UmbraHardware::hasPendingChanges() {
    // True from construction on, since the flags start out set. Asking does not clear anything.
    for (const bool flag : resync_) {
        if (flag) return true;
    }
    return false;
}

// --- device ----------------------------------------------------------------

void UmbraHardware::configureChannel(int32_t, int32_t, int32_t, double, double, double) {
    // Raised for any arguments: coupling, impedance, range and offset reach this device through
    // setBandwidthLimit instead.
    vucodes::raise(vucodes::kNotSupported, kSource, __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

void UmbraHardware::notSupportedB() {
    vucodes::raise(vucodes::kNotSupported, kSource, __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

void UmbraHardware::getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) {
    // Appends, so entries already in the vector stay and a second call adds the six again.
    kinds.insert(kinds.end(), {6, 1, 1002, 1001, 1004, 1003});
}

template <typename Get, typename Set>
void UmbraHardware::changeFilter(uint32_t channel, uint8_t code, uint32_t settling, Get get,
                                 Set set) {
    ScopeFpgaSubsystems& fpga = scope();
    // Must be read before the new code is written, or the comparison below would find no change.
    const uint8_t previous = (fpga.*get)(channel);
    (fpga.*set)(channel, code);
    // An unchanged code skips the reload and the timer, so repeating a configuration adds no
    // settling time. The timer is merely started here; initiateAcquisition calls settleThenReadIoc
    // before it starts the engine.
    if (previous != code) {
        fpga.loadChannelFilters(channel);
        commit().startSettlingTimer(static_cast<int32_t>(settling));
    }
}

void UmbraHardware::configureAnalogTrigger(uint8_t channel, int32_t triggerType,
                                           uint64_t highLevelWord, uint64_t lowLevelWord,
                                           uint8_t highResolution, int32_t slopeOrWindowMode,
                                           int32_t autoTrigger, uint32_t longWaitTime,
                                           uint32_t shortWaitTime, int32_t coupling) {
    uint8_t filter = 0;
    uint32_t settling = 0;
    // Coupling 3 selects filter 1 and coupling 4 filter 2, each with a settling value of 16. Any
    // other coupling selects filter 0, so going from 4 to 1 reloads the filters and starts the
    // timer with 0.
    if (coupling == 3 || coupling == 4) {
        filter = coupling == 3 ? 1 : 2;
        settling = 16;
    }
    changeFilter(channel, filter, settling, &ScopeFpgaSubsystems::getTriggerCouplingFilter,
                 &ScopeFpgaSubsystems::setTriggerCouplingFilter);
    scope().configureAnalogTrigger(channel, analogKindOf(triggerType), highLevelWord, lowLevelWord,
                                   slopeOrWindowMode == 0, highResolution, autoTrigger == 2,
                                   longWaitTime, shortWaitTime);
}

void UmbraHardware::setTriggerTiming(uint64_t startToReference, uint64_t referenceToReference) {
    scope().writeTimingRegisters(startToReference, referenceToReference);
}

void UmbraHardware::setTriggerDelay(uint64_t delay) {
    scope().setDelayCount(delay);
}

void UmbraHardware::commitClockSettings(int32_t referenceClockSource, int32_t sampleClockSource,
                                        double referenceClockRate, double sampleClockRate) {
    // Source 4 sets external alone, source 6 sets both external and second, and other sources set
    // neither.
    const bool external = sampleClockSource == 4 || sampleClockSource == 6;
    const bool second = sampleClockSource == 6;
    HighLevelVerify& hlVerify = verify();
    HighLevelCommit& hl = commit();
    hl.commitClockSettings(hlVerify.computeDefaultClockSettings(
        external, referenceCodeOf(referenceClockSource), second, referenceClockRate,
        sampleClockRate));
    // Raised after the commit, so a commit that throws does not raise it.
    resync_[kClockCommitted] = true;
}

void UmbraHardware::setReferenceClockExport(int32_t terminal) {
    // Terminals other than 1, 5 and 8 leave the current export setting untouched and report no
    // error.
    if (terminal == 1) {
        commit().configureExportClock(0, 0);
    } else if (terminal == 5 || terminal == 8) {
        commit().configureExportClock(2, 1);
    }
}

// The register holds 16 bits: a larger factor is refused, never cut.
void UmbraHardware::setDecimationFactor(int32_t factor) {
    scope().setDecimationFactor(vusdo::checkedConvert<uint16_t>(factor));
}

// Accepted without effect on this device.
void UmbraHardware::setCalibrationSignal(vusdo::CalSignal) {}

void UmbraHardware::configureTriggerSource(int source, vusdo::TriggerType type,
                                           vusdo::TriggerSlope slope) {
    // Any slope other than Negative is passed as false.
    scope().configureTriggerSource(source, sourceKindOf(type),
                                   slope == vusdo::TriggerSlope::Negative);
}

void UmbraHardware::configureTriggerSource0(vusdo::TriggerType type, vusdo::TriggerSlope slope) {
    configureTriggerSource(0, type, slope);
}

void UmbraHardware::configureTriggerSource1(vusdo::TriggerType type, vusdo::TriggerSlope slope) {
    configureTriggerSource(1, type, slope);
}

void UmbraHardware::configureTriggerSource2(vusdo::TriggerType type, vusdo::TriggerSlope slope) {
    configureTriggerSource(2, type, slope);
}

void UmbraHardware::setSimulationParameters(uint32_t, intptr_t, double) {}

void UmbraHardware::initiateAcquisition() {
    // Settling has to end before the overload check, so that the mask is read from a settled input
    // path. The strobe and the engine start follow only after an overload has been cleared.
    commit().settleThenReadIoc(kSettleTimeLimitMs);
    recoverFromOverload();
    scope().pulseControlStrobe();
    AcquisitionEngine& acquisition = engine();
    acquisition.initiate();
    // The returned status is dropped, so only an error raised by the read would matter to the
    // caller.
    acquisition.getStatus();
}

void UmbraHardware::recoverFromOverload() {
    HighLevelCommit& hl = commit();
    const uint8_t mask = hl.readChannelOverload();
    if (mask == 0) return;
    hl.resetOverload();
    sleepMilliseconds(capabilities_->getOverloadResetWait());
    const std::vector<int32_t> codes = hl.readCommittedImpedances();
    // The mask has 8 bits, which bounds the loop even if more impedance codes are returned. The
    // extra wait happens at most once: mask 0x02 with codes {1, 1} waits for channel 1, while
    // codes {1, 0} add no wait.
    for (size_t channel = 0; channel < codes.size() && channel < 8; ++channel) {
        if (bit(mask, static_cast<unsigned>(channel)) && codes[channel] == 1) {
            sleepMilliseconds(kOverloadExtraWaitMs);
            return;
        }
    }
}

void UmbraHardware::abortAcquisition() {
    AcquisitionEngine& acquisition = engine();
    acquisition.abort();
    // Timing starts after the abort call has returned. The loop reads the status before it looks
    // at the timer, so an engine that is already done ends the wait without a yield.
    nVUAPAL000::tTimeoutTimer timer;
    timer.begin(kAbortWaitMs, nVUAPAL000::kTimeUnitMillisecond);
    // Running out of time is not an error: the caller goes on either way.
    while (!acquisition.getStatus().done && !timer.expired()) nVUAPAL000::yieldProcessor();
}

double UmbraHardware::readTemperature() {
    return commit().readTemperature(0);
}

uint32_t UmbraHardware::getNumberOfChannels() {
    return static_cast<uint32_t>(capabilities_->getNumberOfChannels());
}

// getDeviceInformation prints this value as the DRAM size in bytes.
uint64_t UmbraHardware::getHardwareTraits() {
    return engine().getHardwareTraits();
}

uint64_t UmbraHardware::readDatapathStatus() {
    return scope().readDatapathStatus();
}

uint8_t UmbraHardware::readChannelOverloadMask() {
    return commit().readChannelOverload();
}

bool UmbraHardware::isPllLocked() {
    const uint32_t word = commit().readDeviceStatus();
    // Bit 3 set means not locked. Asking also raises the clock status flag in that case, so a lost
    // lock shows up in hasPendingChanges.
    const bool unlocked = bit(word, 3);
    if (unlocked) resync_[kClockStatusLost] = true;
    return !unlocked;
}

void UmbraHardware::getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3,
                                         bool& flag4, bool& flag5) {
    // One read of the word supplies flags 1, 2, 3 and 5, so these belong to the same moment; flags
    // 0 and 4 come from separate reads. A word of 0x28 has bits 3 and 5 set and gives flag1 and
    // flag2 true, flag3 and flag5 false.
    const uint32_t word = commit().readDeviceStatus();
    flag0 = readClockingStatus(devicePath_) != 0;
    flag1 = bit(word, 3);
    flag2 = bit(word, 4) || bit(word, 5);
    flag3 = bit(word, 2);
    flag4 = readChannelOverloadMask() != 0;
    flag5 = bit(word, 8);
    // Only these three count as a clock change; flags 3 to 5 leave the resync flags alone.
    if (flag0 || flag1 || flag2) resync_[kClockStatusLost] = true;
}

void UmbraHardware::sendSoftwareTrigger(int32_t kind) {
    // The software trigger pulse that serves each kind.
    static constexpr int kPulseOfKind[] = {0, 2, 3, 1};
    // The range check guards the table index: kind 3 sends pulse 1, while kinds below 0 or above 3
    // are ignored without an error.
    if (kind >= 0 && kind < 4) scope().pulseSoftwareTrigger(kPulseOfKind[kind]);
}

void UmbraHardware::getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t,
                                           bool digitalCorrection, double& gain, double& offset,
                                           double impedance, double range, double verticalOffset,
                                           double bandwidth, double digitalRangeAdjust) {
    // Nothing is written to the device: the verify part computes both steps. gain and offset are
    // assigned last, so a throw leaves the caller's values as they were.
    HighLevelVerify& hlVerify = verify();
    const hsaiKestrel::ChannelSettings settings =
        hlVerify.computeChannelSettings(channel, couplingToCode(coupling),
                                        impedanceToCode(impedance), bandwidth, range,
                                        verticalOffset);
    const hsaiCommon::GainOffset coefficients = hlVerify.computeScalingCoefficients(
        settings, digitalCorrection, verticalOffset, digitalRangeAdjust);
    gain = coefficients.gain;
    offset = coefficients.offset;
}

bool UmbraHardware::getAcquisitionStatus() {
    return engine().getStatus().done;
}

void UmbraHardware::configureFetchFifo(uint32_t depthInBytes) {
    engine().configureFetchFifo(depthInBytes);
}

void UmbraHardware::configureAcquisition(uint64_t records, uint64_t recordLength,
                                         uint64_t pretriggerSamples, bool mustFitInMemory,
                                         uint32_t enabledChannelMask, uint64_t recordPadding) {
    // Looked up first, so an absent engine fails before the channel mask is written. If the engine
    // then refuses the configuration, the new mask is already in the scope part.
    AcquisitionEngine& acquisition = engine();
    scope().setEnabledChannels(enabledChannelMask);
    acquisition.configureAcquisition(1, 1, records, recordLength, pretriggerSamples, recordPadding,
                                     mustFitInMemory, 4, 100000);
}

uint64_t UmbraHardware::getRecordStatus() {
    return engine().getStatus().recordsAcquired;
}

bool UmbraHardware::readTriggerStatus() {
    return scope().readTriggerStatusBit();
}

void UmbraHardware::calculateSettings(uint64_t records, uint64_t pretriggerSamples,
                                      uint64_t recordLength, uint32_t channelCount,
                                      uint64_t recordPadding, int32_t,
                                      uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                                      uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) {
    // The engine takes the record length before the pretrigger samples and returns the record
    // maximum before the sample maximum, the reverse of this method's order. These arguments share
    // one type, so a swap would compile unnoticed.
    engine().calculateSettings(1, 1, records, recordLength, pretriggerSamples, recordPadding, 1, 0,
                               10000, channelCount, 0, maxRecords, maxSamplesPerChannel,
                               samplesPerRecord, acquiredPretrigger);
}

void UmbraHardware::unconfigure() {
    engine().unconfigure();
}

void UmbraHardware::setProbeCompensationEnabled(bool enabled) {
    scope().setProbeCompensationEnabled(enabled);
}

std::string UmbraHardware::getDeviceInformation() {
    uint8_t date[4] = {0, 0, 0, 0};
    commit().readCpldRevisionDate(date[0], date[1], date[2], date[3]);
    const uint32_t handle = session_->getHandle();
    // Zeroed in advance, so words the library does not fill print as zeros. count goes in as the
    // capacity of the array.
    uint32_t words[4] = {0, 0, 0, 0};
    size_t count = 4;
    checkLibrary(VuFpgaDll_GetBitfileSignature(handle, words, &count), __LINE__);
    // Holds the x, four groups of 8 hex digits and the terminator, 34 characters in all.
    char signature[40];
    std::snprintf(signature, sizeof signature, "x%08X%08X%08X%08X", words[0], words[1], words[2],
                  words[3]);
    char productCode[16];
    std::snprintf(productCode, sizeof productCode, "x%x", readProductCode(handle));
    char cpldDate[24];
    // The bytes are printed as hex digits, not converted to decimal: a first byte of 0x19 reads as
    // 2019, where decimal output would give 25.
    std::snprintf(cpldDate, sizeof cpldDate, "20%02x-%02x-%02xT%02x", date[0], date[1], date[2],
                  date[3]);

    const std::pair<const char*, std::string> items[] = {
        {"Product code", productCode},
        {"Product revision", std::to_string(readModuleRevision(devicePath_))},
        {"DRAM size(bytes)", std::to_string(getHardwareTraits())},
        {"External cal map revision", std::to_string(calibration_->getExternalCalMapRevision())},
        {"Self cal map revision", std::to_string(calibration_->getSelfCalMapRevision())},
        {"Factory cal map revision", std::to_string(calibration_->getFactoryCalMapRevision())},
        {"DC CPLD revision date", cpldDate},
        {"FPGA bitfile signature", signature},
    };
    std::string text;
    for (const auto& [key, value] : items) {
        if (!text.empty()) text += ", ";
        text.append(key).append(": ").append(value);
    }
    return text;
}

void UmbraHardware::setInterleavingOffsetCorrectionEnabled(uint32_t channel, bool enabled) {
    // The checked conversion refuses a channel above 255, where a plain cast would turn 256 into
    // channel 0.
    commit().writeInterleavingOffsetCorrection(vusdo::checkedConvert<uint8_t>(channel),
                                               enabled ? 1 : 0, true);
}

void UmbraHardware::setChannelFilterMode(uint32_t channel, double highPassFrequency) {
    uint8_t mode = 0;
    uint32_t settling = 16;
    // 450 gives mode 2 and 90 gives mode 1, the lower corner with the longer settling value, since
    // a high-pass filter recovers more slowly the lower its corner is. Any other frequency, 100
    // for instance, falls back to mode 0 with 16 and is not refused.
    if (sameSetting(highPassFrequency, 450.0)) {
        mode = 2;
        settling = 4000;
    } else if (sameSetting(highPassFrequency, 90.0)) {
        mode = 1;
        settling = 18000;
    }
    changeFilter(channel, mode, settling, &ScopeFpgaSubsystems::getChannelFilterMode,
                 &ScopeFpgaSubsystems::setChannelFilterMode);
}

void UmbraHardware::setAdcInterleavingEngineFrozen(bool frozen) {
    if (frozen) {
        commit().setAdcRegister68Bit2();
    } else {
        commit().clearAdcRegister68Bit2();
    }
}

void UmbraHardware::setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                                      bool skipOffsetSettling, double impedance, double range,
                                      double offset, double bandwidth,
                                      double digitalRangeAdjust) {
    const int32_t impedanceCode = impedanceToCode(impedance);
    const double fullBandwidth = capabilities_->getFullBandwidth(static_cast<uint32_t>(impedanceCode));
    // With 20e6 the digital filter is 2 and the analog path gets the full bandwidth for this
    // impedance. With 100e6 the filter is 0 and the analog path gets 100e6 itself.
    uint8_t filter = 0;
    uint32_t settling = 0;
    double analogBandwidth = bandwidth;
    if (sameSetting(bandwidth, 20e6) || sameSetting(bandwidth, 30e6)) {
        // A digital bandwidth limit: the analog path stays at full bandwidth.
        filter = sameSetting(bandwidth, 20e6) ? 2 : 1;
        settling = 16;
        analogBandwidth = fullBandwidth;
    }
    changeFilter(channel, filter, settling, &ScopeFpgaSubsystems::getBandwidthLimitFilter,
                 &ScopeFpgaSubsystems::setBandwidthLimitFilter);

    HighLevelVerify& hlVerify = verify();
    hsaiKestrel::ChannelSettings settings = hlVerify.computeChannelSettings(
        channel, couplingToCode(coupling), impedanceCode, analogBandwidth, range, offset);
    // Has to be set between the computation, which produces the settings, and
    // applyChannelSettings, which takes them to the hardware.
    settings.shortOffsetDacSettling = skipOffsetSettling;
    // Computed from the same settings that are applied below, so the gain and offset match the
    // analog path. It comes before the commit calls, so a throw here leaves the analog path
    // unchanged, although the digital filter code has already been written.
    const hsaiCommon::GainOffset correction = hlVerify.computeDigitalCorrectionSettings(
        settings, digitalCorrection, offset, digitalRangeAdjust);
    HighLevelCommit& hl = commit();
    hl.applyChannelSettings(true, settings);
    hl.setDigitalCorrectionCoefficients(vusdo::checkedConvert<uint8_t>(settings.channel),
                                        correction.gain, correction.offset);
}

}  // namespace vu3710API
