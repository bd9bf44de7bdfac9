// The fetch side of the acquisition engine as the hardware control sees it:
// where a fetch starts and how much of it exists, the waits for record data,
// record data requests to the FPGA and the reading of the answers out of the
// fetch FIFO.
#pragma once

#include <cstdint>

#include "vumrecacq/FetchRecords.h"
#include "vumrecacq/RecordStatus.h"

namespace vumrecacq {

// Passed unchanged into the record data request written to the FPGA.
struct RecordRequestOptions {
    uint8_t requestFlag = 0;
    uint32_t requestWord = 0;
};

// The engine's reference points of a fetch.
enum FetchRelativeTo : uint32_t {
    kRelativeToStartOfRecord = 0,
    kRelativeToReferenceTrigger = 1,
    kRelativeToFirstPretriggerSample = 2,
    kRelativeToMostRecentSample = 3,
    kRelativeToReadPosition = 4,
};

// Data types of the buffer-size arithmetic.
enum FetchSampleDataType : uint32_t {
    kNativeSampleWords = 0,
    kTwoByteValues = 1,
    kFourByteValues = 2,
    kEightByteValues = 3,
};

// No deadline for waitForRecordDataUntil.
inline constexpr int64_t kNoDeadline = INT64_MAX;

class FetchManagerInterface {
  public:
    virtual void setWaitMode(int32_t mode) = 0;
    // The pause between two polls of a wait for record data (the wait strategy).
    virtual void pauseBetweenPolls() = 0;
    virtual void requestRecord(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                               const RecordRequestOptions& options) = 0;
    // maxSamples bounds the record samples of one chunk (all ones: no bound).
    // data points into the fetch FIFO's host buffer until the bytes are released.
    virtual void readRecordData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                                bool& chunkDone, uint32_t& bytesPerSampleWord) = 0;
    virtual void readRecordDataDirect(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                      const uint8_t*& data, uint64_t& byteCount,
                                      RecordDataInfo& info, bool& chunkDone,
                                      uint32_t& bytesPerSampleWord) = 0;
    virtual void releaseRecordData(uint64_t byteCount) = 0;
    virtual uint64_t getOutstandingRequestCount() = 0;
    // Time-out -1 waits without limit, 0 makes one pass. True when the window
    // is ready; false only when no wait took place and fewer samples exist.
    virtual bool waitForRecordData(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                   int64_t offset, int32_t timeoutMs, RecordInfo& info,
                                   uint64_t& firstSample, uint64_t& available) = 0;
    // deadline in nanoseconds of the monotonic clock (kNoDeadline for none).
    virtual bool waitForRecordDataUntil(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                        int64_t offset, int64_t deadline, bool noWait,
                                        RecordInfo& info, uint64_t& firstSample,
                                        uint64_t& available) = 0;
    virtual void abortWaits() = 0;
    virtual uint64_t getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset) = 0;
    virtual void validateFetch(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                               uint64_t sampleCount, int64_t offset) = 0;
    virtual void getFetchBufferSize(uint32_t dataType, uint64_t sampleCount, uint64_t& size) = 0;
    virtual void getFetchBufferSizes(uint32_t dataType, uint64_t sampleWords, uint64_t sampleCount,
                                     uint64_t& wordCount, uint64_t& valueCount) = 0;
    // A negative sample count takes the size of the oldest queued request.
    virtual void getRequestBufferSize(uint32_t dataType, int64_t sampleCount, uint64_t& size) = 0;
    virtual void setFetchFifoConfiguration(const FetchFifoConfiguration& configuration) = 0;
    virtual void applyFetchFifoConfiguration() = 0;
    virtual ~FetchManagerInterface() = default;
};

}  // namespace vumrecacq
