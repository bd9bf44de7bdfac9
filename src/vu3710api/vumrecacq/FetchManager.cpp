/*
 * Brings acquired record data to the caller in stages. The wait calls poll the status processor
 * until a record's window of samples is there, requestRecord asks the engine to send a window and
 * queues a description of it, and readRecordData hands out the oldest queued request chunk by
 * chunk from the fetch FIFO until releaseRecordData gives the bytes back. The request being read
 * stays in active_ between calls, so requests are delivered in the order they were made. Sizes and
 * addresses come from traits_ and settings_, which have to match the engine before a request is
 * made.
 */
#include "vumrecacq/FetchManager.h"

#include <algorithm>

#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/FetchManager";
constexpr int32_t kMinimumFifoTimeoutMs = 10000;

#define RAISE(name, message) \
    ::vumrecacq_errors::raise(VUMRECACQ_CODE(name), kSource, __LINE__, message)
#define RAISE_INVALID(message)                                                               \
    ::vumrecacq_errors::raisePlatform(vuerr::kInvalidParameter, "vuapalerr_invalidParameter", \
                                      kSource, __LINE__, message)

using vumrecacq_errors::runChecked;
using Status = nVUAPALS100::tStatus;

// Bytes of one value of a buffer data type (0 for the native sample words).
uint64_t valueWidth(uint32_t dataType) {
    // A width of 0 tells the callers to count native words instead of converting from bytes.
    switch (dataType) {
        case kNativeSampleWords:
            return 0;
        case kTwoByteValues:
            return 2;
        case kFourByteValues:
            return 4;
        case kEightByteValues:
            return 8;
        default:
            ::vumrecacq_errors::raisePlatform(vuerr::kInvalidParameter,
                                              "nVUAPALS100_tStatus_kInvalidParameter", kSource,
                                              __LINE__, "invalid fetchSampleDataType");
    }
}

// Values of the given width that n items of length bytes fill.
uint64_t scale(uint64_t length, uint64_t width, uint64_t n) {
    // A length of 8 bytes and a width of 2 give 4 values an item, so 100 items need 400. Items no
    // longer than one value still take one value each, and a remainder of the division is dropped.
    return length > width ? n * (length / width) : n;
}

void clearTimestampFields(RecordInfo& info) {
    info.timestampBuffer = nullptr;
    info.timestampBufferSize = 0;
    info.timestampWordsRequested = 0;
    info.timestampWordsReturned = nullptr;
}

}  // namespace

// The tables, the pending queue, the FIFO and both interfaces are kept by reference and not owned,
// so they have to outlive the manager.
FetchManager::FetchManager(CommandControlInterface& commandControl,
                           AcquisitionStatusProcessorInterface& statusProcessor,
                           FetchFifo::Fifo& fetchFifo, std::vector<RecordStatusEntry>& recordTable,
                           std::vector<std::vector<uint64_t>>& timestampTable,
                           RequestQueue<RecordRequest>& pendingRequests, int32_t waitMode)
    : commandControl_(&commandControl),
      statusProcessor_(&statusProcessor),
      fetchFifo_(fetchFifo),
      recordTable_(&recordTable),
      timestampTable_(&timestampTable),
      pendingRequests_(&pendingRequests),
      waitStrategy_(waitMode) {
    notAborted_.exchange(1);
}

// Forgets the request being read along with the bytes it left in the FIFO. Setting the flag back
// to 1 also discards an abort that no wait has seen yet.
void FetchManager::reset() {
    active_ = ActiveRecordRequest{};
    fetchFifo_.drain();
    notAborted_.exchange(1);
}

// Only clears a flag: a running wait notices it at its next poll, after the current pause.
void FetchManager::abortWaits() {
    notAborted_.store(0);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void FetchManager::validateFetch(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                                 uint64_t sampleCount, int64_t offset) {
    validateFetchRequest(settings_.recordSettings, firstRecord, recordCount, selector, sampleCount,
                         offset);
}

void FetchManager::computeWindow(const RecordInfo& info, uint32_t selector, uint64_t sampleCount,
                                 int64_t offset, bool extendToRecordEnd, bool allowPastEnd,
                                 FetchWindow& window) const {
    computeFetchWindow(settings_.recordSettings, info, selector, sampleCount, offset,
                       extendToRecordEnd, allowPastEnd, window);
}

// Polls the record's state until the window is satisfied, the deadline passes or an abort is seen.
// With noWait the loop makes a single pass, and a shortfall is returned as false instead of
// thrown.
bool FetchManager::waitForWindow(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                 int64_t offset, int64_t deadline, bool noWait, RecordInfo& info,
                                 uint64_t& firstSample, uint64_t& available) {
    FetchWindow window;
    bool satisfied = false;
    bool aborted = false;
    for (;;) {
        info = RecordInfo{};
        clearTimestampFields(info);
        statusProcessor_->getRecordInfo(record, true, info);
        // Zero samples asks for the record's info alone, so one status read is enough and no
        // window is computed.
        if (sampleCount == 0) {
            window.firstSample = 0;
            window.sampleCount = 0;
            satisfied = true;
            break;
        }
        // Reading the flag and setting it back to 1 is one atomic step, so an abort is seen by one
        // poll only and does not carry over into later waits.
        aborted = notAborted_.exchange(1) == 0;
        bool inTime = false;
        bool lastPass = true;
        if (!noWait && !aborted) {
            const int64_t now = nVUAPAL000::monotonicNanoseconds();
            inTime = now <= deadline;
            lastPass = !inTime;
        }
        // The window is computed once more even after the deadline or an abort, so data that has
        // just arrived still counts. inTime is true only when another poll may follow.
        computeWindow(info, selector, sampleCount, offset, inTime, false, window);
        // An acquired record ends the wait however few samples its window holds, so the caller has
        // to look at available and not rely on the result alone. An overwritten window ends it
        // too, but is raised as an error below.
        satisfied = info.state == kAcquired || window.windowState == FetchWindow::kOverwritten ||
                    (window.windowState == FetchWindow::kAvailable &&
                     window.sampleCount >= sampleCount);
        if (satisfied || lastPass) break;
        pauseBetweenPolls();
    }
    switch (window.windowState) {
        case FetchWindow::kOverwritten:
            RAISE(kErrorDataOverwritten, "requested data has been overwritten");
        case FetchWindow::kPending:
            // An overflow is looked for only when the data is still pending, as it would explain
            // why the samples did not come; without one, the timeout handling below decides.
            if (statusProcessor_->readDataOverflow())
                RAISE(kErrorDataOverflow, "data overflow on FPGA");
            break;
        case FetchWindow::kAvailable:
            break;
        default:
            RAISE_INVALID("bad sample status");
    }
    // Abort and timeout share one error code and differ in the constant name and the message.
    if (!noWait && !satisfied) {
        if (aborted)
            ::vumrecacq_errors::raise(
                ::vumrecacq_errors::Code{::vumrecacq_errors::kErrorTimeoutError, "fetchAbortError"},
                kSource, __LINE__, "operation aborted");
        RAISE(kErrorTimeoutError, "operation timed out");
    }
    firstSample = window.firstSample;
    available = window.sampleCount;
    return satisfied;
}

bool FetchManager::waitForRecordData(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                     int64_t offset, int32_t timeoutMs, RecordInfo& info,
                                     uint64_t& firstSample, uint64_t& available) {
    validateFetch(record, 1, selector, sampleCount, offset);
    bool noWait = false;
    int64_t deadline = kNoDeadline;
    // A wait makes sense only while the acquisition runs; otherwise the current state is examined
    // once, as with a timeout of 0.
    if (sampleCount == 0 || timeoutMs == 0 || !statusProcessor_->isRunning()) {
        noWait = true;
    } else if (timeoutMs < -1) {
        RAISE(kErrorInvalidTimeout, "timeout val must be >= -1");
    } else if (timeoutMs != -1) {
        // Milliseconds are widened before they are scaled to nanoseconds: 3000 ms is 3,000,000,000
        // ns, which no longer fits 32 bits. A timeout of -1 keeps kNoDeadline.
        deadline = nVUAPAL000::monotonicNanoseconds() + int64_t{timeoutMs} * 1000000;
    }
    return waitForWindow(record, selector, sampleCount, offset, deadline, noWait, info,
                         firstSample, available);
}

// Takes a point on the monotonic clock instead of a duration, so one deadline can cover waits for
// several records.
bool FetchManager::waitForRecordDataUntil(uint64_t record, uint32_t selector,
                                          uint64_t sampleCount, int64_t offset, int64_t deadline,
                                          bool noWait, RecordInfo& info, uint64_t& firstSample,
                                          uint64_t& available) {
    validateFetch(record, 1, selector, sampleCount, offset);
    noWait = sampleCount == 0 || noWait || !statusProcessor_->isRunning();
    return waitForWindow(record, selector, sampleCount, offset, deadline, noWait, info,
                         firstSample, available);
}

uint64_t FetchManager::getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset) {
    RecordInfo info;
    statusProcessor_->getRecordInfo(record, true, info);
    if (info.state == kPending) RAISE(kErrorInvalidRecordNumber, "requested recordNumber is invalid");
    if (info.state == kOverwritten)
        RAISE(kErrorDataOverwritten, "record has been overwritten in memory");
    // Relies on kOverwritten being the highest valid state; a new state added behind it would be
    // rejected here.
    if (info.state > kOverwritten) RAISE_INVALID("bad value for record state");
    FetchWindow window;
    computeWindow(info, selector, 1, offset, false, true, window);
    switch (window.windowState) {
        case FetchWindow::kPending:
            return 0;
        case FetchWindow::kAvailable:
        case FetchWindow::kOverwritten:
            // With 1000 samples written and the window starting at 400, 600 are available. The
            // comparison keeps a start beyond the written samples from wrapping the unsigned
            // difference.
            return info.samplesWritten > window.firstSample
                       ? info.samplesWritten - window.firstSample
                       : 0;
        default:
            RAISE_INVALID("bad value for sample state");
    }
}

uint64_t FetchManager::bytesPerRecordSample() const {
    return uint64_t{traits_.bytesPerSample} * traits_.traitWord33;
}

// Finds the bytes that fill the last transfer block. With traitWord33 = 2, 16-bit samples and
// traitWord32 = 512, a block holds 16 record samples, so 100 samples leave 4 over and need 12
// more, or 48 bytes at 2 bytes per word. The outer modulo turns a full block of padding into none
// when the count fits exactly.
uint64_t FetchManager::paddingBytesFor(uint64_t sampleCount) const {
    const uint32_t bitsPerSample = traits_.traitWord33 * traits_.sampleSizeBits;
    if (bitsPerSample == 0) return 0;
    const uint64_t samplesPerBlock = traits_.traitWord32 / bitsPerSample;
    // A record sample wider than a transfer block leaves no whole samples to pad with.
    if (samplesPerBlock == 0) return 0;
    const uint64_t padSamples = (samplesPerBlock - sampleCount % samplesPerBlock) % samplesPerBlock;
    return padSamples * bytesPerRecordSample();
}

void FetchManager::requestRecord(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                                 const RecordRequestOptions& options) {
    if (sampleCount > kMaxFetchSamples)
        RAISE(kErrorFetchSizeTooLarge, "requested fetch size is too large");
    const uint64_t slots = settings_.recordSettings.recordSlots;
    const uint64_t slotBytes = uint64_t{traits_.memoryWordSize} * settings_.recordSettings.recordSlotSize;
    // The zero checks come first because both slots and slotBytes are used as divisors, here and
    // for the slot offset.
    if (slots == 0 || slotBytes == 0 || record % slots >= recordTable_->size())
        RAISE_INVALID("record slots are not configured");
    const uint64_t slot = record % slots;
    RecordStatusEntry& entry = (*recordTable_)[slot];
    entry.readPosition = firstSample + sampleCount;

    RecordDataRequest hw;
    hw.recordTag = entry.slotBaseWords;
    hw.position = firstSample * traits_.pointSize + entry.startAddress;
    // Wraps the byte position into the slot: with 65536-byte slots, a start address of 65000,
    // 4-byte points and first sample 200, the position is 65800 and the offset 264.
    hw.slotOffset = hw.position % slotBytes;
    hw.length = uint64_t{traits_.pointSize} * sampleCount;
    hw.recordNumber = record;
    hw.requestFlag = options.requestFlag;
    hw.requestWord = options.requestWord;
    // Sent before anything is queued, so a request that the command layer refuses throws here and
    // leaves both queues unchanged.
    runChecked([&](Status& s) { commandControl_->requestRecordData(hw, s); });

    RecordRequest request;
    request.sampleCount = sampleCount;
    request.byteCount = sampleCount * bytesPerRecordSample();
    request.recordNumber = record;
    request.firstSample = firstSample;
    request.paddingBytes = paddingBytesFor(sampleCount);
    if (slot < timestampTable_->size()) {
        const std::vector<uint64_t>& words = (*timestampTable_)[slot];
        // Limited to the table row's length, so a larger count in the status entry cannot read
        // past its end.
        request.timestampWords.assign(words.data(),
                                      std::min<size_t>(entry.timestampWordCount, words.size()));
    }
    // The same description goes into two queues: the shared one passed in at construction and the
    // manager's own, from which the read calls take their next request.
    pendingRequests_->push_back(request);
    requestQueue_.push_back(request);
}

void FetchManager::readRecordDataWith(bool direct, uint64_t maxSamples, bool checkOverflow,
                                      int32_t timeoutMs, const uint8_t*& data,
                                      uint64_t& byteCount, RecordDataInfo& info, bool& chunkDone,
                                      uint32_t& bytesPerSampleWord) {
    // The FIFO copies up to timestampWordsWanted words without checking the capacity, so the
    // buffer is checked here, before a request is taken from the queue.
    if (info.timestampWordsWanted != 0 &&
        (info.timestampBuffer == nullptr || info.timestampWordsWanted > info.timestampCapacity))
        RAISE_INVALID("invalid timestamp buffer");
    ActiveRecordRequest next = active_;
    if (!next.isActive) {
        next.bytesRead = 0;
        next.samplesDone = 0;
        next.chunkBytesLeft = 0;
        if (!requestQueue_.empty()) {
            next.request = requestQueue_.front();
            requestQueue_.pop_front();
            next.isActive = true;
        }
    }
    // A new chunk starts only when the last one is fully read. 1000 samples with maxSamples 400
    // come as 400, 400 and 200; after a short read the next call finishes the same chunk and its
    // maxSamples has no effect.
    if (next.isActive && next.chunkBytesLeft == 0) {
        next.chunkSamples = std::min(next.request.sampleCount - next.samplesDone, maxSamples);
        next.chunkBytesLeft = next.chunkSamples * bytesPerRecordSample();
    }
    if (!next.isActive) RAISE(kErrorRequestNotFound, "no outstanding record request found");
    // A shorter timeout is raised to 10 seconds, so 500 ms becomes 10000 and the call may block
    // longer than asked; -1 is passed on unchanged.
    const int32_t fifoTimeout =
        timeoutMs == -1 ? -1 : std::max(timeoutMs, kMinimumFifoTimeoutMs);
    data = nullptr;
    byteCount = 0;
    try {
        if (direct)
            fetchFifo_.readChunkDirect(next, fifoTimeout, data, byteCount, info, bytesPerSampleWord);
        else
            fetchFifo_.readChunk(next, fifoTimeout, data, byteCount, info, bytesPerSampleWord);
        chunkDone = next.chunkBytesLeft == 0;
        bool requestDone = false;
        if (chunkDone) {
            next.samplesDone += next.chunkSamples;
            requestDone = next.samplesDone >= next.request.sampleCount;
            next.isActive = !requestDone;
        }
        // Progress is stored before the request status is checked, so if that check throws, the
        // chunk counts as read although its bytes are released and not delivered.
        active_ = next;
        statusProcessor_->waitForRequestStatus(requestDone, checkOverflow);
    } catch (...) {
        try {
            fetchFifo_.release(byteCount, true);
        } catch (...) {
            // The read's own error is the one to report.
        }
        // The bytes have gone back to the FIFO, so the caller must not be left with a pointer into
        // them.
        data = nullptr;
        byteCount = 0;
        throw;
    }
}

void FetchManager::readRecordData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                  const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                                  bool& chunkDone, uint32_t& bytesPerSampleWord) {
    readRecordDataWith(false, maxSamples, checkOverflow, timeoutMs, data, byteCount, info,
                       chunkDone, bytesPerSampleWord);
}

void FetchManager::readRecordDataDirect(uint64_t maxSamples, bool checkOverflow,
                                        int32_t timeoutMs, const uint8_t*& data,
                                        uint64_t& byteCount, RecordDataInfo& info,
                                        bool& chunkDone, uint32_t& bytesPerSampleWord) {
    readRecordDataWith(true, maxSamples, checkOverflow, timeoutMs, data, byteCount, info,
                       chunkDone, bytesPerSampleWord);
}

void FetchManager::releaseRecordData(uint64_t byteCount) {
    // After the last chunk no request is active, which makes the padding go back with the data.
    // This depends on releasing that chunk before a read makes the next request active.
    fetchFifo_.release(byteCount, !active_.isActive);
}

uint64_t FetchManager::getOutstandingRequestCount() {
    // A partly read request has left the queue but is still outstanding, so it is added
    // separately.
    return requestQueue_.size() + (active_.isActive ? 1 : 0);
}

void FetchManager::getFetchBufferSize(uint32_t dataType, uint64_t sampleCount, uint64_t& size) {
    const uint64_t width = valueWidth(dataType);
    size = width == 0 ? sampleCount * traits_.traitWord33
                      : scale(bytesPerRecordSample(), width, sampleCount);
}

void FetchManager::getFetchBufferSizes(uint32_t dataType, uint64_t sampleWords,
                                       uint64_t sampleCount, uint64_t& wordCount,
                                       uint64_t& valueCount) {
    const uint64_t width = valueWidth(dataType);
    wordCount = sampleCount * traits_.traitWord33;
    // Counts from single sample words, whereas getFetchBufferSize counts from whole record samples
    // of traitWord33 words.
    valueCount = width == 0 ? sampleWords : scale(traits_.bytesPerSample, width, sampleWords);
}

void FetchManager::getRequestBufferSize(uint32_t dataType, int64_t sampleCount, uint64_t& size) {
    uint64_t count = static_cast<uint64_t>(sampleCount);
    if (sampleCount < 0) {
        const uint8_t* data = nullptr;
        uint64_t bytes = 0;
        RecordDataInfo info;
        bool done = false;
        uint32_t wordBytes = 0;
        // A negative count stands for the request that is next to be read. When no chunk is in
        // progress, a maxSamples of 0 hands out no data but makes the front request active, so its
        // sample count can be taken; with nothing queued the read raises an error.
        readRecordData(0, false, kMinimumFifoTimeoutMs, data, bytes, info, done, wordBytes);
        count = active_.request.sampleCount;
    }
    getFetchBufferSize(dataType, count, size);
}

}  // namespace vumrecacq
