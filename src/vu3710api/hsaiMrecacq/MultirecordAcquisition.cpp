/*
 * Drives one multi-record acquisition block: it calculates and commits settings, starts and stops
 * the engine, and waits for records and streams them to a consumer. The constructor finds the
 * block and builds the parts; requireComplete guards the entry points when there was no block.
 * Committing keeps the requested settings in committed_ and the calculated ones in coerced_, and
 * fetches later read committed_ to learn whether records have a fixed length. A fetch runs
 * prepareTransfer, resolveRecordWindow and streamRecordWindow in that order, while
 * transferRecordWindow leaves out the middle step for a caller that already has its window.
 */
#include "hsaiMrecacq/MultirecordAcquisition.h"

#include <optional>
#include <string>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vumrecacq/EngineErrors.h"

namespace hsaiMrecacq {

namespace {

constexpr const char* kSource = "hsaiMrecacq/MultirecordAcquisition";
// Portion 0 commits all settings and 1 to 5 one group each. A new portion needs this limit raised
// and its own case in commitPortion, whose default branch stands for portion 5.
constexpr uint32_t kLastCommitPortion = 5;
// The largest 64-bit value, so that the chunk argument of streamRecordData sets no practical
// limit.
constexpr uint64_t kUnboundedChunk = ~uint64_t{0};

using vumrecacq::AcquisitionSettings;
using vumrecacq::HWTraits;
using vumrecacq::RecordInfo;
using vumrecacq_errors::Code;
using vumrecacq_errors::raise;
using vumrecacq_errors::runChecked;
using Status = nVUAPALS100::tStatus;

std::string fifoName(const char* prefix, uint8_t number) {
    return std::string(prefix) + std::to_string(unsigned{number});
}

// Selectors whose reference point depends on where the reference trigger came. For these
// waitForRecordSamples also waits for triggerCorrectionReceived, since enough samples alone do not
// settle the window's position.
bool triggerRelative(uint32_t selector) {
    return selector == vumrecacq::kRelativeToReferenceTrigger ||
           selector == vumrecacq::kRelativeToFirstPretriggerSample;
}

// The engine's sample a window at offset from the selector's reference point
// of the record info describes starts at; none before the engine's first.
std::optional<uint64_t> windowStart(const RecordInfo& info, uint32_t selector, int64_t offset) {
    // Selectors without a case below keep 0, so their offset counts from the engine's sample 0.
    uint64_t reference = 0;
    switch (selector) {
        case vumrecacq::kRelativeToFirstPretriggerSample:
            reference = static_cast<uint64_t>(info.firstSampleOffset);
            break;
        case vumrecacq::kRelativeToReferenceTrigger:
            reference = info.triggerPosition;
            break;
        case vumrecacq::kRelativeToMostRecentSample:
            reference = info.samplesWritten;
            break;
        default:
            break;
    }
    // Subtracting the converted offset from 0 gives its magnitude even for the lowest int64_t,
    // where plain negation would overflow. With reference 100, an offset of -150 has no start,
    // while -100 gives sample 0.
    if (offset < 0 && reference < 0 - static_cast<uint64_t>(offset)) return std::nullopt;
    // Unsigned addition wraps modulo 2^64, so a converted negative offset subtracts: reference 100
    // and offset -30 give 70.
    return reference + static_cast<uint64_t>(offset);
}

}  // namespace

// The state committed_ has before the first commit. completeSettings replaces the fields that
// callers can pass; the others, such as the grant times and the immediate trigger flags, carry
// over from here until commitPortion is given settings that differ.
AcquisitionSettings MultirecordAcquisition::defaultSettings() {
    AcquisitionSettings s;
    s.numberOfRecords = 1;
    s.numberOfSamples = 1000;
    s.pretriggerSamples = 0;
    s.finiteSamples = true;
    s.finiteRecords = true;
    s.variableSizedRecords = false;
    s.additionalSamples = 0;
    s.recordsMustFit = false;
    s.statusFifoRecordCapacity = 10000;
    s.timestampWordsPerRecord = 0;
    s.memoryArbitrationFlag = false;
    s.readGrantTime = 100;
    s.writeGrantTime = 100;
    s.immediateTrigger = false;
    s.immediateReferenceTrigger = false;
    s.immediateAdvanceTrigger = false;
    return s;
}

MultirecordAcquisition::MultirecordAcquisition(uint32_t session,
                                               vuifw::InstructionTarget& registerBus,
                                               vuifw::ContextInterface& context, uint8_t instance)
    : MultirecordAcquisition(session, registerBus, context, instance, platformEngineResources()) {}

MultirecordAcquisition::MultirecordAcquisition(uint32_t session,
                                               vuifw::InstructionTarget& registerBus,
                                               vuifw::ContextInterface& context, uint8_t instance,
                                               EngineResources& resources) {
    Status found;
    vuifw::ContextInterface* block = context.findSubsystem(kAcquisitionSubsystem, instance, found);
    // A missing block is no failure at this point: the object is left without its parts,
    // isComplete returns false, and guarded methods raise kResourceNotFound when they are called.
    if (found.isError() || block == nullptr) return;

    Status status;
    commandControl_ = std::make_unique<vumrecacq::CommandControl>(*block, registerBus, status, 0);
    // Once the block has been found, an error in building its command control is thrown out of the
    // constructor instead of leaving an incomplete object.
    Status::throwOnError(status);
    // Does not own: commandControl_ keeps the object, and createEngine and isComplete use this
    // pointer to it.
    commandControlView_ = commandControl_.get();
    HWTraits traits;
    // The traits are needed before the engine exists, because createEngine takes the FIFO numbers
    // from them and hands them to the calculator.
    runChecked([&](Status& s) { commandControl_->getHardwareTraits(traits, false, s); });
    createEngine(session, traits, resources);
}

// Both FIFOs are looked up before either is opened, so a name the bitfile lacks ends the
// construction with nothing opened.
void MultirecordAcquisition::createEngine(uint32_t session, const HWTraits& traits,
                                          EngineResources& resources) {
    const std::string statusName = fifoName("acq.status fifo ", traits.traitByte40);
    const std::string fetchName = fifoName("acq.fetch fifo ", traits.traitByte39);
    const uint32_t statusNumber =
        resources.findFifo(session, statusName.c_str(), EngineResources::kStatusFifoType);
    const uint32_t fetchNumber =
        resources.findFifo(session, fetchName.c_str(), EngineResources::kFetchFifoType);
    statusFifo_ = resources.openStatusFifo(session, statusNumber);
    fetchFifo_ = resources.openFetchFifo(session, fetchNumber);
    // The members keep ownership of the command control and the FIFOs, and the hardware control
    // works on those same objects, so they have to be there before it is built.
    hwControl_ = std::make_unique<vumrecacq::HWControl>(*commandControlView_, *statusFifo_,
                                                        *fetchFifo_);
    traitProvider_ = hwControl_.get();
    // Stops whatever the block may still be doing before the defaults are taken as current. The
    // defaults are just remembered here; nothing commits them to the hardware.
    hwControl_->abort();
    committed_ = defaultSettings();
    calculator_ = std::make_unique<vumrecacq::SettingsCalculator>(traits);
}

MultirecordAcquisition::~MultirecordAcquisition() {
    // An incomplete object may have a null hwControl_ and has no engine to stop.
    if (!isComplete()) return;
    try {
        // Destructors are noexcept by default, so an exception from abort would end the program if
        // it got past this block.
        hwControl_->abort();
    } catch (...) {
        // Nothing can be reported from here; the parts are deleted all the same.
    }
}

// Having commandControl_ is not enough: the result is true only after createEngine has also set up
// the FIFOs, the hardware control and the calculator.
bool MultirecordAcquisition::isComplete() const noexcept {
    return statusFifo_ && fetchFifo_ && commandControlView_ != nullptr && hwControl_ &&
           traitProvider_ != nullptr && calculator_;
}

// Comes before the parts are dereferenced, so that a missing block shows up as an error status and
// not as a null pointer access.
void MultirecordAcquisition::requireComplete() const {
    if (!isComplete())
        raise(Code{vuerr::kResourceNotFound, "nVUAPALS100_tStatus_kResourceNotFound"}, kSource,
              __LINE__, "the FPGA has no multi-record acquisition block");
}

void MultirecordAcquisition::initiate() {
    requireComplete();
    hwControl_->prepare();
    hwControl_->initiate();
    // Cleared only after both calls have returned, so an exception from either leaves the flag as
    // it was.
    stopped_ = false;
}

void MultirecordAcquisition::unconfigure() {
    requireComplete();
    hwControl_->unconfigure();
}

void MultirecordAcquisition::abort() {
    requireComplete();
    hwControl_->abort();
    // While this is set, the loop in waitForRecordSamples ends after its current pass even if the
    // record is short of samples.
    stopped_ = true;
}

vumrecacq::AcquisitionStatus MultirecordAcquisition::getStatus() {
    requireComplete();
    vumrecacq::AcquisitionStatus status{};
    hwControl_->getAcquisitionStatus(true, status);
    return status;
}

uint64_t MultirecordAcquisition::getTimestampWordsPerRecord() {
    requireComplete();
    uint64_t words = 0;
    // The result is the return value; words is there only because the call takes an output
    // argument.
    return hwControl_->getTimestampWordsPerRecord(words);
}

void MultirecordAcquisition::getRecordTimestamps(uint64_t record, std::vector<uint64_t>& buffer,
                                                 uint64_t& written) {
    requireComplete();
    // The buffer is not resized. Its present size is the capacity, so the caller has to size it
    // beforehand; reserving alone leaves a capacity of 0 here.
    hwControl_->getRecordTimestamps(record, buffer.data(), buffer.size(), &written);
}

// Tells how many samples a fetch from this position could get. The engine is asked first, and for
// a bounded record the answer is then worked out again from the span and the record's status.
uint64_t MultirecordAcquisition::getAvailableSamples(uint64_t record, uint32_t selector,
                                                     int64_t offset,
                                                     const vumrecacq::RecordSpan* span) {
    requireComplete();
    // A start the fetch refuses is refused here as the fetch refuses it.
    hwControl_->checkFetchRange(record, 1, selector, 0, offset);
    // The record's end counts only if the caller gives a span with a non-zero length and the
    // committed settings have finite samples. Otherwise the engine's own count is returned.
    const bool bounded = span != nullptr && span->length != 0 && committed_.finiteSamples;
    // The window fetchRecord takes (see there).
    if (bounded && selector == vumrecacq::kRelativeToStartOfRecord && offset >= 0)
        selector = vumrecacq::kRelativeToFirstPretriggerSample;
    uint64_t available = 0;
    const uint64_t written = hwControl_->getAvailableSamples(record, selector, offset, available);
    // The record status is read only when there are samples to limit.
    if (!bounded || written == 0) return written;
    RecordInfo info;
    hwControl_->getRecordStatus(record, info);
    // The caller's span is const, so a copy is moved. Its first counts from the record's first
    // sample and becomes an engine position here: 200 with a firstSampleOffset of 50 gives 250.
    vumrecacq::RecordSpan placed = *span;
    placed.first += static_cast<uint64_t>(info.firstSampleOffset);
    const std::optional<uint64_t> first = windowStart(info, selector, offset);
    // For a bounded record the engine's count has served only for the test against 0. A start
    // before the engine's first sample yields 0 here, whereas waitForRecordSamples raises an error
    // for it.
    return first ? vumrecacq::samplesLeftInRecord(placed, info, selector, offset, *first) : 0;
}

void MultirecordAcquisition::configureFetchFifo(uint64_t depth) {
    requireComplete();
    hwControl_->configureFetchFifo(depth);
}

void MultirecordAcquisition::adjustReferenceTriggers(uint64_t firstRecord,
                                                     const std::vector<int64_t>& adjustments,
                                                     int32_t timeoutMs) {
    requireComplete();
    hwControl_->adjustReferenceTriggers(firstRecord, adjustments.data(), adjustments.size(),
                                        timeoutMs);
}

uint64_t MultirecordAcquisition::getMemorySize() {
    requireComplete();
    HWTraits traits;
    traitProvider_->getHardwareTraits(traits, false);
    return vumrecacq::memoryBytes(traits);
}

AcquisitionSettings MultirecordAcquisition::completeSettings(
    bool finiteRecords, bool finiteSamples, uint64_t numberOfRecords, uint64_t numberOfSamples,
    uint64_t pretriggerSamples, uint64_t additionalSamples, bool recordsMustFit,
    uint32_t timestampWordsPerRecord, uint32_t statusFifoRecordCapacity) const {
    // Starting from the last committed settings keeps the fields that have no parameter. The
    // result is a copy: committed_ changes only when commitPortion stores it.
    AcquisitionSettings s = committed_;
    s.numberOfRecords = numberOfRecords;
    s.numberOfSamples = numberOfSamples;
    s.pretriggerSamples = pretriggerSamples;
    s.finiteSamples = finiteSamples;
    s.finiteRecords = finiteRecords;
    s.additionalSamples = additionalSamples;
    s.recordsMustFit = recordsMustFit;
    s.statusFifoRecordCapacity = statusFifoRecordCapacity;
    s.timestampWordsPerRecord = timestampWordsPerRecord;
    return s;
}

// Tries out a configuration without committing it: a local calculator works on freshly read
// traits, and committed_, coerced_ and calculator_ stay as they are. The outputs are assigned
// after the calculation, so an exception leaves them untouched.
void MultirecordAcquisition::calculateSettings(
    bool finiteRecords, bool finiteSamples, uint64_t numberOfRecords, uint64_t numberOfSamples,
    uint64_t pretriggerSamples, uint64_t additionalSamples, bool recordsMustFit,
    uint32_t timestampWordsPerRecord, uint32_t statusFifoRecordCapacity, uint32_t channelCount,
    bool validate, uint64_t& hwNumberOfRecords, uint64_t& recordSlots, uint64_t& recordSlotSize,
    uint64_t& recordSlotsThatFit, uint64_t& maxSamplesPerRecord, uint64_t& coercedNumberOfSamples,
    uint64_t& coercedPretriggerSamples) {
    requireComplete();
    HWTraits traits;
    traitProvider_->getHardwareTraits(traits, false);
    // A channel count of 0 calculates with the traits as they were read. Any other count spreads
    // the same samples per clock over that many channels: samplesPerClock 4 and traitWord26 2 make
    // 8, so one channel gets 8 and four get 2 each, while three are refused because 8 does not
    // divide evenly.
    if (channelCount != 0) {
        const uint32_t perClock = traits.samplesPerClock * traits.traitWord26;
        if (perClock % channelCount != 0)
            raise(Code{vuerr::kInvalidParameter, "nVUAPALS100_tStatus_kInvalidParameter"},
                  kSource, __LINE__, "one or more arguments are invalid");
        // These three fields have to change together, so that samplesPerClock times traitWord26
        // still equals perClock and pointSize matches the new count.
        traits.traitWord26 = channelCount;
        traits.samplesPerClock = perClock / channelCount;
        traits.pointSize = traits.traitWord23 * channelCount;
    }
    vumrecacq::SettingsCalculator calculator(traits);
    const AcquisitionSettings in =
        completeSettings(finiteRecords, finiteSamples, numberOfRecords, numberOfSamples,
                         pretriggerSamples, additionalSamples, recordsMustFit,
                         timestampWordsPerRecord, statusFifoRecordCapacity);
    AcquisitionSettings out;
    vumrecacq::HWSettingsExtended hw;
    calculator.calculateExtended(in, validate, out, hw);
    // The slot layout comes from the hardware settings, while the limits and the coerced sample
    // counts come from the adjusted acquisition settings.
    hwNumberOfRecords = hw.recordSettings.numberOfRecords;
    recordSlots = hw.recordSettings.recordSlots;
    recordSlotSize = hw.recordSettings.recordSlotSize;
    recordSlotsThatFit = out.recordSlotsThatFit;
    maxSamplesPerRecord = out.maxSamplesPerRecord;
    coercedNumberOfSamples = out.numberOfSamples;
    coercedPretriggerSamples = out.pretriggerSamples;
}

void MultirecordAcquisition::configureAcquisition(
    bool finiteRecords, bool finiteSamples, uint64_t numberOfRecords, uint64_t numberOfSamples,
    uint64_t pretriggerSamples, uint64_t additionalSamples, bool recordsMustFit,
    uint32_t timestampWordsPerRecord, uint32_t statusFifoRecordCapacity,
    uint64_t& recordSlotsThatFit, uint64_t& maxSamplesPerRecord) {
    requireComplete();
    const AcquisitionSettings settings =
        completeSettings(finiteRecords, finiteSamples, numberOfRecords, numberOfSamples,
                         pretriggerSamples, additionalSamples, recordsMustFit,
                         timestampWordsPerRecord, statusFifoRecordCapacity);
    // Comes before the traits are read, so the calculation uses what the hardware control reports
    // after the update.
    hwControl_->updateSamplingTraits(vumrecacq::SamplingTraits{}, true);
    HWTraits traits;
    traitProvider_->getHardwareTraits(traits, false);
    commitPortion(settings, 0, traits);
    // Takes the capacity as the calculation coerced it, not as requested, so it has to follow
    // commitPortion, which fills coerced_. The two outputs below depend on the same order.
    hwControl_->configureStatusFifo(coerced_.statusFifoRecordCapacity);
    hwControl_->updateSampleFormatTraits(vumrecacq::SampleFormatTraits{}, true);
    recordSlotsThatFit = coerced_.recordSlotsThatFit;
    maxSamplesPerRecord = coerced_.maxSamplesPerRecord;
}

// The whole set of settings is recalculated whichever portion is asked for; the portion only
// selects which part of the result goes to the hardware control.
void MultirecordAcquisition::commitPortion(const AcquisitionSettings& settings, uint32_t portion,
                                           const HWTraits& traits) {
    requireComplete();
    committed_ = settings;
    calculator_ = std::make_unique<vumrecacq::SettingsCalculator>(traits);
    AcquisitionSettings coerced;
    vumrecacq::HWSettingsExtended hw;
    calculator_->calculateExtended(settings, true, coerced, hw);
    coerced_ = coerced;
    // Without this check the default branch below would take any larger number for portion 5 and
    // commit the write grant time.
    if (portion > kLastCommitPortion)
        raise(Code{vuerr::kInvalidParameter, "vuapalerr_invalidParameter"}, kSource, __LINE__,
              "invalid commit portion");
    vumrecacq::HWControl& core = *hwControl_;
    // Each case hands over its values first and commits them second, because the commit calls are
    // not given the values themselves.
    switch (portion) {
        case 0:
            core.receiveSettingsExtended(hw);
            core.commitAllSettings(true);
            break;
        case 1:
            core.setRecordSettings(hw.recordSettings);
            core.commitRecordSettings(true);
            break;
        case 2:
            core.setSampleCounts(hw.sampleCounts);
            core.commitSampleCounts(true);
            break;
        case 3:
            core.setImmediateTriggers(hw.immediateTriggers);
            core.commitImmediateTriggers(true);
            break;
        case 4:
            core.setReadGrantTime(hw.readGrantTime);
            core.commitReadGrantTime(true);
            break;
        default:
            core.setWriteGrantTime(hw.writeGrantTime);
            core.commitWriteGrantTime(true);
            break;
    }
}

// Polls until the requested window is there or nothing more is to be expected, then turns the
// record's final state into an error or a start position. A return does not promise sampleCount
// samples: a timeout of 0, a stopped engine or an already acquired record can end the wait with
// fewer.
void MultirecordAcquisition::waitForRecordSamples(uint64_t record, uint32_t selector,
                                                  uint64_t sampleCount, int64_t offset,
                                                  int32_t timeoutMs, uint64_t& firstSample,
                                                  uint64_t& available, RecordInfo& info) {
    // One pass asks for the window and then reads the record's status. Clearing info first keeps
    // values of an earlier pass from surviving into this one.
    auto poll = [&] {
        hwControl_->fetchRangeAndWait(record, selector, sampleCount, offset, timeoutMs,
                                      firstSample, available);
        info = RecordInfo{};
        hwControl_->getRecordStatus(record, info);
    };
    // A timeout of 0 makes a single pass and takes what is there, with no timeout error from this
    // method. -1 waits without a deadline, and lower values are refused.
    if (timeoutMs == 0) {
        poll();
    } else {
        if (timeoutMs < -1)
            raise(VUMRECACQ_CODE(kErrorInvalidTimeout), kSource, __LINE__,
                  "timeout val must be >= -1");
        const bool bounded = timeoutMs != -1;
        // Milliseconds become nanoseconds: 250 gives 250000000. The widening comes before the
        // multiplication because 2148 ms would already exceed 32 bits. A monotonic clock keeps
        // changes of the system time from moving the deadline.
        const int64_t deadline =
            bounded ? nVUAPAL000::monotonicNanoseconds() + int64_t{timeoutMs} * 1000000 : 0;
        for (bool firstPass = true;; firstPass = false) {
            // A pass returns at once when the fetch manager's window is there
            // but the record is not (a trigger still to come): pause before
            // the next one instead of spinning on the bus.
            if (!firstPass) hwControl_->pauseBetweenFetchPolls();
            poll();
            // With 1500 samples written and a window starting at 1000, 500 are there: enough for a
            // request of 400, but not for one of 600. A request for 0 samples is satisfied at
            // once.
            bool enough = info.samplesWritten - firstSample >= sampleCount;
            if (triggerRelative(selector)) enough = enough && info.triggerCorrectionReceived;
            // An acquired record gets no further samples and a stopped engine writes none, so
            // waiting longer could not help in either case.
            if (stopped_ || info.state == vumrecacq::kAcquired || enough) break;
            // Tested after the poll and the exit conditions, so at least one pass is made and a
            // window that arrives in a late pass is still accepted.
            if (bounded && nVUAPAL000::monotonicNanoseconds() >= deadline)
                raise(VUMRECACQ_CODE(kErrorTimeoutError), kSource, __LINE__,
                      "operation timed out");
        }
    }
    // An overwritten record is left to the next check, so that it is reported as lost data and not
    // as a missing trigger position.
    if ((info.state == vumrecacq::kAcquiring || info.state == vumrecacq::kAcquired) &&
        triggerRelative(selector) && !info.triggerCorrectionReceived) {
        // A trigger-relative fetch whose trigger position never became final.
        raise(Code{vucodes::kTriggerNotFinal.code, vucodes::kTriggerNotFinal.constant}, kSource,
              __LINE__, "the record's reference trigger position is not known");
    }
    if (info.state == vumrecacq::kOverwritten)
        raise(VUMRECACQ_CODE(kErrorDataOverwritten), kSource, __LINE__,
              vumrecacq_errors::kMessageDataOverwritten);
    // A request for no samples takes its start from the record status just read, replacing the
    // position the poll delivered.
    if (sampleCount == 0) {
        const std::optional<uint64_t> first = windowStart(info, selector, offset);
        if (!first)
            raise(VUMRECACQ_CODE(kErrorInvalidOffset), kSource, __LINE__,
                  "request starts before the record's first sample");
        firstSample = *first;
    }
}

// Turns a request relative to a selector into a first sample and a count in engine positions,
// after waiting for the record. For a bounded record it also places the span and applies the
// record's limits.
void MultirecordAcquisition::resolveRecordWindow(uint64_t record, uint32_t selector,
                                                 uint64_t sampleCount, int32_t timeoutMs,
                                                 int64_t offset, vumrecacq::RecordSpan* span,
                                                 uint64_t& first, uint64_t& available) {
    requireComplete();
    // Same condition as in getAvailableSamples; the two have to agree, or the count announced
    // there would not match the window taken here.
    const bool bounded = span != nullptr && span->length != 0 && committed_.finiteSamples;
    // A record of finite samples starts at its first pretrigger sample,
    // wherever the trigger came: so does a fetch from its start. (A negative
    // offset from the start is refused as such.)
    if (bounded && selector == vumrecacq::kRelativeToStartOfRecord && offset >= 0)
        selector = vumrecacq::kRelativeToFirstPretriggerSample;
    RecordInfo info;
    waitForRecordSamples(record, selector, sampleCount, offset, timeoutMs, first, available, info);
    if (bounded) {
        // Changes the caller's span in place, from a position within the record to one in the
        // engine's numbering. Passing the same span again without resetting first would add the
        // offset twice.
        span->first += static_cast<uint64_t>(info.firstSampleOffset);
        vumrecacq::keepWithinRecord(*span, info, selector, sampleCount, offset, first, available);
    } else if (span != nullptr) {
        // A span that sets no bound is still written to, so the caller cannot rely on its earlier
        // first after the call.
        span->first = 0;
    }
}

bool MultirecordAcquisition::stillWritingAsTakenIn() const {
    requireComplete();
    return hwControl_->isRunningAsTakenIn();
}

void MultirecordAcquisition::prepareTransfer(const uint64_t* timestampBuffer,
                                             bool channelSelectionChanged) {
    requireComplete();
    // The buffer is required even when no timestamp words are wanted, since both branches of
    // streamRecordWindow pass it on.
    if (timestampBuffer == nullptr)
        raise(Code{vuerr::kSoftwareFault, "nVUAPALS100_tStatus_kSoftwareFault"}, kSource,
              __LINE__, "timestamp buffer is missing");
    // The same refresh that ends configureAcquisition, repeated before the data is streamed
    // because the sample format may depend on the selected channels.
    if (channelSelectionChanged)
        hwControl_->updateSampleFormatTraits(vumrecacq::SampleFormatTraits{}, true);
}

void MultirecordAcquisition::fetchRecord(
    uint64_t record, uint32_t selector, uint64_t sampleCount, int32_t timeoutMs, int64_t offset,
    vumrecacq::DataConsumerStrategyInterface& consumer, uint64_t& firstSample,
    uint64_t* timestampBuffer, uint64_t timestampCapacity, uint64_t timestampWordsWanted,
    uint64_t& timestampWordsWritten, bool channelSelectionChanged, vumrecacq::RecordSpan* span) {
    // Runs ahead of the wait, so a missing timestamp buffer is refused at once and not after the
    // timeout.
    prepareTransfer(timestampBuffer, channelSelectionChanged);
    uint64_t first = 0;
    uint64_t available = 0;
    resolveRecordWindow(record, selector, sampleCount, timeoutMs, offset, span, first, available);
    streamRecordWindow(record, first, available, timeoutMs, consumer, firstSample,
                       timestampBuffer, timestampCapacity, timestampWordsWanted,
                       timestampWordsWritten);
}

// The second half of fetchRecord for a window that is already resolved. It neither waits for the
// record nor checks its state or trims the window, so first and available have to come from
// resolveRecordWindow or an equal source.
void MultirecordAcquisition::transferRecordWindow(
    uint64_t record, uint64_t first, uint64_t available, int32_t timeoutMs,
    vumrecacq::DataConsumerStrategyInterface& consumer, uint64_t& firstSample,
    uint64_t* timestampBuffer, uint64_t timestampCapacity, uint64_t timestampWordsWanted,
    uint64_t& timestampWordsWritten, bool channelSelectionChanged) {
    prepareTransfer(timestampBuffer, channelSelectionChanged);
    streamRecordWindow(record, first, available, timeoutMs, consumer, firstSample,
                       timestampBuffer, timestampCapacity, timestampWordsWanted,
                       timestampWordsWritten);
}

void MultirecordAcquisition::streamRecordWindow(
    uint64_t record, uint64_t first, uint64_t available, int32_t timeoutMs,
    vumrecacq::DataConsumerStrategyInterface& consumer, uint64_t& firstSample,
    uint64_t* timestampBuffer, uint64_t timestampCapacity, uint64_t timestampWordsWanted,
    uint64_t& timestampWordsWritten) {
    // An empty window makes no data request and does not call the consumer, but the record's
    // timestamps are still delivered.
    if (available != 0) {
        hwControl_->requestRecordFetch(record, first, available, vumrecacq::RecordRequestOptions{});
        vumrecacq::RecordDataInfo progress;
        progress.timestampBuffer = timestampBuffer;
        progress.timestampCapacity = timestampCapacity;
        progress.timestampWordsWanted = timestampWordsWanted;
        // Points at the caller's own variable, so the word count reaches the caller without a copy
        // afterwards.
        progress.timestampWordsOut = &timestampWordsWritten;
        // The cast turns a timeout of -1 into 0xFFFFFFFF, the largest 32-bit value.
        hwControl_->streamRecordData(kUnboundedChunk, false, static_cast<uint32_t>(timeoutMs),
                                     consumer, progress);
        // Reports the start recorded in progress during streaming; the other branch has no such
        // record and returns the requested position.
        firstSample = progress.chunkFirstSample;
    } else {
        hwControl_->getRecordTimestamps(record, timestampBuffer, timestampCapacity,
                                        &timestampWordsWritten);
        firstSample = first;
    }
}

}  // namespace hsaiMrecacq
