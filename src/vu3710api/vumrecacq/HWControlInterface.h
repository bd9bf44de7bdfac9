// The engine core as the multi-record acquisition facade sees it: settings
// and their commits, hardware traits, the acquisition's transitions and
// status, and the fetch of record data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vumrecacq/FetchManagerInterface.h"
#include "vumrecacq/HWSettings.h"
#include "vumrecacq/HWTraits.h"
#include "vumrecacq/RecordStatus.h"
#include "vumrecacq/TransitionableInterface.h"

namespace vumrecacq {

// The number of records the status FIFO must hold.
struct StatusFifoDepth {
    // Counts records, not FIFO elements.
    uint64_t records = 0;
};

// Caller-supplied replacements of the sampling traits.
struct SamplingTraits {
    // Multiplied by traitWord26 to give the new pointSize, so a caller replacing one of the two
    // must supply the right value for the other as well. A field left at 0 is written as 0; it
    // does not mean unchanged.
    uint32_t traitWord23 = 0;
    uint32_t samplesPerClock = 0;
    uint32_t traitWord26 = 0;
};

// Caller-supplied replacements of the sample-format traits.
struct SampleFormatTraits {
    uint32_t sampleSizeBits = 0;
    uint32_t traitWord28 = 0;
    uint32_t traitWord33 = 0;
    // Must agree with sampleSizeBits, as the core stores both as given: 16 bits go with 2 bytes.
    uint32_t bytesPerSample = 0;
};

// The commits and transitions are those of TransitionableInterface; the core
// hands them to its state manager.
class HWControlInterface : public TransitionableInterface {
  public:
    // Accepts extended settings too, through their base, but then the arbitration flag is not
    // taken over.
    virtual void receiveSettings(const HWSettings& settings) = 0;
    // Equals receiveSettings followed by setMemoryArbitrationFlag, and may therefore be half done
    // when it throws.
    virtual void receiveSettingsExtended(const HWSettingsExtended& settings) = 0;
    virtual void setRecordSettings(const RecordSettings& settings) = 0;
    virtual void setSampleCounts(const SampleCountSettings& settings) = 0;
    virtual void setImmediateTriggers(const ImmediateTriggerSettings& settings) = 0;
    virtual void setMemoryArbitrationFlag(const bool& flag) = 0;
    virtual void setReadGrantTime(uint32_t clocks) = 0;
    virtual void setWriteGrantTime(uint32_t clocks) = 0;
    // Only records the wish; applyFetchFifoConfiguration of the base interface carries it out.
    virtual void setFetchFifoConfiguration(const FetchFifoConfiguration& configuration) = 0;
    virtual void setStatusFifoDepth(const StatusFifoDepth& depth) = 0;
    virtual uint64_t readFetchFifoProperty() = 0;
    // Pass refresh to have the values read anew from the command control, in which case the
    // supplied traits are ignored.
    virtual void updateSamplingTraits(const SamplingTraits& traits, bool refresh) = 0;
    virtual void updateSampleFormatTraits(const SampleFormatTraits& traits, bool refresh) = 0;
    virtual void requestStatusUpdate() = 0;
    virtual void getAcquisitionStatus(bool readOverflow, AcquisitionStatus& status) = 0;
    // Sets the depth and configures the status FIFO in one call, so setStatusFifoDepth is not
    // needed before it.
    virtual void configureStatusFifo(uint64_t records) = 0;
    virtual void getRecordStatus(uint64_t record, RecordInfo& info) = 0;
    // The returned value and the one written to words are the same; it is the row length to plan a
    // timestamp buffer with.
    virtual uint64_t getTimestampWordsPerRecord(uint64_t& words) = 0;
    // wordsReturned may be null when the caller does not need the count.
    virtual void getRecordTimestamps(uint64_t record, uint64_t* buffer, uint64_t capacity,
                                     uint64_t* wordsReturned) = 0;
    virtual void configureFetchFifo(uint64_t depth) = 0;
    virtual void adjustReferenceTriggers(uint64_t firstRecord, const int64_t* adjustments,
                                         size_t count, int32_t timeoutMs) = 0;
    virtual void getReferenceTriggerCorrections(uint64_t firstRecord, uint32_t count,
                                                int32_t timeoutMs, int32_t* buffer,
                                                size_t capacity, size_t* delivered) = 0;
    // Places a request whose data is collected later by acquireFetchedData or transferFetchedData,
    // which take no record number.
    virtual void requestRecordFetch(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                                    const RecordRequestOptions& options) = 0;
    // Call repeatedly until chunkDone is true, with a releaseFetchedData after each call; data
    // must not be used after its release.
    virtual void acquireFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                    const uint8_t*& data, uint64_t& byteCount,
                                    RecordDataInfo& info, bool& chunkDone,
                                    uint32_t& bytesPerSampleWord) = 0;
    virtual void transferFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                                     const uint8_t*& data, uint64_t& byteCount,
                                     RecordDataInfo& info, bool& chunkDone,
                                     uint32_t& bytesPerSampleWord) = 0;
    // Takes the byteCount that acquireFetchedData reported. It must be called even if handling the
    // data failed, or the FIFO keeps holding those bytes.
    virtual void releaseFetchedData(uint64_t byteCount) = 0;
    virtual void getFetchBacklog(uint64_t& requests) = 0;
    // The three fetchRange calls differ in how long they wait: this one for a timeout, the next
    // until a deadline, the last not at all. The other two also hand back the record's
    // information. All write the range found to firstSample and available.
    virtual bool fetchRangeAndWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                   int64_t offset, int32_t timeoutMs, uint64_t& firstSample,
                                   uint64_t& available) = 0;
    virtual bool fetchRangeUntil(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                 int64_t offset, int64_t deadline, uint64_t& firstSample,
                                 uint64_t& available, RecordInfo& info) = 0;
    virtual bool fetchRangeNoWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                  int64_t offset, uint64_t& firstSample, uint64_t& available,
                                  RecordInfo& info) = 0;
    virtual void clearFetchState() = 0;
    // Gives the count both as the result and in available, without waiting and without requiring a
    // running acquisition.
    virtual uint64_t getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset,
                                         uint64_t& available) = 0;
    virtual void checkFetchRange(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                                 uint64_t sampleCount, int64_t offset) = 0;
    // This and the two calls below only compute sizes into their last arguments, but the core
    // still refuses them unless the acquisition is running.
    virtual void convertSampleCount(uint32_t dataType, uint64_t sampleCount, uint64_t& size) = 0;
    virtual void convertSampleRange(uint32_t dataType, uint64_t sampleWords, uint64_t sampleCount,
                                    uint64_t& wordCount, uint64_t& valueCount) = 0;
    virtual void fetchSizeForRecord(uint32_t dataType, int64_t sampleCount, uint64_t& size) = 0;
    virtual void readEngineStatusBit0(bool& overflow) = 0;
    // Affects the waits for status and for fetched data alike.
    virtual void setWaitStrategy(int32_t mode) = 0;
    // One pause of the fetch wait strategy, for a caller's own wait loop
    // around the fetch waits.
    virtual void pauseBetweenFetchPolls() = 0;
    ~HWControlInterface() override = default;
    // With refresh false, the command control is still asked but is not told to renew its values.
    virtual void getHardwareTraits(HWTraits& out, bool refresh) = 0;
    virtual void getSettings(HWSettings& out) = 0;
    virtual void getSettingsExtended(HWSettingsExtended& out) = 0;
    // Requires a running acquisition, although it only reads a queue length.
    virtual void getPendingRequestCount(uint64_t& requests) = 0;
};

}  // namespace vumrecacq
