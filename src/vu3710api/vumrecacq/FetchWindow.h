// The fetch arithmetic on a record's progress: whether a fetch request is
// valid for the acquisition's record settings, and where its window starts,
// how many of its samples exist and whether they are still there. Used by
// the fetch manager and by every device that must refuse the same requests
// with the same codes.
#pragma once

#include <cstdint>

#include "vumrecacq/HWSettings.h"
#include "vumrecacq/RecordStatus.h"

namespace vumrecacq {

// The largest sample count and record count of one fetch request.
inline constexpr uint64_t kMaxFetchSamples = 0xFFFFFFFFu;
inline constexpr uint64_t kMaxFetchRecords = 0x7FFFFFFFu;

// Where a fetch starts, how many of its samples it covers and whether they
// exist: 0 pending (the first sample is not written yet), 1 available,
// 2 overwritten.
struct FetchWindow {
    enum State : uint32_t { kPending = 0, kAvailable = 1, kOverwritten = 2 };
    uint64_t firstSample = 0;
    uint64_t sampleCount = 0;
    uint32_t windowState = kPending;
};

// Refuses records past the last of a finite acquisition, too many records or
// samples, an offset of the wrong sign for the reference point, and a
// trigger-relative fetch of an acquisition of infinite samples.
void validateFetchRequest(const RecordSettings& settings, uint64_t firstRecord,
                          uint64_t recordCount, uint32_t selector, uint64_t sampleCount,
                          int64_t offset);

// The window of sampleCount samples at offset from the selector's reference
// point of the record info describes. A start before the record's first
// sample or more than one past its last known sample is refused; the count
// is cut to the samples written (or known, extendToRecordEnd).
void computeFetchWindow(const RecordSettings& settings, const RecordInfo& info, uint32_t selector,
                        uint64_t sampleCount, int64_t offset, bool extendToRecordEnd,
                        bool allowPastEnd, FetchWindow& window);

}  // namespace vumrecacq
