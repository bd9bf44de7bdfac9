// Test double of the device: records every call of the hardware interface, in
// order, as text "name(arg,arg,...)" and answers queries with configurable
// values. Numbers print in their shortest exact form with a plain exponent
// (1e7, 2.5e-9), booleans as true/false, enumerations as their number, lists
// as [a,b]. failOnce makes the next call of one operation throw.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "vu3710API/hardware/UmbraHardwareInterface.h"
#include "vusdo/session/FetchParameters.h"

namespace hardware_test {

// Declared ahead of argumentText, which calls it for floating-point arguments; being an ordinary
// function, it is defined once in the source file.
std::string doubleText(double value);

// The text form of one argument, as the log writes it.
template <typename T>
std::string argumentText(const T& value) {
    // bool has to be tested before the integral branch, because it is an integral type too and
    // would print there as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
        // std::to_string would print six fixed decimals, turning 2.5e-9 into "0.000000", so
        // floating-point values take their own path.
        return doubleText(value);
    } else if constexpr (std::is_enum_v<T>) {
        // Scoped enumerations do not convert to integers implicitly, so the cast is required. This
        // branch also has to be separate from the integral one, as std::is_integral is false for
        // enumerations.
        return std::to_string(static_cast<int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        // uint8_t prints as a number, not a character.
        return std::to_string(+value);
    } else {
        // Types not caught above must work in a range-based for loop. Elements go through
        // argumentText again, so they follow the same rules as single arguments, and a list of
        // lists nests its brackets. A std::string would land here too and print as a list of
        // character codes, which is why the text "context" is passed to the log directly.
        std::string text = "[";
        for (const auto& element : value) {
            // The text starts as "[" with length 1, so a longer text means an element is already
            // there and a comma is due. An empty list ends up as "[]".
            if (text.size() > 1) text += ",";
            text += argumentText(element);
        }
        return text + "]";
    }
}

// Three pieces of state work independently: answers feeds the queries, the log collects call
// texts, and armedFailures holds pending exceptions. There is no locking, so calls from several
// threads need to be serialised by the test.
class RecordingHardware : public vu3710API::UmbraHardwareInterface {
  public:
    // What the queries answer (and the outputs they fill); defaults are those
    // of a healthy simulated device.
    struct Answers {
        // Returned for any timeout passed to readTdcMeasurement.
        double tdcMeasurement = 0.0;
        double timebaseAdjustmentApplied = 0.0;
        double timebaseAdjustment = 0.0;
        double triggerTimeOffset = 0.0;
        // Starts as false, unlike availableSamplesValid, so a test that wants its
        // triggerTimeOffset to be used has to set both fields.
        bool triggerTimeOffsetValid = false;
        bool pendingChanges = true;
        // Added to the caller's vector in exactly this order, which is not sorted; code that
        // depends on the order of kinds can be tested by rearranging it.
        std::vector<int32_t> supportedTriggerSourceKinds{6, 1, 1002, 1001, 1004, 1003};
        double temperature = 25.0;
        uint32_t numberOfChannels = 2;
        // Bits 29 and 30 are set. The value is returned whole, so a test that changes one trait
        // should keep the other bits it relies on.
        uint64_t hardwareTraits = 0x60000000;
        uint64_t datapathStatus = 0;
        // The three constants are separate fields, so giving them different values shows which
        // query the code under test really used.
        uint32_t constantA = 0;
        uint32_t constantB = 0;
        uint32_t constantC = 0;
        uint8_t channelOverloadMask = 0;
        bool pllLocked = true;
        // The empty braces set all six entries to false. Entry 0 fills flag0 and so on up to entry
        // 5 for flag5.
        std::array<bool, 6> statusFlags{};
        double scalingGain = 1.0;
        double scalingOffset = 0.0;
        bool acquisitionDone = true;
        uint64_t recordStatus = 0;
        uint64_t availableSamples = 0;
        // Independent of availableSamples: the defaults describe a valid answer of zero samples.
        bool availableSamplesValid = true;
        bool triggerStatus = false;
        bool hardwareConfigured = true;
        // This field and the next three are the outputs of calculateSettings. They stay 0 until a
        // test sets them, whatever record counts and lengths are passed in.
        uint64_t maxSamplesPerChannel = 0;
        uint64_t maxRecords = 0;
        uint64_t samplesPerRecord = 0;
        uint64_t acquiredPretrigger = 0;
        std::string deviceInformation = "Not Available";
    };

    // Every call so far, oldest first.
    const std::vector<std::string>& calls() const { return log; }
    // The calls of one operation (by name), oldest first.
    std::vector<std::string> callsTo(const std::string& operation) const;
    // Calls that threw through failOnce are counted as well, because they are logged before the
    // exception.
    size_t count(const std::string& operation) const;
    // Empties the log but leaves answers, fetchAction and armed failures as they are. A reference
    // obtained from calls() stays valid and shows the emptied log.
    void clear() { log.clear(); }

    // The next call of `operation` is recorded and then throws a
    // vuerr::Exception with `code`; later calls succeed again.
    void failOnce(const std::string& operation, int32_t code = static_cast<int32_t>(0xBFFA4001u));

    // Read at the moment of each query, so a change between two calls, or from within fetchAction,
    // takes effect with the next one.
    Answers answers;
    // Runs for every fetch after it was recorded (to fill the context).
    std::function<void(vusdo::FetchContext&, int32_t)> fetchAction;

    // From here on come the overrides. When adding one, pass record() the exact method name, since
    // callsTo, count and failOnce find an operation by that text alone.
    double readTdcMeasurement(uint32_t timeout) override;
    void configureLockstepGenerator(uint32_t positiveDutyCycle,
                                    uint32_t negativeDutyCycle) override;
    void resetLockstepGenerator(uint32_t value, int32_t timeoutMs) override;
    void measureTdcAfterSettling() override;
    void setTdcParameter() override;
    void sendSyncPulse() override;
    void configureTriggerSync(bool startTriggerIsLockstepped, bool isStartTriggerMaster,
                              bool referenceTriggerIsLockstepped,
                              bool isReferenceTriggerMaster) override;
    double adjustTimebase(bool flag, double seconds) override;
    void adjustCoarseTimebase(uint32_t steps) override;
    double getTimebaseAdjustment() override;
    // The definition calls this parameter recordNumber, because a parameter named record would
    // hide the member function record() inside the body. The same holds for
    // computeTriggerTimeOffset and getAvailableSamples.
    void adjustReferenceTriggers(uint64_t record, const std::vector<int64_t>& adjustments,
                                 int32_t timeoutMs) override;
    double computeTriggerTimeOffset(uint64_t record, int32_t timeoutMs, bool& valid) override;
    bool hasPendingChanges() override;

    void configureChannel(int32_t channel, int32_t unusedA, int32_t unusedB, double impedance,
                          double range, double offset) override;
    // kinds is both input and output: its old content is logged and kept, and the answers are
    // appended.
    void getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) override;
    void configureAnalogTrigger(uint8_t channel, int32_t triggerType, uint64_t highLevelWord,
                                uint64_t lowLevelWord, uint8_t highResolution,
                                int32_t slopeOrWindowMode, int32_t autoTrigger,
                                uint32_t longWaitTime, uint32_t shortWaitTime,
                                int32_t coupling) override;
    void setTriggerTiming(uint64_t startToReference, uint64_t referenceToReference) override;
    void setTriggerDelay(uint64_t delay) override;
    void commitClockSettings(int32_t referenceClockSource, int32_t sampleClockSource,
                             double referenceClockRate, double sampleClockRate) override;
    void setReferenceClockExport(int32_t terminal) override;
    void setDecimationFactor(int32_t factor) override;
    void setCalibrationSignal(vusdo::CalSignal signal) override;
    void configureTriggerSource0(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void configureTriggerSource1(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void configureTriggerSource2(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                 double noiseLevel) override;
    void initiateAcquisition() override;
    void abortAcquisition() override;
    double readTemperature() override;
    uint32_t getNumberOfChannels() override;
    uint64_t getHardwareTraits() override;
    uint64_t readDatapathStatus() override;
    uint32_t constantQueryA() override;
    uint8_t readChannelOverloadMask() override;
    bool isPllLocked() override;
    void getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3, bool& flag4,
                              bool& flag5) override;
    void sendSoftwareTrigger(int32_t kind) override;
    void getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t ignored,
                                bool digitalCorrection, double& gain, double& offset,
                                double impedance, double range, double verticalOffset,
                                double bandwidth, double digitalRangeAdjust) override;
    bool getAcquisitionStatus() override;
    void configureFetchFifo(uint32_t depthInBytes) override;
    // The only override that runs code supplied by the test, through fetchAction.
    void fetch(vusdo::FetchContext& context, int32_t timeoutMs) override;
    void configureAcquisition(uint64_t records, uint64_t recordLength, uint64_t pretriggerSamples,
                              bool mustFitInMemory, uint32_t enabledChannelMask,
                              uint64_t recordPadding) override;
    uint64_t getRecordStatus() override;
    uint64_t getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                 const vusdo::FetchParameters& parameters, bool& valid) override;
    bool readTriggerStatus() override;
    bool isHardwareConfigured() override;
    // The four reference parameters are outputs and do not appear in the log.
    void calculateSettings(uint64_t records, uint64_t pretriggerSamples, uint64_t recordLength,
                           uint32_t channelCount, uint64_t recordPadding, int32_t sampleWidthBits,
                           uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                           uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) override;
    void reinitialize() override;
    void unconfigure() override;
    uint32_t constantQueryB() override;
    void setProbeCompensationEnabled(bool enabled) override;
    uint32_t constantQueryC() override;
    void notSupportedB() override;
    std::string getDeviceInformation() override;
    void routesReleased(bool allReleased) override;

    void setInterleavingOffsetCorrectionEnabled(uint32_t channel, bool enabled) override;
    void setChannelFilterMode(uint32_t channel, double highPassFrequency) override;
    void setAdcInterleavingEngineFrozen(bool frozen) override;
    void setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                           bool skipOffsetSettling, double impedance, double range, double offset,
                           double bandwidth, double digitalRangeAdjust) override;

  private:
    // Logs "name(texts...)", then throws when a failure is armed for name.
    void record(const char* name, std::initializer_list<std::string> arguments);

    // Grows with each call until clear() is used, so a test can drop the entries from its setup
    // phase and check just what follows.
    std::vector<std::string> log;
    // Holds at most one pending code per operation name. record() removes the entry when it fires;
    // an entry for an operation that is not called stays armed.
    std::map<std::string, int32_t> armedFailures;
};

}  // namespace hardware_test
