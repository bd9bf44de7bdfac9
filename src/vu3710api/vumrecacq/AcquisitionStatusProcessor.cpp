/*
 * Tracks the progress of an acquisition from messages the FPGA puts into the status FIFO, each a
 * pair of 64-bit words: type, then payload. processStatusFifo drains the pairs and processMessage
 * applies them to the current record's entry in a table used as a ring of slots. Queries and waits
 * drain the FIFO first where they need fresh data, then read that table and the record counters.
 * The slot table, timestamps and pending requests belong to the caller and are shared by pointer.
 * The settings must match the table before records are processed.
 */
#include "vumrecacq/AcquisitionStatusProcessor.h"

#include <algorithm>

#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/AcquisitionStatusProcessor";
constexpr int32_t kSynchronizeMs = 1000;
constexpr int32_t kRequestAnswerMs = 5000;

// The deadlines run on the device library's monotonic clock, as the fetch
// manager's do, so that a replaced clock drives every wait of the engine.
int64_t deadlineAfter(int32_t milliseconds) {
    // Widened before multiplying: 5000 ms are 5,000,000,000 ns, which does not fit into 32 bits.
    return nVUAPAL000::monotonicNanoseconds() + int64_t{milliseconds} * 1000000;
}
bool before(int64_t deadline) {
    return nVUAPAL000::monotonicNanoseconds() < deadline;
}

// A macro and not a function, so that __LINE__ is the line that raises the error.
#define RAISE(name, message) \
    ::vumrecacq_errors::raise(VUMRECACQ_CODE(name), kSource, __LINE__, message)
#define RAISE_INVALID(message)                                                               \
    ::vumrecacq_errors::raisePlatform(vuerr::kInvalidParameter, "vuapalerr_invalidParameter", \
                                      kSource, __LINE__, message)

// The multiple must not be zero. For example, 130 rounded to 64 leaves a rest of 2 and gives 130 +
// 62 = 192, while 128 stays as it is.
uint64_t roundUp(uint64_t value, uint64_t multiple) {
    const uint64_t rest = value % multiple;
    return rest == 0 ? value : value + (multiple - rest);
}

using vumrecacq_errors::runChecked;

}  // namespace

// Keeps pointers to the arguments, so the caller's objects must outlive this one.
AcquisitionStatusProcessor::AcquisitionStatusProcessor(
    CommandControlInterface& commandControl, StatusFifo& statusFifo,
    RequestQueue<RecordRequest>& pendingRequests, std::vector<RecordStatusEntry>& recordSlotTable,
    std::vector<std::vector<uint64_t>>& recordTimestamps, int32_t waitMode)
    : commandControl_(&commandControl),
      statusFifo_(&statusFifo),
      pendingRequests_(&pendingRequests),
      recordSlotTable_(&recordSlotTable),
      recordTimestamps_(&recordTimestamps),
      waitStrategy_(waitMode) {}

// Sizes the FIFO for the configured number of records: with 2 timestamp words and a capacity of
// 100 the depth is (2 + 5) * 2 * 100 = 1400. An unchanged depth returns early and leaves the FIFO
// as it is.
void AcquisitionStatusProcessor::configureStatusFifo() {
    const uint64_t depth =
        (uint64_t{settings_.recordSettings.timestampWordsPerRecord} + 5) * 2 * statusFifoRecordCapacity_;
    if (depth == configuredDepth_) return;
    size_t granted = 0;
    runChecked([&](Status& s) { statusFifo_->configure(depth, &granted, s); });
    runChecked([&](Status& s) { statusFifo_->start(s); });
    // Stored last, so that an exception from configuring or starting leaves the old depth in place
    // and the next call tries again.
    configuredDepth_ = depth;
}

// Takes effect only at the next configureStatusFifo.
void AcquisitionStatusProcessor::setStatusFifoRecordCapacity(const uint64_t& capacity) {
    statusFifoRecordCapacity_ = capacity;
}

size_t AcquisitionStatusProcessor::available() {
    size_t remaining = 0;
    runChecked([&](Status& s) { statusFifo_->read(nullptr, 0, 0, &remaining, s); });
    return remaining;
}

// Maps a record to its slot by remainder: with 4 slots, record 10 uses slot 2, as record 6 did
// before. recordSlots must not be zero. The entry may belong to another record of the same slot,
// so callers check recordState first where that matters.
RecordStatusEntry& AcquisitionStatusProcessor::entryOf(uint64_t record) {
    const uint64_t slot = record % settings_.recordSettings.recordSlots;
    if (slot >= recordSlotTable_->size())
        ::vumrecacq_errors::raisePlatform(vuerr::kSoftwareFault, "vuapalerr_softwareFault", kSource,
                                          __LINE__, "record slot table does not match the settings");
    return (*recordSlotTable_)[slot];
}

// Returns true when a write address message was among those processed, which synchronizeStatus
// takes as the answer to its request.
bool AcquisitionStatusProcessor::processStatusFifo() {
    // Takes whole pairs only: with 7 words waiting, 6 are read and the last stays until its
    // payload has arrived.
    const size_t count = available() & ~size_t{1};
    if (count == 0) return false;
    scratch_.resize(count);
    size_t remaining = 0;
    runChecked([&](Status& s) { statusFifo_->read(scratch_.data(), count, 0, &remaining, s); });
    // Without slots there is no entry to update and the remainder in entryOf would divide by zero.
    // The words read are dropped, and the first type alone decides the result.
    if (recordSlotTable_->empty() || settings_.recordSettings.recordSlots == 0)
        return static_cast<uint32_t>(scratch_[0]) == kWriteAddress;
    bool progress = false;
    for (size_t i = 0; i < count; i += 2)
        processMessage(static_cast<uint32_t>(scratch_[i]), scratch_[i + 1], progress);
    return progress;
}

// Messages carry no record number; apart from request answers they apply to currentRecord_, so
// they must be processed strictly in order of arrival.
void AcquisitionStatusProcessor::processMessage(uint32_t type, uint64_t payload, bool& progress) {
    const uint64_t slot = currentRecord_ % settings_.recordSettings.recordSlots;
    RecordStatusEntry& e = entryOf(currentRecord_);
    const uint64_t pointSize = traits_.pointSize;
    switch (type) {
        // Answers come in the order of the requests, so this one belongs to the front of the
        // queue. The pop comes last because r refers to that front element.
        case kRequestStatus: {
            if (pendingRequests_->empty())
                RAISE_INVALID("pending FPGA request queue shoudn't be empty");
            const RecordRequest& r = pendingRequests_->front();
            const RecordStatusEntry& f = entryOf(r.recordNumber);
            // A complete record whose first requested sample has already been displaced counts as
            // overwritten, whatever the payload's bit 0 says.
            const bool gone = r.firstSample < f.firstAvailableSample && f.complete;
            requestResults_.push_back(gone ? 1 : static_cast<uint8_t>(payload & 1u));
            pendingRequests_->pop_front();
            return;
        }
        // Words beyond the configured number or the slot's buffer are dropped without an error.
        case kTimestampWord: {
            if (slot >= recordTimestamps_->size()) return;
            std::vector<uint64_t>& words = (*recordTimestamps_)[slot];
            if (e.timestampWordCount < settings_.recordSettings.timestampWordsPerRecord &&
                e.timestampWordCount < words.size()) {
                words[e.timestampWordCount] = payload;
                ++e.timestampWordCount;
            }
            return;
        }
        // Clears the slot's entry, which also sets its timestamp count back to 0. With 4 slots,
        // starting record 4 while the oldest is 0 reuses slot 0, so the oldest moves to 1 and
        // record 0 counts as overwritten.
        case kRecordStart:
            e = RecordStatusEntry{};
            e.slotBaseWords = slot * settings_.recordSettings.recordSlotSize;
            e.startAddress = payload;
            if (currentRecord_ - oldestRecord_ >= settings_.recordSettings.recordSlots) ++oldestRecord_;
            recordInProgress_ = true;
            return;
        // The final sample count follows from the trigger: position 100 with 900 posttrigger
        // samples gives 1000 written and, for finite records, a last index of 999.
        case kRecordEnd: {
            e.complete = true;
            const uint64_t x = e.triggerPosition + e.posttriggerCount;
            e.samplesWritten = x;
            e.firstAvailableSample = firstAvailableSample(x, e.startAddress, true);
            e.lastSampleIndex = lastSampleIndex(x, e.triggerPosition, true, e.posttriggerCount);
            recordInProgress_ = false;
            const RecordSettings& r = settings_.recordSettings;
            // Compared before the counter advances: of 10 records, number 9 ends the run. An
            // acquisition with endless samples or records is never ended here.
            if (r.finiteSamples && r.finiteRecords && currentRecord_ + 1 == r.numberOfRecords)
                running_ = false;
            ++currentRecord_;
            return;
        }
        case kTriggerAddress: {
            // An address below the record's start means nothing was written
            // yet; it must not wrap into a huge position.
            const uint64_t t = payload < e.startAddress ? 0 : (payload - e.startAddress) / pointSize;
            e.triggerPosition = t;
            // The subtraction wraps and the cast restores the sign: a trigger at 3 with 5
            // pretrigger samples gives -2. The record size message must have come before, or the
            // pretrigger count is still 0.
            e.firstSampleOffset = static_cast<int64_t>(t - e.pretriggerCount);
            // The trigger sample itself counts as written, hence one more than its index.
            e.samplesWritten = t + 1;
            e.firstAvailableSample = firstAvailableSample(t + 1, e.startAddress, e.complete);
            e.lastSampleIndex = lastSampleIndex(t + 1, t, true, e.posttriggerCount);
            return;
        }
        case kWriteAddress: {
            progress = true;
            // After a record ends, currentRecord_ already points to the next slot, which may still
            // hold a complete older record. Returning here keeps that record's data intact until
            // its slot is really reused.
            if (e.complete) return;
            const uint64_t w = payload < e.startAddress ? 0 : (payload - e.startAddress) / pointSize;
            e.firstAvailableSample = firstAvailableSample(w, e.startAddress, false);
            e.samplesWritten = w;
            e.lastSampleIndex =
                lastSampleIndex(w, e.triggerPosition, e.triggerCorrectionReceived, e.posttriggerCount);
            return;
        }
        case kTriggerCorrection:
            e.triggerCorrectionReceived = true;
            e.triggerCorrection = static_cast<uint32_t>(payload);
            return;
        // Both counts share one word, pretrigger in the low half: 0x0000038400000064 means 100
        // pretrigger and 900 posttrigger samples. It has to follow the record start, which clears
        // the entry.
        case kRecordSize:
            if (settings_.recordSettings.finiteSamples) {
                e.pretriggerCount = payload & 0xFFFFFFFFu;
                e.posttriggerCount = payload >> 32;
            } else {
                e.pretriggerCount = 0;
                e.posttriggerCount = 0;
            }
            return;
        default:
            if (type <= kLastIgnoredType) return;
            RAISE(kErrorUnknownStatus, "illegal RecordStatusMessage readback");
    }
}

// Finds the oldest sample still in the slot after x samples. With 2-byte points, 64-byte words, 8
// samples per clock, a 4-word slot, start 0 and x = 205, the end 410 is aligned to 416; less the
// span of 256 that is 160, rounded up to the word at 192, so sample 96 is the first available.
uint64_t AcquisitionStatusProcessor::firstAvailableSample(uint64_t x, uint64_t start,
                                                          bool aligned) const {
    const uint64_t pointSize = traits_.pointSize;
    const uint64_t wordSize = traits_.memoryWordSize;
    const uint64_t q = static_cast<uint32_t>(traits_.pointSize * traits_.samplesPerClock);
    if ((aligned && q == 0) || wordSize == 0 || pointSize == 0)
        RAISE_INVALID("internal software error, rounding delta equals 0");
    uint64_t p = start + x * pointSize;
    if (aligned) p = roundUp(p, q);
    const uint64_t span = wordSize * settings_.recordSettings.recordSlotSize;
    uint64_t o = p > span ? p - span : 0;
    o = roundUp(o, wordSize);
    const uint64_t d = o > start ? o - start : 0;
    // Rounds up, so a sample that is only partly left counts as lost.
    return (d + pointSize - 1) / pointSize;
}

// For finite records this is the expected end, not the present one: trigger 100 and 900
// posttrigger samples give 999. Before the trigger is known, 40 written samples give 40 + 900 - 1
// = 939, which grows with x. Zero is also returned when there are no samples.
uint64_t AcquisitionStatusProcessor::lastSampleIndex(uint64_t x, uint64_t trigger,
                                                     bool triggerKnown, uint64_t post) const {
    uint64_t end = x;
    if (settings_.recordSettings.finiteSamples) end = triggerKnown ? trigger + post : x + post;
    return end == 0 ? 0 : end - 1;
}

// With oldest 1 and current 4, record 0 is overwritten, 1 to 3 are acquired, and 4 is acquiring
// once its start message has arrived, pending before that.
RecordState AcquisitionStatusProcessor::recordState(uint64_t n) const {
    if (n < oldestRecord_) return kOverwritten;
    if (n < currentRecord_) return kAcquired;
    if (n == currentRecord_ && recordInProgress_) return kAcquiring;
    return kPending;
}

void AcquisitionStatusProcessor::synchronizeStatus() {
    runChecked([&](Status& s) { commandControl_->requestStatusUpdate(s); });
    const int64_t deadline = deadlineAfter(kSynchronizeMs);
    do {
        if (processStatusFifo()) return;
        waitStrategy_.wait();
    } while (before(deadline));
    // One more look after the deadline, so that an answer that came in during the last wait still
    // counts.
    if (!processStatusFifo()) RAISE(kErrorTimeout, "operation timed out");
}

// The fields of the running record are written only while one is in progress and otherwise keep
// what the caller put there. Records count from 0, so the current number equals the number
// acquired.
void AcquisitionStatusProcessor::getStatus(bool readOverflow, AcquisitionStatus& s) {
    synchronizeStatus();
    if (readOverflow) s.dataOverflow = readDataOverflow();
    if (recordInProgress_) {
        const RecordStatusEntry& e = entryOf(currentRecord_);
        s.recordInProgress = true;
        s.triggerCorrectionReceived = e.triggerCorrectionReceived;
        s.triggerPosition = e.triggerPosition;
        s.samplesWritten = e.samplesWritten;
    }
    s.done = !running_;
    s.recordsAcquired = currentRecord_;
}

// Checks the timestamp buffer before touching the FIFO. For a pending or overwritten record only
// the state is set; the other fields keep the caller's values.
void AcquisitionStatusProcessor::getRecordInfo(uint64_t n, bool synchronise, RecordInfo& info) {
    if (info.timestampWordsRequested > 0 &&
        (info.timestampBuffer == nullptr || info.timestampWordsRequested > info.timestampBufferSize))
        RAISE_INVALID("invalid timestamp buffer");
    processStatusFifo();
    RecordState st = recordState(n);
    if (st == kAcquiring && synchronise) {
        synchronizeStatus();
        // The record may have ended, or even been overwritten, by the messages just processed.
        st = recordState(n);
    }
    info.state = st;
    if (st == kPending || st == kOverwritten) return;
    const RecordStatusEntry& e = entryOf(n);
    info.triggerCorrectionReceived = e.triggerCorrectionReceived;
    info.triggerPosition = e.triggerPosition;
    info.firstSampleOffset = e.firstSampleOffset;
    info.samplesWritten = e.samplesWritten;
    info.readPosition = e.readPosition;
    info.firstAvailableSample = e.firstAvailableSample;
    info.lastSampleIndex = e.lastSampleIndex;
    // Delivers at most what was requested and what has arrived, so a small request shortens the
    // result without an error.
    const uint64_t words = std::min<uint64_t>(e.timestampWordCount, info.timestampWordsRequested);
    if (info.timestampBuffer != nullptr && words != 0 &&
        n % settings_.recordSettings.recordSlots < recordTimestamps_->size()) {
        const std::vector<uint64_t>& source =
            (*recordTimestamps_)[n % settings_.recordSettings.recordSlots];
        std::copy_n(source.begin(), words, info.timestampBuffer);
    }
    if (info.timestampWordsReturned != nullptr) *info.timestampWordsReturned = words;
}

// Works from the messages already processed and does not drain the FIFO. Unlike getRecordInfo it
// never shortens: a buffer too small for the words received raises an error.
void AcquisitionStatusProcessor::getRecordTimestamps(uint64_t n, uint64_t* buffer,
                                                     size_t capacity, size_t* wordsReturned) {
    const RecordState st = recordState(n);
    if (st == kPending) {
        if (wordsReturned != nullptr) *wordsReturned = 0;
        return;
    }
    if (st == kOverwritten)
        RAISE(kErrorDataOverwritten, vumrecacq_errors::kMessageDataOverwritten);
    const RecordStatusEntry& e = entryOf(n);
    const size_t words = e.timestampWordCount;
    if ((words > 0 && buffer == nullptr) || words > capacity)
        RAISE_INVALID("invalid timestamp buffer");
    if (words != 0) {
        const std::vector<uint64_t>& source =
            (*recordTimestamps_)[n % settings_.recordSettings.recordSlots];
        std::copy_n(source.begin(), words, buffer);
    }
    if (wordsReturned != nullptr) *wordsReturned = words;
}

// Consumes one answer per waiting call, oldest first. With wait false it returns before looking at
// the answers, which then stay queued.
void AcquisitionStatusProcessor::waitForRequestStatus(bool wait, bool checkOverflow) {
    if (checkOverflow && readDataOverflow())
        RAISE(kErrorDataOverflow, "a data overflow occurred on the FPGA");
    if (!wait) return;
    const int64_t deadline = deadlineAfter(kRequestAnswerMs);
    bool answered = false;
    do {
        processStatusFifo();
        if (!requestResults_.empty()) {
            answered = true;
            break;
        }
        waitStrategy_.wait();
    } while (before(deadline));
    if (!answered) {
        processStatusFifo();
        if (requestResults_.empty())
            RAISE(kErrorFailedToReceiveFpgaRequestStatus,
                  "failed to receive status back from FPGA for record request");
    }
    const uint8_t overwritten = requestResults_.front();
    // Removed before the error is raised, so that the next call does not take this answer for its
    // own.
    requestResults_.pop_front();
    if (overwritten != 0) RAISE(kErrorDataOverwritten, vumrecacq_errors::kMessageDataOverwritten);
}

bool AcquisitionStatusProcessor::readDataOverflow() {
    bool flag = false;
    runChecked([&](Status& s) { commandControl_->readStatusBit0(flag, s); });
    dataOverflow_ = flag;
    return dataOverflow_;
}

// A time-out of -1 waits without limit; the deadline is then computed but not looked at. With 0
// the record is still checked twice, once in the loop and once after it.
void AcquisitionStatusProcessor::waitForTriggerCorrection(uint64_t n, int32_t timeoutMs) {
    if (timeoutMs < -1) RAISE(kErrorInvalidTimeout, "timeout val must be >= -1");
    const bool forever = timeoutMs == -1;
    const int64_t deadline = deadlineAfter(forever ? 0 : timeoutMs);
    RecordInfo info;
    do {
        // Starts from a fresh structure because getRecordInfo leaves the flag alone for a record
        // that is still pending.
        info = RecordInfo{};
        getRecordInfo(n, true, info);
        if (info.triggerCorrectionReceived) return;
        waitStrategy_.wait();
    } while (forever || before(deadline));
    info = RecordInfo{};
    getRecordInfo(n, true, info);
    if (!info.triggerCorrectionReceived) RAISE(kErrorTimeout, "operation timed out");
}

// Accepts only zero or negative shifts, checked for the whole array before anything changes. The
// time-out applies to each record, not to the call as a whole.
void AcquisitionStatusProcessor::adjustReferenceTriggers(uint64_t first, const int64_t* adjustments,
                                                         size_t count, int32_t timeoutMs) {
    if (count == 0) return;
    if (adjustments == nullptr) RAISE_INVALID("invalid reference trigger adjustments buffer");
    if (*std::max_element(adjustments, adjustments + count) > 0)
        RAISE(kErrorArraySizeGreaterThanZero, "positive trigger adjustments not supported");
    for (size_t i = 0; i < count; ++i) {
        const uint64_t n = first + i;
        waitForTriggerCorrection(n, timeoutMs);
        RecordStatusEntry& e = entryOf(n);
        int64_t newOffset = 0;
        // With an offset of 20, a shift of -5 leaves 15, while -25 would give -5 and is refused.
        // Records handled earlier in the loop keep their new trigger position.
        if (__builtin_add_overflow(e.firstSampleOffset, adjustments[i], &newOffset) || newOffset < 0)
            RAISE(kErrorInvalidReferenceTriggerAdjustment,
                  "invalid reference trigger adjustment. the reference trigger can not be adjusted "
                  "beyond the first pretrigger sample");
        // The negative value wraps in the cast, and the unsigned addition then subtracts: 100 with
        // -5 becomes 95.
        e.triggerPosition += static_cast<uint64_t>(adjustments[i]);
        e.firstSampleOffset = newOffset;
    }
}

void AcquisitionStatusProcessor::getReferenceTriggerCorrections(uint64_t first, uint32_t count,
                                                                int32_t timeoutMs, int32_t* buffer,
                                                                size_t capacity,
                                                                size_t* delivered) {
    if ((count > 0 && buffer == nullptr) || count > capacity)
        RAISE_INVALID("invalid reference trigger corrections buffer");
    for (uint32_t i = 0; i < count; ++i) {
        waitForTriggerCorrection(first + i, timeoutMs);
        // Stored unsigned but signed in meaning for the caller: 0xFFFFFFFF comes out as -1.
        buffer[i] = static_cast<int32_t>(entryOf(first + i).triggerCorrection);
        // Updated after each record, so that after an exception the caller knows how many entries
        // of the buffer are valid.
        if (delivered != nullptr) *delivered = i + 1;
    }
}

// Returns the counters to record 0 and throws away what is left in the FIFO without interpreting
// it, including a single odd word that processStatusFifo would leave.
void AcquisitionStatusProcessor::reset() {
    oldestRecord_ = 0;
    currentRecord_ = 0;
    recordInProgress_ = false;
    running_ = false;
    dataOverflow_ = false;
    const size_t count = available();
    if (count == 0) return;
    scratch_.resize(count);
    size_t remaining = 0;
    runChecked([&](Status& s) { statusFifo_->read(scratch_.data(), count, 0, &remaining, s); });
    // The FPGA must have stopped sending by now: a word that arrives during the drain would be
    // taken for part of the next acquisition.
    if (available() != 0)
        ::vumrecacq_errors::raisePlatform(vuerr::kSoftwareFault,
                                          "nVUAPALS100_tStatus_kSoftwareFault", kSource, __LINE__,
                                          "status fifo should now be empty");
}

}  // namespace vumrecacq
