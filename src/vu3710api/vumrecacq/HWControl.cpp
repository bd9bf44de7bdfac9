/*
 * Turns engine operations into calls on the command control, the status processor, the state
 * manager or the fetch manager. Settings go to the command control first and are then kept in
 * settings_, from which prepare sizes the record tables before the state manager makes its
 * transition. The status processor and the fetch manager are built on references to the same
 * tables and request queue, so both work on one copy. Trait changes are merged into traits_ and
 * passed on through the state manager. Requests for record data and reads of it first pass
 * requireRunning, so the acquisition has to be set up and initiated before them.
 */
#include "vumrecacq/HWControl.h"

#include "vumrecacq/EngineErrors.h"
#include "vumrecacq/RecordDataStream.h"

namespace vumrecacq {

namespace {

using vumrecacq_errors::runChecked;
using Status = nVUAPALS100::tStatus;

// Starting mode for the waits of both the status processor and the fetch manager; setWaitStrategy
// replaces it later in both.
constexpr int32_t kYieldWaits = WaitStrategy::kYield;
constexpr uint32_t kFetchFifoProperty = 8;

}  // namespace

// Members are built in the order the class declares them, whatever the order of this list. The
// state manager is given the address of fetchManager_ before that member is built, so its
// constructor may keep the pointer but must not call through it. The same care applies to *this,
// whose traits_ are still all zero until the body below has run.
HWControl::HWControl(CommandControlInterface& commandControl, StatusFifo& statusFifo,
                     FetchFifoElements& fetchFifo)
    : commandControl_(commandControl),
      fetchFifo_(&fetchFifo),
      statusProcessor_(commandControl_, statusFifo, pendingRequests_, recordSlotTable_,
                       recordTimestamps_, kYieldWaits),
      stateManager_({&commandControl_, &statusProcessor_, &fetchManager_}, *this,
                    {&statusProcessor_, &fetchManager_}, *this,
                    {&statusProcessor_, &fetchManager_}),
      fetchManager_(commandControl_, statusProcessor_, fetchFifo, recordSlotTable_,
                    recordTimestamps_, pendingRequests_, kYieldWaits) {
    // Runs once all parts are built; an error here leaves the constructor as an exception, and the
    // members already built are destroyed again.
    runChecked([&](Status& s) { commandControl_.getHardwareTraits(traits_, false, s); });
}

// The hardware is written first, so a failure that throws leaves settings_ at the last values that
// were accepted.
void HWControl::receiveSettings(const HWSettings& settings) {
    runChecked([&](Status& s) { commandControl_.setSettings(settings, s); });
    // Assigns just the base part: memoryArbitrationFlag, which the plain settings do not carry,
    // keeps its earlier value.
    static_cast<HWSettings&>(settings_) = settings;
}

// Works in two steps, the base settings and then the flag. If the second step throws, the first
// has already taken effect in both the command control and settings_.
void HWControl::receiveSettingsExtended(const HWSettingsExtended& settings) {
    HWControlInterface& self = *this;
    self.receiveSettings(settings);
    self.setMemoryArbitrationFlag(settings.memoryArbitrationFlag);
}

// The copy kept here is what prepareRecordBuffers and getTimestampWordsPerRecord read later, so a
// new slot count changes the tables only at the next sizing.
void HWControl::setRecordSettings(const RecordSettings& settings) {
    runChecked([&](Status& s) { commandControl_.setRecordSettings(settings, s); });
    settings_.recordSettings = settings;
}

void HWControl::setSampleCounts(const SampleCountSettings& settings) {
    runChecked([&](Status& s) { commandControl_.setSampleCounts(settings, s); });
    settings_.sampleCounts = settings;
}

void HWControl::setImmediateTriggers(const ImmediateTriggerSettings& settings) {
    runChecked([&](Status& s) { commandControl_.setImmediateTriggers(settings, s); });
    settings_.immediateTriggers = settings;
}

void HWControl::setMemoryArbitrationFlag(const bool& flag) {
    runChecked([&](Status& s) { commandControl_.setMemoryArbitrationFlag(flag, s); });
    settings_.memoryArbitrationFlag = flag;
}

void HWControl::setReadGrantTime(uint32_t clocks) {
    runChecked([&](Status& s) { commandControl_.setReadGrantTime(clocks, s); });
    settings_.readGrantTime = clocks;
}

void HWControl::setWriteGrantTime(uint32_t clocks) {
    runChecked([&](Status& s) { commandControl_.setWriteGrantTime(clocks, s); });
    settings_.writeGrantTime = clocks;
}

// The configuration is kept by the fetch manager and not in settings_, so getSettings does not
// show it. applyFetchFifoConfiguration is the separate step that puts it to use.
void HWControl::setFetchFifoConfiguration(const FetchFifoConfiguration& configuration) {
    FetchManagerInterface& fetch = fetchManager_;
    fetch.setFetchFifoConfiguration(configuration);
}

// Hands over the capacity alone; configureStatusFifo is the call that also configures the FIFO
// with it.
void HWControl::setStatusFifoDepth(const StatusFifoDepth& depth) {
    statusProcessor_.setStatusFifoRecordCapacity(depth.records);
}

uint64_t HWControl::readFetchFifoProperty() {
    uint64_t value = 0;
    runChecked([&](Status& s) { value = fetchFifo_->getPropertyU64(kFetchFifoProperty, s); });
    return value;
}

// With refresh set, the argument is not looked at: the command control renews its sampling traits
// and the whole record is read back. Otherwise the three supplied words overwrite those in traits_
// and the rest stays. Either way the complete record is distributed, so the engine parts do not
// work from a partly updated set.
void HWControl::updateSamplingTraits(const SamplingTraits& traits, bool refresh) {
    if (refresh) {
        runChecked([&](Status& s) { commandControl_.refreshSamplingTraits(s); });
        // Reads with refresh off because the line above has just renewed the values in the command
        // control.
        runChecked([&](Status& s) { commandControl_.getHardwareTraits(traits_, false, s); });
    } else {
        traits_.traitWord23 = traits.traitWord23;
        traits_.samplesPerClock = traits.samplesPerClock;
        traits_.traitWord26 = traits.traitWord26;
        // pointSize depends on two of the replaced words and has to follow them: with traitWord23
        // = 2 and traitWord26 = 4 it becomes 8. The product is 32 bits wide and would wrap beyond
        // that.
        traits_.pointSize = traits.traitWord23 * traits.traitWord26;
    }
    stateManager_.distributeHardwareTraits(traits_);
}

// Same scheme as updateSamplingTraits, but nothing is derived: bytesPerSample is taken as
// supplied, not worked out from sampleSizeBits. For 12-bit samples, bytesPerSampleFor would give
// (12 + 7) / 8 = 2. pointSize is left alone.
void HWControl::updateSampleFormatTraits(const SampleFormatTraits& traits, bool refresh) {
    if (refresh) {
        runChecked([&](Status& s) { commandControl_.refreshSampleFormatTraits(s); });
        runChecked([&](Status& s) { commandControl_.getHardwareTraits(traits_, false, s); });
    } else {
        traits_.sampleSizeBits = traits.sampleSizeBits;
        traits_.traitWord28 = traits.traitWord28;
        traits_.traitWord33 = traits.traitWord33;
        traits_.bytesPerSample = traits.bytesPerSample;
    }
    stateManager_.distributeHardwareTraits(traits_);
}

// Gives both tables one entry per slot and each timestamp row the configured number of words.
// Entries that survive a resize keep their contents, so this sizes the tables but does not reset
// them. With zero slots both end up empty and the loop has nothing to do.
void HWControl::prepareRecordBuffers() {
    const uint64_t slots = settings_.recordSettings.recordSlots;
    const uint64_t words = settings_.recordSettings.timestampWordsPerRecord;
    // Has to be taken before the resize, which would make the two sizes equal.
    const bool grew = slots > recordSlotTable_.size();
    recordSlotTable_.resize(slots);
    recordTimestamps_.resize(slots);
    // The first row can stand for all, since the loop below gives every row the same length, but
    // only if no rows were added. Going from 4 to 6 slots with 2 words each, row 0 still has 2
    // words while rows 4 and 5 are empty, so the loop must run.
    if (!grew && !recordTimestamps_.empty() && recordTimestamps_.front().size() == words) return;
    for (std::vector<uint64_t>& timestamps : recordTimestamps_) timestamps.resize(words);
}

// The tables come first: the status processor and the fetch manager refer to them and are among
// the parts the state manager was given, so they find the new sizes during the transition.
void HWControl::prepare() {
    prepareRecordBuffers();
    stateManager_.prepare();
}

// The state manager goes first, while the tables its parts refer to still have their entries. If
// it throws, the tables are left as they were.
void HWControl::unconfigure() {
    stateManager_.unconfigure();
    recordSlotTable_.clear();
    recordTimestamps_.clear();
    // Clearing already frees the words of each row; this asks the vector to give up the array of
    // rows as well.
    recordTimestamps_.shrink_to_fit();
}

void HWControl::requestStatusUpdate() {
    runChecked([&](Status& s) { commandControl_.requestStatusUpdate(s); });
}

// The capacity must be set before the status processor configures the FIFO, which happens at once
// here and not through the state manager.
void HWControl::configureStatusFifo(uint64_t records) {
    HWControlInterface& self = *this;
    self.setStatusFifoDepth(StatusFifoDepth{records});
    statusProcessor_.configureStatusFifo();
}

// Answers from the stored settings without touching the hardware, so it works in any acquisition
// state. The result is both returned and written to the argument.
uint64_t HWControl::getTimestampWordsPerRecord(uint64_t& words) {
    words = settings_.recordSettings.timestampWordsPerRecord;
    return words;
}

void HWControl::getRecordTimestamps(uint64_t record, uint64_t* buffer, uint64_t capacity,
                                    uint64_t* wordsReturned) {
    requireRunning();
    // A size_t of its own, because the processor reports through a size_t pointer while the
    // caller's is uint64_t. The caller's value is written only after the call has succeeded, and
    // may be left out by passing null.
    size_t returned = 0;
    statusProcessor_.getRecordTimestamps(record, buffer, capacity, &returned);
    if (wordsReturned != nullptr) *wordsReturned = returned;
}

// Stores the configuration first and then applies it through the state manager, as the second call
// takes no depth of its own.
void HWControl::configureFetchFifo(uint64_t depth) {
    HWControlInterface& self = *this;
    self.setFetchFifoConfiguration(FetchFifoConfiguration{depth, 0});
    self.applyFetchFifoConfiguration();
}

void HWControl::adjustReferenceTriggers(uint64_t firstRecord, const int64_t* adjustments,
                                        size_t count, int32_t timeoutMs) {
    requireRunning();
    statusProcessor_.adjustReferenceTriggers(firstRecord, adjustments, count, timeoutMs);
}

void HWControl::getReferenceTriggerCorrections(uint64_t firstRecord, uint32_t count,
                                               int32_t timeoutMs, int32_t* buffer,
                                               size_t capacity, size_t* delivered) {
    requireRunning();
    statusProcessor_.getReferenceTriggerCorrections(firstRecord, count, timeoutMs, buffer,
                                                    capacity, delivered);
}

void HWControl::requestRecordFetch(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                                   const RecordRequestOptions& options) {
    requireRunning();
    fetchManager_.requestRecord(record, firstSample, sampleCount, options);
}

void HWControl::acquireFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                   const uint8_t*& data, uint64_t& byteCount,
                                   RecordDataInfo& info, bool& chunkDone,
                                   uint32_t& bytesPerSampleWord) {
    requireRunning();
    fetchManager_.readRecordData(maxSamples, checkOverflow, timeoutMs, data, byteCount, info,
                                 chunkDone, bytesPerSampleWord);
}

void HWControl::transferFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                    const uint8_t*& data, uint64_t& byteCount,
                                    RecordDataInfo& info, bool& chunkDone,
                                    uint32_t& bytesPerSampleWord) {
    requireRunning();
    fetchManager_.readRecordDataDirect(maxSamples, checkOverflow, timeoutMs, data, byteCount,
                                       info, chunkDone, bytesPerSampleWord);
}

void HWControl::releaseFetchedData(uint64_t byteCount) {
    requireRunning();
    fetchManager_.releaseRecordData(byteCount);
}

void HWControl::getFetchBacklog(uint64_t& requests) {
    requireRunning();
    requests = fetchManager_.getOutstandingRequestCount();
}

bool HWControl::fetchRangeAndWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                  int64_t offset, int32_t timeoutMs, uint64_t& firstSample,
                                  uint64_t& available) {
    requireRunning();
    // Receives the record information the fetch manager fills in; this variant has no parameter
    // for it, so it is dropped on return.
    RecordInfo work;
    return fetchManager_.waitForRecordData(record, selector, sampleCount, offset, timeoutMs, work,
                                           firstSample, available);
}

bool HWControl::fetchRangeUntil(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                int64_t offset, int64_t deadline, uint64_t& firstSample,
                                uint64_t& available, RecordInfo& info) {
    requireRunning();
    return fetchManager_.waitForRecordDataUntil(record, selector, sampleCount, offset, deadline,
                                                false, info, firstSample, available);
}

// Shares the fetch manager call with fetchRangeUntil, with kNoDeadline as deadline and the flag
// before info set to true instead of false.
bool HWControl::fetchRangeNoWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                 int64_t offset, uint64_t& firstSample, uint64_t& available,
                                 RecordInfo& info) {
    requireRunning();
    return fetchManager_.waitForRecordDataUntil(record, selector, sampleCount, offset,
                                                kNoDeadline, true, info, firstSample, available);
}

// Has no check for a running acquisition, unlike the fetchRange calls, so it can be asked in any
// state.
uint64_t HWControl::getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset,
                                        uint64_t& available) {
    available = fetchManager_.getAvailableSamples(record, selector, offset);
    return available;
}

void HWControl::checkFetchRange(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                                uint64_t sampleCount, int64_t offset) {
    requireRunning();
    fetchManager_.validateFetch(firstRecord, recordCount, selector, sampleCount, offset);
}

void HWControl::convertSampleCount(uint32_t dataType, uint64_t sampleCount, uint64_t& size) {
    requireRunning();
    fetchManager_.getFetchBufferSize(dataType, sampleCount, size);
}

void HWControl::convertSampleRange(uint32_t dataType, uint64_t sampleWords, uint64_t sampleCount,
                                   uint64_t& wordCount, uint64_t& valueCount) {
    requireRunning();
    fetchManager_.getFetchBufferSizes(dataType, sampleWords, sampleCount, wordCount, valueCount);
}

void HWControl::fetchSizeForRecord(uint32_t dataType, int64_t sampleCount, uint64_t& size) {
    requireRunning();
    fetchManager_.getRequestBufferSize(dataType, sampleCount, size);
}

void HWControl::readEngineStatusBit0(bool& overflow) {
    requireRunning();
    overflow = statusProcessor_.readDataOverflow();
}

// Both parts wait on their own, so the mode is set in each to keep them alike.
void HWControl::setWaitStrategy(int32_t mode) {
    statusProcessor_.setWaitMode(mode);
    fetchManager_.setWaitMode(mode);
}

// Also renews the core's own traits_, but does not distribute them; the two update methods do
// that. If the read throws, out is not written.
void HWControl::getHardwareTraits(HWTraits& out, bool refresh) {
    runChecked([&](Status& s) { commandControl_.getHardwareTraits(traits_, refresh, s); });
    out = traits_;
}

void HWControl::getPendingRequestCount(uint64_t& requests) {
    requireRunning();
    requests = pendingRequests_.size();
}

// The timeout and maxSamples apply to each chunk, not to the whole request: three chunks at 1000
// ms may wait up to about 3 seconds. The timeout is converted to a signed value on the way, so
// 4294967295 arrives as -1. If the acquisition stops between two chunks, the next step throws.
void HWControl::streamRecordData(uint64_t maxSamples, bool checkOverflow, uint32_t timeoutMs,
                                 DataConsumerStrategyInterface& consumer,
                                 RecordDataInfo& progress) {
    // Through the interface, so each step checks that the acquisition is running.
    HWControlInterface& self = *this;
    streamRecordDataFrom(self, maxSamples, checkOverflow, timeoutMs, consumer, progress);
}

}  // namespace vumrecacq
