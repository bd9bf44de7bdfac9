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

// The record a fetch serves, in the engine's sample positions: length
// samples from first. The engine's record may hold more (the post-trigger
// sample kept at the reference position 100 %, the samples a trigger delay
// adds, the samples written before a late trigger); none of them is the
// record's.
struct RecordSpan {
    uint64_t first = 0;
    uint64_t length = 0;
};

// Keeps a window of a record of finite samples inside the record: the most
// recent sample of a record is never past its last, a start before the
// record's first sample is refused (0xBFFA810F), a start more than one past
// its last too (0xBFFA810E), and the count ends at the record's last sample
// (a start just past it gives none). first and count come from the window
// the engine computed for selector, requested samples at offset; info is the
// record's progress it computed it from.
void keepWithinRecord(const RecordSpan& record, const RecordInfo& info, uint32_t selector,
                      uint64_t requested, int64_t offset, uint64_t& first, uint64_t& count);

// The window a fetch takes of a record of finite samples written to its end
// (the one record of an acquisition, of acquired samples whose reference
// trigger is sample pretrigger; record the samples the fetch serves among
// them): the request validated, its window computed and kept within the
// record, refused with the codes a fetch gives. first and count (0 for a
// request of no sample) are the window's, counted as the record's samples.
void windowOfWrittenRecord(const RecordSpan& record, uint64_t acquired, uint64_t pretrigger,
                           uint32_t selector, uint64_t sampleCount, int64_t offset,
                           uint64_t& first, uint64_t& count);

// The record's samples written from the window keepWithinRecord keeps for
// a fetch of every sample from first (selector, offset and info as there) to
// the record's last: 0 where it refuses the start.
uint64_t samplesLeftInRecord(const RecordSpan& record, const RecordInfo& info, uint32_t selector,
                             int64_t offset, uint64_t first);

}  // namespace vumrecacq
