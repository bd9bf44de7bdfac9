/*
 * Provides fakes for the five hardware parts, so that tests can follow and steer what the layer
 * above them does. installed() returns factories, and each fake they build refers back to the same
 * RecordingParts, which must therefore outlive both. A call is logged by name and arguments, may
 * then fail if the test chose that name, and otherwise gets a fixed answer or one from the shared
 * state. Only the three filter code getters skip the log and the failure switch. Few calls change
 * the state, so a test sets up in advance what the reads should return.
 */
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"

#include <algorithm>

namespace vutest::umbra {

namespace {

using vumrecacq::AcquisitionStatus;

// Shared by every fake: the log, the state and the failure switch.
class Fake {
  public:
    // Keeps a reference and owns nothing. The derived fakes inherit this constructor, so each is
    // built from the RecordingParts alone.
    explicit Fake(RecordingParts& parts) : parts_(parts) {}

  protected:
    // The call is logged before the failure check, so a call made to fail still appears in the
    // log. The methods use this first, so a failure leaves their output arguments and the shared
    // state untouched. Only the name is compared, hence a chosen failure hits every channel or
    // argument.
    template <typename... Args>
    void record(const std::string& name, const Args&... args) {
        parts_.log.add(name, args...);
        parts_.failIf(name);
    }
    // Gives the live state and not a copy: what one fake writes is visible to the others and to
    // the test.
    FakeBoardState& state() { return parts_.state; }

  private:
    RecordingParts& parts_;
};

// Fake is a private base here and in the other four classes, so record() and state() stay out of
// reach of callers.
class FakeVerify : public vu3710API::HighLevelVerify, Fake {
  public:
    using Fake::Fake;
    // Only channel, coupling and impedance are carried into the result. Bandwidth, range and
    // offset can be checked in the log but have no effect on the returned settings.
    hsaiKestrel::ChannelSettings computeChannelSettings(uint32_t channel, int32_t coupling,
                                                        int32_t impedance, double bandwidth,
                                                        double range, double offset) override {
        record("verify.computeChannelSettings", channel, coupling, impedance, bandwidth, range,
               offset);
        hsaiKestrel::ChannelSettings settings;
        settings.channel = channel;
        settings.coupling = static_cast<uint32_t>(coupling);
        settings.impedance = static_cast<uint32_t>(impedance);
        return settings;
    }
    hsaiCommon::ScalingCoefficients computeScalingCoefficients(
        const hsaiKestrel::ChannelSettings& settings, bool digitalCorrection, double offset,
        double adjust) override {
        record("verify.computeScalingCoefficients", settings.channel, digitalCorrection, offset,
               adjust);
        // The same pair comes back for any input. It differs from the pair of the digital
        // correction below, so a test can tell which of the two computations a value came from.
        return {0.5, -0.25};
    }
    hsaiCommon::DigitalCorrectionSettings computeDigitalCorrectionSettings(
        const hsaiKestrel::ChannelSettings& settings, bool enabled, double offset,
        double adjust) override {
        // The settling field of the given settings is logged as well, which lets a test see
        // whether the caller changed it before passing the settings on.
        record("verify.computeDigitalCorrectionSettings", settings.channel,
               settings.shortOffsetDacSettling, enabled, offset, adjust);
        return {1.5, 0.125};
    }
    hsaiKestrel::ClockSettings computeDefaultClockSettings(bool external, int32_t referenceCode,
                                                           bool second, double referenceRate,
                                                           double sampleRate) override {
        record("verify.computeDefaultClockSettings", external, referenceCode, second,
               referenceRate, sampleRate);
        hsaiKestrel::ClockSettings settings;
        // An external clock gives clock type 1 and an internal one 0. The two rates and the second
        // flag are only logged.
        settings.clockType = external ? 1 : 0;
        settings.referenceClockSource = static_cast<uint32_t>(referenceCode);
        return settings;
    }
    vuUmbraHLConfig::SettlingDefaults computeDefaultSettings() override {
        record("verify.computeDefaultSettings");
        return {100000, 75000, 1, 100000, 50000};
    }
    void checkDeviceStatus(const hsaiKestrel::DeviceStatus& status) override {
        record("verify.checkDeviceStatus", status.warmUpDone, status.dcPowerFault);
        // Warm-up is checked first, so a status that is both not warmed up and reporting a power
        // fault raises 0xBFFA830E; 0xBFFA830C needs a device that has warmed up.
        if (!status.warmUpDone) vuerr::throwError(static_cast<int32_t>(0xBFFA830Eu), kContext);
        if (status.dcPowerFault) vuerr::throwError(static_cast<int32_t>(0xBFFA830Cu), kContext);
    }

  private:
    // Both status errors carry this same context, so a test can distinguish them only by their
    // code.
    static constexpr vuerr::ErrorContext kContext{"FakeVerify", 1, "vu3710api", "fake"};
};

class FakeCommit : public vu3710API::HighLevelCommit, Fake {
  public:
    using Fake::Fake;
    void applyChannelSettings(bool useGivenSettings,
                              const hsaiKestrel::ChannelSettings& settings) override {
        record("commit.applyChannelSettings", useGivenSettings, settings.channel,
               settings.shortOffsetDacSettling);
    }
    // Committing does not touch the clock fields of the shared state. readClockCommitState keeps
    // reporting what the test put there, even when it contradicts the settings committed here.
    void commitClockSettings(const hsaiKestrel::ClockSettings& settings) override {
        record("commit.commitClockSettings", settings.clockType, settings.referenceClockSource);
    }
    // The return value repeats the committed flag, so a caller gets the same answer from either.
    bool readClockCommitState(int32_t& referenceClockSource, int32_t& clockType,
                              bool& committed) override {
        record("commit.readClockCommitState");
        referenceClockSource = state().clockCode;
        clockType = state().clockType;
        committed = state().clockCommitted;
        return committed;
    }
    bool checkJesdSync() override {
        record("commit.checkJesdSync");
        return false;
    }
    double readFpgaPhaseValue() override {
        record("commit.readFpgaPhaseValue");
        return state().phaseValue;
    }
    // The one write in this class that is kept: writing 0.25 makes the next readFpgaPhaseValue
    // return 0.25. A write chosen to fail throws before the assignment and leaves the previous
    // value.
    void writeFpgaPhaseValue(double value) override {
        record("commit.writeFpgaPhaseValue", value);
        state().phaseValue = value;
    }
    void configureCalDacSettling(int32_t ticks,
                                 const vuUmbraHLConfig::SettlingDefaults& settling) override {
        record("commit.configureCalDacSettling", ticks, settling.settlingValueA,
               settling.settlingValueE);
    }
    // Logged only; the phase value that readFpgaPhaseValue returns does not follow the code
    // written here.
    void writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror) override {
        record("commit.writePhaseDacA", code, settlingTicks, mirror);
    }
    bool isDramReady() override {
        record("commit.isDramReady");
        return state().dramReady;
    }
    void setDigitalCorrectionCoefficients(uint8_t channel, double gain, double offset) override {
        record("commit.setDigitalCorrectionCoefficients", channel, gain, offset);
    }
    void writeInterleavingOffsetCorrection(uint8_t channel, uint8_t enable,
                                           bool remember) override {
        record("commit.writeInterleavingOffsetCorrection", channel, enable, remember);
    }
    void startSettlingTimer(int32_t ticks) override { record("commit.startSettlingTimer", ticks); }
    void settleThenReadIoc(int32_t limit) override { record("commit.settleThenReadIoc", limit); }
    void configureExportClock(int32_t exportedClock, uint32_t destination) override {
        record("commit.configureExportClock", exportedClock, destination);
    }
    uint16_t readDeviceStatus() override {
        record("commit.readDeviceStatus");
        // Only the low 16 bits of the status word are returned, so a state of 0x12345 would be
        // read as 0x2345.
        return static_cast<uint16_t>(state().statusWord);
    }
    uint8_t readChannelOverload() override {
        record("commit.readChannelOverload");
        return state().overloadMask;
    }
    // The overload mask is not cleared by this call, so readChannelOverload goes on reporting it
    // until the test changes the state itself.
    void resetOverload() override { record("commit.resetOverload"); }
    void issueClockPulses(uint16_t count) override { record("commit.issueClockPulses", count); }
    void setAdcRegister68Bit2() override { record("commit.setAdcRegister68Bit2"); }
    void clearAdcRegister68Bit2() override { record("commit.clearAdcRegister68Bit2"); }
    std::vector<int32_t> readCommittedImpedances() override {
        record("commit.readCommittedImpedances");
        // The impedances are answered from settlingCodes in the shared state, so that is the field
        // a test has to fill for this call.
        return state().settlingCodes;
    }
    // There is one temperature for all kinds; which kind was asked for can be seen only in the
    // log.
    double readTemperature(uint32_t kind) override {
        record("commit.readTemperature", kind);
        return state().temperature;
    }
    // The date is held as four entries in the order year, month, day, hour, and a test must fill
    // them in that order.
    void readCpldRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day,
                              uint8_t& hour) override {
        record("commit.readCpldRevisionDate");
        year = state().cpldDate[0];
        month = state().cpldDate[1];
        day = state().cpldDate[2];
        hour = state().cpldDate[3];
    }
};

class FakeEngine : public vu3710API::AcquisitionEngine, Fake {
  public:
    using Fake::Fake;
    void configureAcquisition(uint32_t a, uint32_t b, uint64_t records, uint64_t length,
                              uint64_t pretrigger, uint64_t padding, bool mustFit, uint32_t c,
                              uint32_t d) override {
        record("engine.configureAcquisition", a, b, records, length, pretrigger, padding, mustFit,
               c, d);
    }
    // The four outputs get fixed, different numbers, so a caller that mixes them up is noticed.
    // They do not depend on the request, which is visible only in the log.
    void calculateSettings(uint32_t a, uint32_t b, uint64_t records, uint64_t length,
                           uint64_t pretrigger, uint64_t padding, uint32_t c, uint32_t d,
                           uint32_t e, uint32_t channels, uint32_t f, uint64_t& maxRecords,
                           uint64_t& maxSamples, uint64_t& outC, uint64_t& outD) override {
        record("engine.calculateSettings", a, b, records, length, pretrigger, padding, c, d, e,
               channels, f);
        maxRecords = 11;
        maxSamples = 22;
        outC = 33;
        outD = 44;
    }
    // Starting, aborting or unconfiguring does not move the engine's status. A test that needs
    // progress has to script it through statusSequence or engineStatus.
    void initiate() override { record("engine.initiate"); }
    void abort() override { record("engine.abort"); }
    void unconfigure() override { record("engine.unconfigure"); }
    vumrecacq::AcquisitionStatus getStatus() override {
        record("engine.getStatus");
        // Scripted statuses are used up first, one per call, after which engineStatus is repeated.
        // With two entries queued, the third call is the first to return engineStatus. A call made
        // to fail uses up no entry, because the exception comes before this line.
        if (state().statusSequence.empty()) return state().engineStatus;
        // Copied before the pop, since a reference to the front element would not survive its
        // removal.
        const vumrecacq::AcquisitionStatus next = state().statusSequence.front();
        state().statusSequence.pop_front();
        return next;
    }
    uint64_t getHardwareTraits() override {
        record("engine.getHardwareTraits");
        return state().memorySize;
    }
    void configureFetchFifo(uint32_t depth) override { record("engine.configureFetchFifo", depth); }
    void adjustReferenceTriggers(uint64_t record_, const std::vector<int64_t>& adjustments,
                                 int32_t timeout) override {
        // Only the number of adjustments is logged, so the log cannot show their values.
        record("engine.adjustReferenceTriggers", record_, adjustments.size(), timeout);
    }
    uint64_t getAvailableSamples(uint64_t record_, uint8_t selector, int64_t offset,
                                 const vumrecacq::RecordSpan* = nullptr) override {
        record("engine.getAvailableSamples", record_, selector, offset);
        return state().availableSamples;
    }
    uint32_t getTimestampWordsPerRecord() override {
        record("engine.getTimestampWordsPerRecord");
        return state().wordsPerRecord;
    }
    void getRecordTimestamps(uint64_t record_, std::vector<uint64_t>& words,
                             uint64_t& delivered) override {
        record("engine.getRecordTimestamps", record_);
        std::vector<uint64_t> now = state().timestamps[record_];
        // A queued set of words replaces the stored ones for this call, whichever record is asked
        // for, and is then gone. This lets a test change the timestamps from one read to the next;
        // once the queue is empty, the words stored for the record are used.
        if (!state().pendingTimestamps.empty()) {
            now = state().pendingTimestamps.front();
            state().pendingTimestamps.pop_front();
        }
        delivered = copy(now, words);
    }
    void settleRecordWindow(uint64_t record_, uint8_t selector, uint64_t count, int32_t timeout,
                            int64_t start, vumrecacq::RecordSpan&, uint64_t& first,
                            uint64_t& available) override {
        record("engine.settleRecordWindow", record_, selector, count, timeout, start);
        first = state().windowFirst;
        // All requested samples are reported as available, so the window never comes up short
        // here. The first position is taken from the state, and the record span is left as the
        // caller passed it.
        available = count;
    }
    bool stillWritingAsTakenIn() override {
        record("engine.stillWritingAsTakenIn");
        // Looks at engineStatus and not at the scripted sequence, so entries queued for getStatus
        // have no influence on this answer.
        return !state().engineStatus.done;
    }
    void transferRecordWindow(uint64_t record_, uint64_t first, uint64_t available,
                              int32_t timeout, vusdo::DataConsumerInterface&,
                              uint64_t& firstPosition, std::vector<uint64_t>& words,
                              uint64_t& delivered, uint8_t selection) override {
        // The size of the caller's word buffer is logged, which shows how much room was offered
        // for timestamps. The data consumer is not used, so no samples reach it.
        record("engine.transferRecordWindow", record_, first, available, timeout, words.size(),
               selection);
        firstPosition = state().firstPosition;
        // Takes the words stored for the record and leaves the queue used by getRecordTimestamps
        // alone.
        delivered = copy(state().timestamps[record_], words);
    }

  private:
    static uint64_t copy(const std::vector<uint64_t>& from, std::vector<uint64_t>& to) {
        // The destination is never resized, so its size is the limit. Three stored words and room
        // for two give two copied and a result of 2; with room for four, the last element keeps
        // its old content. If either side is empty the result is 0.
        const size_t n = std::min(from.size(), to.size());
        std::copy_n(from.begin(), n, to.begin());
        return n;
    }
};

class FakeSync : public vu3710API::SynchronizationBlocks, Fake {
  public:
    using Fake::Fake;
    double tdcFetchSeconds(int32_t timeout) override {
        record("sync.tdcFetchSeconds", timeout);
        // The same time is returned whatever the timeout and whether or not tdcStart was called
        // before.
        return 2.5e-9;
    }
    void tdcStart() override { record("sync.tdcStart"); }
    void tdcReset() override { record("sync.tdcReset"); }
    void tdcDisable() override { record("sync.tdcDisable"); }
    void lockstepSetEnabled(bool enabled) override { record("sync.lockstepSetEnabled", enabled); }
    void lockstepReset() override { record("sync.lockstepReset"); }
    void lockstepConfigure(uint32_t positive, uint32_t negative) override {
        record("sync.lockstepConfigure", positive, negative);
    }
    void lockstepAdjustCoarse(int32_t amount, int32_t timeout) override {
        record("sync.lockstepAdjustCoarse", amount, timeout);
    }
    void sendSyncPulse() override { record("sync.sendSyncPulse"); }
    // The block is an argument and not part of the name, so choosing this call to fail affects
    // every block.
    void triggerSyncSetEnabled(int block, bool enabled) override {
        record("sync.triggerSyncSetEnabled", block, enabled);
    }
    void triggerSyncSetPolarities(int block, int32_t a, int32_t b) override {
        record("sync.triggerSyncSetPolarities", block, a, b);
    }
    double applyFineAdjustment(bool absolute, double value) override {
        record("sync.applyFineAdjustment", absolute, value);
        // Half of the request is returned, so 3.0 gives 1.5. A caller that confuses the requested
        // adjustment with the one reported back is thereby exposed, except at zero.
        return value / 2;
    }
    void applyCoarseAdjustment(int32_t steps) override {
        record("sync.applyCoarseAdjustment", steps);
    }
};

class FakeScope : public vu3710API::ScopeFpgaSubsystems, Fake {
  public:
    using Fake::Fake;
    uint32_t getEnabledChannelMask() override {
        record("scope.getEnabledChannelMask");
        return state().enabledMask;
    }
    // The mask is logged but not stored; getEnabledChannelMask keeps returning the mask set by the
    // test.
    void setEnabledChannels(uint32_t mask) override { record("scope.setEnabledChannels", mask); }
    void pulseControlStrobe() override { record("scope.pulseControlStrobe"); }
    uint64_t readDatapathStatus() override {
        record("scope.readDatapathStatus");
        return state().datapathStatus;
    }
    void setDecimationFactor(uint16_t factor) override {
        record("scope.setDecimationFactor", factor);
    }
    uint8_t selectChannels(uint32_t count, uint32_t enabled, uint64_t group) override {
        record("scope.selectChannels", count, enabled, group);
        return state().selection;
    }
    // The first argument of get and set separates the three filters: 0 for the bandwidth limit, 1
    // for the filter mode and 2 for the trigger coupling. A getter must use the same number as its
    // setter, or it would read another filter's code.
    uint8_t getBandwidthLimitFilter(uint32_t channel) override { return get(0, channel); }
    void setBandwidthLimitFilter(uint32_t channel, uint8_t code) override {
        set("scope.setBandwidthLimitFilter", 0, channel, code);
    }
    uint8_t getChannelFilterMode(uint32_t channel) override { return get(1, channel); }
    void setChannelFilterMode(uint32_t channel, uint8_t mode) override {
        set("scope.setChannelFilterMode", 1, channel, mode);
    }
    uint8_t getTriggerCouplingFilter(uint32_t channel) override { return get(2, channel); }
    void setTriggerCouplingFilter(uint32_t channel, uint8_t code) override {
        set("scope.setTriggerCouplingFilter", 2, channel, code);
    }
    void loadChannelFilters(uint32_t channel) override {
        record("scope.loadChannelFilters", channel);
    }
    void configureTriggerSource(int source, uint8_t kind, bool polarity) override {
        // The source number becomes part of the name, unlike a channel. A test can therefore make
        // source 2 fail through "scope.configureTriggerSource2" while the others work. The
        // software trigger and the sync control bit are named the same way.
        record("scope.configureTriggerSource" + std::to_string(source), kind, polarity);
    }
    void configureAnalogTrigger(uint8_t channel, uint8_t kind, uint64_t high, uint64_t low,
                                bool polarity, uint8_t highResolution, bool autoTrigger,
                                uint32_t longWait, uint32_t shortWait) override {
        record("scope.configureAnalogTrigger", channel, kind, high, low, polarity, highResolution,
               autoTrigger, longWait, shortWait);
    }
    void writeTimingRegisters(uint64_t first, uint64_t second) override {
        record("scope.writeTimingRegisters", first, second);
    }
    // The delay is not remembered: getDelayCount answers from the state even right after this
    // call.
    void setDelayCount(uint64_t delay) override { record("scope.setDelayCount", delay); }
    uint64_t getDelayCount() override {
        record("scope.getDelayCount");
        return state().delayCount;
    }
    bool readTriggerStatusBit() override {
        record("scope.readTriggerStatusBit");
        return true;
    }
    void pulseSoftwareTrigger(int number) override {
        record("scope.pulseSoftwareTrigger" + std::to_string(number));
    }
    void setSyncControlBit(int bit, bool value) override {
        record("scope.setSyncControlBit" + std::to_string(bit), value);
    }
    void setProbeCompensationLowCount(uint16_t count) override {
        record("scope.setProbeCompensationLowCount", count);
    }
    void setProbeCompensationHighCount(uint16_t count) override {
        record("scope.setProbeCompensationHighCount", count);
    }
    void setProbeCompensationEnabled(bool enabled) override {
        record("scope.setProbeCompensationEnabled", enabled);
    }
    void setProbeCompensationReset(bool reset) override {
        record("scope.setProbeCompensationReset", reset);
    }

  private:
    // Reads without logging, so these queries do not appear among the calls a test compares, and
    // they cannot be made to fail.
    uint8_t get(int kind, uint32_t channel) { return state().filterCodes[{kind, channel}]; }
    void set(const char* name, int kind, uint32_t channel, uint8_t code) {
        record(name, channel, code);
        // Stored after record(), so a failed write keeps the earlier code. After
        // setChannelFilterMode(1, 2), for example, the code 2 is held under kind 1 and channel 1,
        // and the getter returns it.
        state().filterCodes[{kind, channel}] = code;
    }
};

}  // namespace

RecordingParts::RecordingParts() = default;

// Names must match in full and without arguments. An empty failingCall switches failures off. The
// choice is not used up by a hit, so each later call of that name fails too until the test changes
// the state.
void RecordingParts::failIf(const std::string& name) const {
    if (!state.failingCall.empty() && name == state.failingCall) {
        vuerr::throwError(state.failCode, vuerr::ErrorContext{"fake", 1, "vu3710api", "fake"});
    }
}

// The factories capture this object by pointer, so it must neither move nor be destroyed while
// they or the fakes they made are in use. They may be called repeatedly: each call gives the
// caller a new fake to own, while log and state carry on from the previous one.
vu3710API::UmbraHardwareParts RecordingParts::installed() {
    vu3710API::UmbraHardwareParts parts;
    parts.makeVerify = [this](const vu3710API::DeviceCapabilities& caps,
                              const vu3710API::CalibrationData& cal) {
        // Only whether the two pointers are set is logged, so the expected text does not depend on
        // the objects themselves.
        log.add("make.verify", caps != nullptr, cal != nullptr);
        failIf("make.verify");
        // Counted only once the failure check has passed. A construction made to fail shows up in
        // the log but not in the count, and the same holds for the other four factories.
        ++verifyBuilt;
        return std::make_unique<FakeVerify>(*this);
    };
    parts.makeCommit = [this](vuifw::FIFORegBus&, vuifw::Context&, const std::string& path,
                              uint32_t timeout) {
        log.add("make.commit", path, timeout);
        failIf("make.commit");
        ++commitBuilt;
        return std::make_unique<FakeCommit>(*this);
    };
    parts.makeEngine = [this](uint32_t session, vuifw::FIFORegBus&, vuifw::Context&,
                              uint32_t instance) {
        // The session is logged just as zero or not, which keeps its actual number out of the
        // expected text.
        log.add("make.engine", session != 0, instance);
        failIf("make.engine");
        ++engineBuilt;
        return std::make_unique<FakeEngine>(*this);
    };
    // The commit part, calibration data and capabilities handed over are ignored, so the fake sync
    // blocks never add commit calls to the log on their own.
    parts.makeSync = [this](vu3710API::HighLevelCommit&, const vu3710API::CalibrationData&,
                            const vu3710API::DeviceCapabilities&, vuifw::FIFORegBus&,
                            vuifw::Context&) {
        log.add("make.sync");
        failIf("make.sync");
        ++syncBuilt;
        return std::make_unique<FakeSync>(*this);
    };
    parts.makeScope = [this](uint32_t, vuifw::FIFORegBus&, vuifw::Context&) {
        log.add("make.scope");
        failIf("make.scope");
        ++scopeBuilt;
        return std::make_unique<FakeScope>(*this);
    };
    return parts;
}

}  // namespace vutest::umbra
