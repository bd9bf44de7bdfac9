/*
 * Decides where a fetch starts and how many samples it gets, from its arguments alone and without
 * keeping state. A request is first checked against the record settings; then computeFetchWindow
 * finds the start from the record's progress and cuts the count, and keepWithinRecord narrows the
 * result to the samples that belong to the record. windowOfWrittenRecord runs that whole chain on
 * a progress it makes up for a finished record. Refusals are raised as errors, while data not yet
 * written or already overwritten is reported in windowState, which callers must read before they
 * use the count.
 */
#include "vumrecacq/FetchWindow.h"

#include <algorithm>

#include "support/status/Status.h"
#include "vumrecacq/EngineErrors.h"
#include "vumrecacq/FetchManagerInterface.h"

namespace vumrecacq {

namespace {

// The fetch manager's raise sites: their error contexts keep its name.
constexpr const char* kSource = "vumrecacq/FetchManager";

// A macro rather than a function because __LINE__ must expand at the failing check, so the error
// names that place.
#define RAISE(name, message) \
    ::vumrecacq_errors::raise(VUMRECACQ_CODE(name), kSource, __LINE__, message)
#define RAISE_INVALID(message)                                                               \
    ::vumrecacq_errors::raisePlatform(vuerr::kInvalidParameter, "vuapalerr_invalidParameter", \
                                      kSource, __LINE__, message)

void computeFetchStart(const RecordSettings& rs, const RecordInfo& info, uint32_t selector,
                       int64_t offset, bool allowPastEnd, FetchWindow& window);

}  // namespace

void validateFetchRequest(const RecordSettings& rs, uint64_t firstRecord, uint64_t recordCount,
                          uint32_t selector, uint64_t sampleCount, int64_t offset) {
    // The first comparison catches a sum that wraps: firstRecord 2^64-1 with recordCount 2 gives
    // 1, which would otherwise pass as in range. With 5 records, first 3 and count 2 give 5 and
    // are accepted.
    const bool pastLastRecord = firstRecord + recordCount < firstRecord ||
                                firstRecord + recordCount > rs.numberOfRecords;
    // The end of the acquisition matters only when records and samples are both finite; the limit
    // on the count holds in every mode.
    if ((rs.finiteRecords && rs.finiteSamples && pastLastRecord) || recordCount > kMaxFetchRecords)
        RAISE(kErrorInvalidRecordsInFiniteAcquisition, "requested number of records is too large");
    if (sampleCount > kMaxFetchSamples)
        RAISE(kErrorFetchSizeTooLarge, "requested fetch size is too large");
    // The sign rules apply to finite samples only. In the infinite case a negative offset from the
    // start of the record passes here and is refused in computeFetchStart, where 0 plus the offset
    // wraps.
    if (rs.finiteSamples) {
        if (selector == kRelativeToStartOfRecord && offset < 0)
            RAISE(kErrorInvalidOffsetRelativeToFirstSample,
                  "offset must be greater than or equal to zero when fetching relative to first "
                  "sample");
        if (selector == kRelativeToMostRecentSample && offset > 0)
            RAISE(kErrorInvalidOffsetRelativeToMostRecentSample,
                  "offset must be less than or equal to zero when fetching relative to most "
                  "recent sample");
    } else if (selector == kRelativeToReferenceTrigger ||
               selector == kRelativeToFirstPretriggerSample) {
        RAISE(kErrorRelativeToIncorrect,
              "data relative to reference trigger or first pretrigger sample cannot be fetched "
              "when acquisition is configured for infinite samples");
    }
}

namespace {

// Sets the start and the state but never sampleCount. Where it returns early for a missing trigger
// correction, firstSample keeps its old value, so a pending window's start is not always
// meaningful.
void computeFetchStart(const RecordSettings& rs, const RecordInfo& info, uint32_t selector,
                       int64_t offset, bool allowPastEnd, FetchWindow& window) {
    // Relies on kOverwritten being the largest valid state; a state added after it would be
    // refused here and in computeFetchWindow.
    if (info.state > kOverwritten) RAISE_INVALID("bad record status");
    if (info.state == kOverwritten || info.state == kPending) {
        window.firstSample = 0;
        window.windowState =
            info.state == kOverwritten ? FetchWindow::kOverwritten : FetchWindow::kPending;
        return;
    }
    uint64_t base = 0;
    switch (selector) {
        case kRelativeToStartOfRecord:
            break;
        case kRelativeToReferenceTrigger:
        case kRelativeToFirstPretriggerSample:
            // Until the trigger correction has arrived these reference points are not known, so
            // the window is pending and the caller can try again with newer progress.
            if (!info.triggerCorrectionReceived) {
                window.windowState = FetchWindow::kPending;
                return;
            }
            base = selector == kRelativeToReferenceTrigger
                       ? info.triggerPosition
                       : static_cast<uint64_t>(info.firstSampleOffset);
            break;
        case kRelativeToMostRecentSample:
            // The base is one past the newest sample: with 100 samples written, offset -1 gives
            // sample 99, and offset 0 gives 100, which is still pending.
            base = info.samplesWritten;
            break;
        case kRelativeToReadPosition:
            if (rs.finiteSamples) {
                if (!info.triggerCorrectionReceived) {
                    window.windowState = FetchWindow::kPending;
                    return;
                }
                // A read position of 0 counts as nothing read yet, so the fetch starts at the
                // first pretrigger sample instead of at the engine's sample 0.
                base = info.readPosition != 0 ? info.readPosition
                                              : static_cast<uint64_t>(info.firstSampleOffset);
            } else {
                base = info.readPosition;
            }
            break;
        default:
            RAISE_INVALID("bad FetchRelativeTo value");
    }
    // The cast makes a negative offset a modulo 2^64 addition, so a wrap shows as a move in the
    // wrong direction: base 5 and offset -8 give 2^64-3, greater than 5, and are refused.
    const uint64_t pos = base + static_cast<uint64_t>(offset);
    if ((offset < 0 && pos > base) || (offset >= 0 && pos < base))
        RAISE(kErrorInvalidOffset, "Starting sample num of request is negative");
    // One past the last known sample is still allowed: with last index 99, start 100 passes and
    // 101 is refused. The first comparison keeps the subtraction from wrapping.
    if (!allowPastEnd && pos > info.lastSampleIndex && pos - info.lastSampleIndex > 1)
        RAISE(kErrorInvalidRequest, "request starts past last known sample");
    window.firstSample = pos;
    // Zero must be tested first, or samplesWritten - 1 below would wrap and make any start look
    // available.
    if (info.samplesWritten == 0)
        window.windowState = FetchWindow::kPending;
    else if (pos < info.firstAvailableSample)
        window.windowState = FetchWindow::kOverwritten;
    else if (pos <= info.samplesWritten - 1)
        window.windowState = FetchWindow::kAvailable;
    else
        window.windowState = FetchWindow::kPending;
}

}  // namespace

void computeFetchWindow(const RecordSettings& rs, const RecordInfo& info, uint32_t selector,
                        uint64_t sampleCount, int64_t offset, bool extendToRecordEnd,
                        bool allowPastEnd, FetchWindow& window) {
    if (info.state > kOverwritten) RAISE_INVALID("invalid record state");
    if (info.state == kOverwritten) {
        window.windowState = FetchWindow::kOverwritten;
        return;
    }
    if (info.state == kPending) {
        window.windowState = FetchWindow::kPending;
        return;
    }
    computeFetchStart(rs, info, selector, offset, allowPastEnd, window);
    // sampleCount is left as the caller passed it in on these returns.
    if (window.windowState == FetchWindow::kPending ||
        window.windowState == FetchWindow::kOverwritten)
        return;
    if (window.windowState != FetchWindow::kAvailable) RAISE_INVALID("bad sample status");
    // An available window implies at least one written sample, so the subtraction cannot wrap. For
    // the same reason the check below can refuse only when extendToRecordEnd picks the last known
    // sample.
    const uint64_t last = extendToRecordEnd ? info.lastSampleIndex : info.samplesWritten - 1;
    if (window.firstSample > last)
        RAISE(kErrorInvalidRequest, "request starts past the last known sample");
    // Without a finite record end there is nothing to cut the count to, so the request is taken
    // whole.
    if (extendToRecordEnd && !rs.finiteSamples) {
        window.sampleCount = sampleCount;
    } else {
        // last - first + 1 samples exist up to last; computed so that it cannot wrap.
        const uint64_t span = last - window.firstSample;
        // From 90 to 99 the span is 9: a request for 5 gets 5, and one for 20 gets 9 + 1 = 10.
        window.sampleCount = span >= sampleCount ? sampleCount : span + 1;
    }
}

namespace {

enum class Placement { kInside, kBeforeRecord, kPastRecord };

// keepWithinRecord's rule, telling instead of refusing.
Placement placeWithinRecord(const RecordSpan& record, const RecordInfo& info, uint32_t selector,
                            uint64_t requested, int64_t offset, uint64_t& first,
                            uint64_t& count) {
    // Exclusive end: first 10 and length 100 give 110, so the record's last sample is 109.
    const uint64_t end = record.first + record.length;
    if (selector == kRelativeToMostRecentSample && info.samplesWritten > end) {
        // The record is written to its end: its most recent sample is its
        // last, whatever the engine wrote after it.
        const uint64_t back = offset < 0 ? 0 - static_cast<uint64_t>(offset) : 0;
        // Must come before the subtraction, which would wrap for an offset reaching back beyond
        // sample 0.
        if (back > end) return Placement::kBeforeRecord;
        // Replaces the engine's start. With end 100, 120 samples written and offset -10, the
        // engine gave 110; the record's own tenth sample from the end is 90. The count restarts
        // from the full request and is cut below to 10.
        first = end - back;
        count = requested;
    }
    if (first < record.first) return Placement::kBeforeRecord;
    // A start equal to end is let through and gets a count of 0. The two checks together keep end
    // - first from wrapping.
    if (first > end) return Placement::kPastRecord;
    count = std::min(count, end - first);
    return Placement::kInside;
}

}  // namespace

void keepWithinRecord(const RecordSpan& record, const RecordInfo& info, uint32_t selector,
                      uint64_t requested, int64_t offset, uint64_t& first, uint64_t& count) {
    // The refusing cases have no break because the raise does not return; first and count are
    // updated in place.
    switch (placeWithinRecord(record, info, selector, requested, offset, first, count)) {
        case Placement::kBeforeRecord:
            RAISE(kErrorInvalidOffset, "request starts before the record's first sample");
        case Placement::kPastRecord:
            RAISE(kErrorInvalidRequest, "request starts past the record's last sample");
        case Placement::kInside:
            break;
    }
}

uint64_t samplesLeftInRecord(const RecordSpan& record, const RecordInfo& info, uint32_t selector,
                             int64_t offset, uint64_t first) {
    // Guards against a start beyond the written samples, where the subtraction would wrap.
    uint64_t count = info.samplesWritten > first ? info.samplesWritten - first : 0;
    const uint64_t all = ~uint64_t{0};
    // Passing all ones as the request leaves the record's end as the only limit on a moved start.
    // first is a by-value copy, so moving it does not reach the caller.
    if (placeWithinRecord(record, info, selector, all, offset, first, count) != Placement::kInside)
        return 0;
    return count;
}

void windowOfWrittenRecord(const RecordSpan& record, uint64_t acquired, uint64_t pretrigger,
                           uint32_t selector, uint64_t sampleCount, int64_t offset,
                           uint64_t& first, uint64_t& count) {
    RecordSettings settings;
    settings.numberOfRecords = 1;
    settings.finiteRecords = true;
    settings.finiteSamples = true;
    // The made-up settings describe one finite record, so the sign rules for offsets apply and
    // trigger-relative fetches are allowed.
    validateFetchRequest(settings, 0, 1, selector, sampleCount, offset);
    // A request of no sample still has a start, refused where the window's
    // would be.
    const uint64_t placed = std::max<uint64_t>(sampleCount, 1);
    RecordInfo info;
    info.state = kAcquired;
    // Without this, trigger-relative fetches would come back as pending and yield no samples.
    info.triggerCorrectionReceived = true;
    info.triggerPosition = pretrigger;
    info.samplesWritten = acquired;
    info.lastSampleIndex = acquired > 0 ? acquired - 1 : 0;
    FetchWindow window;
    computeFetchWindow(settings, info, selector, placed, offset, false, false, window);
    // A start just past the last sample finds nothing to read.
    first = window.firstSample;
    count = window.windowState == FetchWindow::kAvailable ? window.sampleCount : 0;
    // Example: 150 acquired, trigger at 50, record from 20 with length 100. A fetch of 200 from
    // the trigger gets 100 samples up to 149, and this step cuts them to 120 - 50 = 70.
    keepWithinRecord(record, info, selector, placed, offset, first, count);
    // Takes back the one sample that placed added to an empty request, but only after every check
    // on its start has run.
    count = std::min(count, sampleCount);
}

#undef RAISE
#undef RAISE_INVALID

}  // namespace vumrecacq
