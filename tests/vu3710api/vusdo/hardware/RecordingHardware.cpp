/*
 * Implements a fake device whose overrides turn their arguments into text, hand them to record()
 * together with the method name, and then give back prepared values from answers. No device
 * behaviour is simulated: a setter leaves its trace in the log and does not influence what a later
 * query returns. record() runs before anything else in an override, so an armed failure leaves the
 * method before outputs are assigned or fetchAction runs, while the call itself is already logged.
 * Tests therefore set answers and failures first, run the code under test, and then compare the
 * log text.
 */
#include "vu3710api/vusdo/hardware/RecordingHardware.h"

#include <algorithm>
#include <charconv>

#include "support/status/Exception.h"

namespace hardware_test {

// Gives the shortest text that reads back as the same double, so expected strings in tests need no
// rounding rules. Whole values carry no decimal point: 50.0 becomes "50". The exponent form
// appears where it is shorter than the plain one, so 10000.0 stays "10000" but 100000.0 becomes
// "1e5".
std::string doubleText(double value) {
    char buffer[64];
    // The shortest form of a double needs far fewer than 64 characters, so the conversion cannot
    // run out of room. to_chars writes no terminating zero, hence the string is built from the end
    // pointer it returns. It also ignores the locale, which keeps the log text the same on each
    // machine.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // "1e+07" -> "1e7", "2.5e-09" -> "2.5e-9".
    const auto exponent = text.find('e');
    // Plain numbers end here, and so do "inf" and "nan", which contain no 'e'.
    if (exponent == std::string::npos) return text;
    std::string mantissa = text.substr(0, exponent + 1);
    std::string digits = text.substr(exponent + 1);
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    // The sign is remembered and cut off so that the zeros behind it become leading characters
    // that can be stripped; it is put back in the return statement.
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    // The bound size() - 1 keeps the last digit even if all digits are zeros, where
    // find_first_not_of returns npos. For "07" the first non-zero is at 1, so one character goes
    // and "7" remains; for "10" nothing is removed.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return mantissa + (negative ? "-" : "") + digits;
}

// Filters the log by the text in front of the arguments and returns copies, so the result stays
// usable after clear() or further calls.
std::vector<std::string> RecordingHardware::callsTo(const std::string& operation) const {
    std::vector<std::string> selected;
    // The opening parenthesis makes the match cover the whole name: "configureTriggerSource" finds
    // none of the calls to configureTriggerSource0, 1 or 2. A log entry shorter than the prefix
    // simply compares unequal.
    const std::string prefix = operation + "(";
    for (const auto& call : log) {
        if (call.compare(0, prefix.size(), prefix) == 0) selected.push_back(call);
    }
    return selected;
}

// An operation that was not called, or a name that is misspelled, gives 0 rather than an error.
size_t RecordingHardware::count(const std::string& operation) const {
    return callsTo(operation).size();
}

// Arming the same operation twice before it is called replaces the code instead of queueing two
// failures. The name is not checked against the interface, so it must match the text passed to
// record() exactly. The default code 0xBFFA4001 has its top bit set and arrives here as the
// negative number -1074118655.
void RecordingHardware::failOnce(const std::string& operation, int32_t code) {
    armedFailures[operation] = code;
}

void RecordingHardware::record(const char* name, std::initializer_list<std::string> arguments) {
    std::string call = name;
    call += "(";
    // Tracks the first argument so that commas stand between arguments and not before them; an
    // empty list yields "name()".
    bool first = true;
    for (const auto& argument : arguments) {
        if (!first) call += ",";
        call += argument;
        first = false;
    }
    call += ")";
    // Logging comes before the failure check, so a call that throws still shows up in calls() and
    // count().
    log.push_back(call);

    const auto armed = armedFailures.find(name);
    if (armed == armedFailures.end()) return;
    // The code is copied out because erasing the entry invalidates the iterator. The entry has to
    // go before the throw, since nothing after throwError would run and the next call would fail
    // again.
    const int32_t code = armed->second;
    armedFailures.erase(armed);
    vuerr::throwError(code, VUERR_CONTEXT_CODE("injected"));
}

// The pattern of the queries below: log the inputs, then return the prepared answer, which does
// not depend on those inputs.
double RecordingHardware::readTdcMeasurement(uint32_t timeout) {
    record("readTdcMeasurement", {argumentText(timeout)});
    return answers.tdcMeasurement;
}

void RecordingHardware::configureLockstepGenerator(uint32_t positiveDutyCycle,
                                                   uint32_t negativeDutyCycle) {
    record("configureLockstepGenerator",
           {argumentText(positiveDutyCycle), argumentText(negativeDutyCycle)});
}

// Signed timeouts keep their sign in the log, so a timeout of -1 prints as "-1".
void RecordingHardware::resetLockstepGenerator(uint32_t value, int32_t timeoutMs) {
    record("resetLockstepGenerator", {argumentText(value), argumentText(timeoutMs)});
}

void RecordingHardware::measureTdcAfterSettling() {
    record("measureTdcAfterSettling", {});
}

void RecordingHardware::setTdcParameter() {
    record("setTdcParameter", {});
}

void RecordingHardware::sendSyncPulse() {
    record("sendSyncPulse", {});
}

void RecordingHardware::configureTriggerSync(bool startTriggerIsLockstepped,
                                             bool isStartTriggerMaster,
                                             bool referenceTriggerIsLockstepped,
                                             bool isReferenceTriggerMaster) {
    // The four flags are logged in parameter order as words, for example
    // "configureTriggerSync(true,false,true,false)". Swapping two of them here would change the
    // expected text of tests without a compile error.
    record("configureTriggerSync",
           {argumentText(startTriggerIsLockstepped), argumentText(isStartTriggerMaster),
            argumentText(referenceTriggerIsLockstepped), argumentText(isReferenceTriggerMaster)});
}

// The returned adjustment comes from answers and is not derived from seconds. A call with true and
// 2.5e-9 logs "adjustTimebase(true,2.5e-9)".
double RecordingHardware::adjustTimebase(bool flag, double seconds) {
    record("adjustTimebase", {argumentText(flag), argumentText(seconds)});
    return answers.timebaseAdjustmentApplied;
}

void RecordingHardware::adjustCoarseTimebase(uint32_t steps) {
    record("adjustCoarseTimebase", {argumentText(steps)});
}

double RecordingHardware::getTimebaseAdjustment() {
    record("getTimebaseAdjustment", {});
    return answers.timebaseAdjustment;
}

void RecordingHardware::adjustReferenceTriggers(uint64_t recordNumber,
                                                const std::vector<int64_t>& adjustments,
                                                int32_t timeoutMs) {
    // The list counts as one argument and brings its own brackets: record 0, adjustments 1 and -2
    // and a timeout of 100 give "adjustReferenceTriggers(0,[1,-2],100)". Splitting an entry at its
    // commas would therefore break lists apart.
    record("adjustReferenceTriggers",
           {argumentText(recordNumber), argumentText(adjustments), argumentText(timeoutMs)});
}

double RecordingHardware::computeTriggerTimeOffset(uint64_t recordNumber, int32_t timeoutMs,
                                                   bool& valid) {
    // valid is an output, so its incoming value is left out of the log. The offset is returned
    // even when valid is set to false; the caller has to look at the flag.
    record("computeTriggerTimeOffset", {argumentText(recordNumber), argumentText(timeoutMs)});
    valid = answers.triggerTimeOffsetValid;
    return answers.triggerTimeOffset;
}

// The answer stays the same however many configuration calls came before; a test that needs it to
// change sets answers.pendingChanges itself.
bool RecordingHardware::hasPendingChanges() {
    record("hasPendingChanges", {});
    return answers.pendingChanges;
}

void RecordingHardware::configureChannel(int32_t channel, int32_t unusedA, int32_t unusedB,
                                         double impedance, double range, double offset) {
    // The two unused parameters are logged too, so tests can pin what is passed for them. Channel
    // 0 with zeros, 50.0, 1.0 and 0.0 gives "configureChannel(0,0,0,50,1,0)".
    record("configureChannel",
           {argumentText(channel), argumentText(unusedA), argumentText(unusedB),
            argumentText(impedance), argumentText(range), argumentText(offset)});
}

void RecordingHardware::getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) {
    // The vector is logged as it came in, before the answers are added, so an empty one prints as
    // "[]".
    record("getSupportedTriggerSourceKinds", {argumentText(kinds)});
    // Appends rather than replaces. A caller that passes the same vector twice without clearing it
    // gets the kinds twice, and its second log entry lists those from the first call.
    kinds.insert(kinds.end(), answers.supportedTriggerSourceKinds.begin(),
                 answers.supportedTriggerSourceKinds.end());
}

void RecordingHardware::configureAnalogTrigger(uint8_t channel, int32_t triggerType,
                                               uint64_t highLevelWord, uint64_t lowLevelWord,
                                               uint8_t highResolution, int32_t slopeOrWindowMode,
                                               int32_t autoTrigger, uint32_t longWaitTime,
                                               uint32_t shortWaitTime, int32_t coupling) {
    // The level words print as the signed products they carry.
    record("configureAnalogTrigger",
           {argumentText(channel), argumentText(triggerType),
            argumentText(static_cast<int64_t>(highLevelWord)),
            argumentText(static_cast<int64_t>(lowLevelWord)), argumentText(highResolution),
            argumentText(slopeOrWindowMode), argumentText(autoTrigger), argumentText(longWaitTime),
            argumentText(shortWaitTime), argumentText(coupling)});
}

void RecordingHardware::setTriggerTiming(uint64_t startToReference, uint64_t referenceToReference) {
    // Both values are unsigned 64-bit and print in full, without the exponent form used for
    // doubles.
    record("setTriggerTiming",
           {argumentText(startToReference), argumentText(referenceToReference)});
}

void RecordingHardware::setTriggerDelay(uint64_t delay) {
    record("setTriggerDelay", {argumentText(delay)});
}

void RecordingHardware::commitClockSettings(int32_t referenceClockSource, int32_t sampleClockSource,
                                            double referenceClockRate, double sampleClockRate) {
    // Clock sources print as integers and rates through doubleText, so a rate of 10000000.0
    // appears as "1e7".
    record("commitClockSettings",
           {argumentText(referenceClockSource), argumentText(sampleClockSource),
            argumentText(referenceClockRate), argumentText(sampleClockRate)});
}

void RecordingHardware::setReferenceClockExport(int32_t terminal) {
    record("setReferenceClockExport", {argumentText(terminal)});
}

void RecordingHardware::setDecimationFactor(int32_t factor) {
    record("setDecimationFactor", {argumentText(factor)});
}

void RecordingHardware::setCalibrationSignal(vusdo::CalSignal signal) {
    // The enumeration is logged by its numeric value, so renumbering CalSignal changes the text
    // that tests compare with.
    record("setCalibrationSignal", {argumentText(signal)});
}

void RecordingHardware::configureTriggerSource0(vusdo::TriggerType type,
                                                vusdo::TriggerSlope slope) {
    // The source index is part of the operation name, not an argument. The three
    // configureTriggerSource methods are thus selected, counted and made to fail separately.
    record("configureTriggerSource0", {argumentText(type), argumentText(slope)});
}

void RecordingHardware::configureTriggerSource1(vusdo::TriggerType type,
                                                vusdo::TriggerSlope slope) {
    record("configureTriggerSource1", {argumentText(type), argumentText(slope)});
}

void RecordingHardware::configureTriggerSource2(vusdo::TriggerType type,
                                                vusdo::TriggerSlope slope) {
    record("configureTriggerSource2", {argumentText(type), argumentText(slope)});
}

void RecordingHardware::setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                                double noiseLevel) {
    record("setSimulationParameters",
           {argumentText(resolution), argumentText(onboardMemorySize), argumentText(noiseLevel)});
}

// Starts nothing and changes no answer: getAcquisitionStatus reports the same value before and
// after this call.
void RecordingHardware::initiateAcquisition() {
    record("initiateAcquisition", {});
}

void RecordingHardware::abortAcquisition() {
    record("abortAcquisition", {});
}

double RecordingHardware::readTemperature() {
    record("readTemperature", {});
    return answers.temperature;
}

uint32_t RecordingHardware::getNumberOfChannels() {
    record("getNumberOfChannels", {});
    return answers.numberOfChannels;
}

uint64_t RecordingHardware::getHardwareTraits() {
    record("getHardwareTraits", {});
    return answers.hardwareTraits;
}

// Queries are logged like the setters, so an extra status read in the code under test changes
// calls() and may break a test that compares the whole log.
uint64_t RecordingHardware::readDatapathStatus() {
    record("readDatapathStatus", {});
    return answers.datapathStatus;
}

uint32_t RecordingHardware::constantQueryA() {
    record("constantQueryA", {});
    return answers.constantA;
}

uint8_t RecordingHardware::readChannelOverloadMask() {
    record("readChannelOverloadMask", {});
    return answers.channelOverloadMask;
}

bool RecordingHardware::isPllLocked() {
    record("isPllLocked", {});
    return answers.pllLocked;
}

void RecordingHardware::getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3,
                                             bool& flag4, bool& flag5) {
    // The six flags are outputs, so the entry has no arguments. If a failure is armed, record()
    // leaves the method here and the caller's flags keep their old values.
    record("getDeviceStatusFlags", {});
    flag0 = answers.statusFlags[0];
    flag1 = answers.statusFlags[1];
    flag2 = answers.statusFlags[2];
    flag3 = answers.statusFlags[3];
    flag4 = answers.statusFlags[4];
    flag5 = answers.statusFlags[5];
}

void RecordingHardware::sendSoftwareTrigger(int32_t kind) {
    record("sendSoftwareTrigger", {argumentText(kind)});
}

void RecordingHardware::getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t ignored,
                                               bool digitalCorrection, double& gain, double& offset,
                                               double impedance, double range,
                                               double verticalOffset, double bandwidth,
                                               double digitalRangeAdjust) {
    // gain and offset are outputs and are skipped, so positions in the log differ from the
    // signature: impedance is the seventh parameter but the fifth logged argument.
    record(
        "getScalingCoefficients",
        {argumentText(channel), argumentText(coupling), argumentText(ignored),
         argumentText(digitalCorrection), argumentText(impedance), argumentText(range),
         argumentText(verticalOffset), argumentText(bandwidth), argumentText(digitalRangeAdjust)});
    gain = answers.scalingGain;
    offset = answers.scalingOffset;
}

// The answer does not change from one poll to the next. With the default true a polling loop ends
// at its first look; with false it keeps getting false until answers is changed.
bool RecordingHardware::getAcquisitionStatus() {
    record("getAcquisitionStatus", {});
    return answers.acquisitionDone;
}

void RecordingHardware::configureFetchFifo(uint32_t depthInBytes) {
    record("configureFetchFifo", {argumentText(depthInBytes)});
}

void RecordingHardware::fetch(vusdo::FetchContext& context, int32_t timeoutMs) {
    // The context has no text form, so the fixed word "context" holds its place: a timeout of 100
    // logs "fetch(context,100)".
    record("fetch", {"context", argumentText(timeoutMs)});
    // Calling an empty std::function would throw bad_function_call, so without an action the
    // context stays untouched. The action gets the caller's context by reference, and an exception
    // it throws passes on to the caller.
    if (fetchAction) fetchAction(context, timeoutMs);
}

void RecordingHardware::configureAcquisition(uint64_t records, uint64_t recordLength,
                                             uint64_t pretriggerSamples, bool mustFitInMemory,
                                             uint32_t enabledChannelMask, uint64_t recordPadding) {
    record("configureAcquisition", {argumentText(records), argumentText(recordLength),
                                    argumentText(pretriggerSamples), argumentText(mustFitInMemory),
                                    argumentText(enabledChannelMask), argumentText(recordPadding)});
}

uint64_t RecordingHardware::getRecordStatus() {
    record("getRecordStatus", {});
    return answers.recordStatus;
}

uint64_t RecordingHardware::getAvailableSamples(uint64_t recordNumber, int32_t relativeTo,
                                                int64_t offset, const vusdo::FetchParameters&,
                                                bool& valid) {
    // The fetch parameters are unnamed in the signature because they neither appear in the log nor
    // influence the answer.
    record("getAvailableSamples",
           {argumentText(recordNumber), argumentText(relativeTo), argumentText(offset)});
    valid = answers.availableSamplesValid;
    return answers.availableSamples;
}

bool RecordingHardware::readTriggerStatus() {
    record("readTriggerStatus", {});
    return answers.triggerStatus;
}

bool RecordingHardware::isHardwareConfigured() {
    record("isHardwareConfigured", {});
    return answers.hardwareConfigured;
}

void RecordingHardware::calculateSettings(uint64_t records, uint64_t pretriggerSamples,
                                          uint64_t recordLength, uint32_t channelCount,
                                          uint64_t recordPadding, int32_t sampleWidthBits,
                                          uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                                          uint64_t& samplesPerRecord,
                                          uint64_t& acquiredPretrigger) {
    // Only the six inputs are logged. The four outputs are copied from answers without any
    // calculation, so a test has to choose values that fit the inputs it uses.
    record("calculateSettings", {argumentText(records), argumentText(pretriggerSamples),
                                 argumentText(recordLength), argumentText(channelCount),
                                 argumentText(recordPadding), argumentText(sampleWidthBits)});
    maxSamplesPerChannel = answers.maxSamplesPerChannel;
    maxRecords = answers.maxRecords;
    samplesPerRecord = answers.samplesPerRecord;
    acquiredPretrigger = answers.acquiredPretrigger;
}

void RecordingHardware::reinitialize() {
    record("reinitialize", {});
}

// Does not touch answers.hardwareConfigured, so isHardwareConfigured keeps its prepared value
// after this call.
void RecordingHardware::unconfigure() {
    record("unconfigure", {});
}

uint32_t RecordingHardware::constantQueryB() {
    record("constantQueryB", {});
    return answers.constantB;
}

void RecordingHardware::setProbeCompensationEnabled(bool enabled) {
    record("setProbeCompensationEnabled", {argumentText(enabled)});
}

uint32_t RecordingHardware::constantQueryC() {
    record("constantQueryC", {});
    return answers.constantC;
}

// Behaves like the other argument-free operations: it is logged and returns normally unless a
// failure is armed for it.
void RecordingHardware::notSupportedB() {
    record("notSupportedB", {});
}

std::string RecordingHardware::getDeviceInformation() {
    record("getDeviceInformation", {});
    return answers.deviceInformation;
}

void RecordingHardware::routesReleased(bool allReleased) {
    record("routesReleased", {argumentText(allReleased)});
}

void RecordingHardware::setInterleavingOffsetCorrectionEnabled(uint32_t channel, bool enabled) {
    record("setInterleavingOffsetCorrectionEnabled",
           {argumentText(channel), argumentText(enabled)});
}

void RecordingHardware::setChannelFilterMode(uint32_t channel, double highPassFrequency) {
    record("setChannelFilterMode", {argumentText(channel), argumentText(highPassFrequency)});
}

void RecordingHardware::setAdcInterleavingEngineFrozen(bool frozen) {
    record("setAdcInterleavingEngineFrozen", {argumentText(frozen)});
}

void RecordingHardware::setBandwidthLimit(uint32_t channel, int32_t coupling,
                                          bool digitalCorrection, bool skipOffsetSettling,
                                          double impedance, double range, double offset,
                                          double bandwidth, double digitalRangeAdjust) {
    // All nine parameters are inputs here and are logged in signature order.
    record("setBandwidthLimit",
           {argumentText(channel), argumentText(coupling), argumentText(digitalCorrection),
            argumentText(skipOffsetSettling), argumentText(impedance), argumentText(range),
            argumentText(offset), argumentText(bandwidth), argumentText(digitalRangeAdjust)});
}

}  // namespace hardware_test
