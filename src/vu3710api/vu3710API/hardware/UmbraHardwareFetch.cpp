// Record fetch and trigger timestamps of the hardware object.
#include <algorithm>
#include <cmath>
#include <optional>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "vu3710API/hardware/FetchSelector.h"
#include "vu3710API/hardware/UmbraHardware.h"
#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"
#include "vuapal/TimeoutTimer.h"
#include "vumrecacq/EngineErrors.h"
#include "vusdo/fetch/FetchContext.h"
#include "vusdo/session/DavuvSession.h"
#include "vusdo/session/FetchParameters.h"

namespace vu3710API {

namespace {

constexpr const char* kSource = "hardware/UmbraHardware";
constexpr uint32_t kNeededForFetchOffset = kNeedStart | kNeedReference | kNeedSubSampleOffset;
constexpr uint32_t kNeededForTriggerOffset =
    kNeedReference | kNeedSubSampleOffset | kNeedSynchronizedReference;

// The signed distance a - b of two timestamps, in ticks.
double ticksBetween(uint64_t a, uint64_t b) noexcept {
    return static_cast<double>(static_cast<int64_t>(a - b));
}

// Keeps the words the engine delivered (never more than it was given room for).
void keepDelivered(std::vector<uint64_t>& words, uint64_t delivered, size_t capacity) {
    words.resize(static_cast<size_t>(std::min<uint64_t>(delivered, capacity)));
}

// The record's timestamps as the engine has taken them in so far.
vuDavuvFPGA::RecordTimestamps takenInTimestamps(AcquisitionEngine& engine, uint64_t record,
                                                size_t n, std::vector<uint64_t>& words) {
    words.assign(n, 0);
    uint64_t delivered = 0;
    engine.getRecordTimestamps(record, words, delivered);
    keepDelivered(words, delivered, n);
    return vuDavuvFPGA::decodeRecordTimestamps(words);
}

}  // namespace

vuDavuvFPGA::RecordTimestamps readRecordTimestamps(AcquisitionEngine& engine, uint64_t record,
                                                   int32_t timeoutMs, uint32_t needed,
                                                   std::vector<uint64_t>& words) {
    const size_t n = engine.getTimestampWordsPerRecord();
    vuDavuvFPGA::RecordTimestamps result;
    nVUAPAL000::tTimeoutTimer timer;
    timer.begin(static_cast<uint64_t>(std::max(timeoutMs, 0)), nVUAPAL000::kTimeUnitMillisecond);
    for (;;) {
        engine.getStatus();  // lets the engine take in pending status messages
        result = takenInTimestamps(engine, record, n, words);
        // Only the timestamps this caller uses are waited for: a record that
        // never gets an optional one must not hold the session for ever.
        if (hasTimestamps(result, needed)) return result;
        nVUAPAL000::yieldProcessor();
        if (timeoutMs != -1 && timer.expired()) return result;
    }
}

std::optional<int64_t> UmbraHardware::residualDelayShift(uint64_t record, double residualDelay,
                                                        double dt, int32_t timeoutMs) {
    if (atat::DefaultComparison<double>::equals(residualDelay, 0.0)) return 0;
    const vuDavuvFPGA::RecordTimestamps t = readRecordTimestamps(
        engine(), record, timeoutMs, kNeededForFetchOffset, timestampWords_);
    if (!hasTimestamps(t, kNeededForFetchOffset)) return std::nullopt;
    const double rate = capabilities_->getMaximumSampleRate();
    const double d =
        (ticksBetween(t.referenceTrigger, t.startTrigger) + t.subSampleReferenceOffset) / rate;
    const double gap = dt - std::fmod(d, dt);
    const double e = residualDelay - gap;
    return e > 0 ? static_cast<int64_t>(e / dt + 0.5) : 0;
}

UmbraHardware::FetchPlan UmbraHardware::planFetch(vusdo::FetchContext& context,
                                                  int32_t timeoutMs) {
    AcquisitionEngine& acquisition = engine();
    const uint64_t record = context.getRecordNumber();
    const int32_t relativeTo = static_cast<int32_t>(context.getEffectiveRelativeTo());
    const double dt = context.getXIncrement();

    // The record begins at the engine's first pretrigger sample moved by the
    // residual delay's whole samples, whatever the reference point: a fetch
    // from the start or the read pointer moves with it, a trigger-relative
    // one too (the trigger lies that much later in the engine's record), and
    // the most recent sample of a record written to its end is its last.
    const bool triggerRelative = vusdo::isTriggerRelativeFetch(relativeTo);
    const bool mostRecent = relativeTo == static_cast<int32_t>(vusdo::FetchRelativeTo::Now);
    // A fetch of the most recent samples takes the record as it is once it
    // has started: it waits the time-out for the record's start timestamp,
    // and one that never came fails the fetch before a sample is written.
    if (mostRecent && !hasTimestamps(readRecordTimestamps(acquisition, record, timeoutMs,
                                                          kNeedStart, timestampWords_),
                                     kNeedStart)) {
        if (timeoutMs != 0) {
            vumrecacq_errors::raise(VUMRECACQ_CODE(kErrorTimeoutError), kSource, __LINE__,
                                    "operation timed out");
        }
        vucodes::raise(vucodes::kNoDataAvailable, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter&) {});
    }
    // Its other timestamps are looked at once.
    std::optional<int64_t> shift =
        residualDelayShift(record, context.getResidualDelay(), dt, mostRecent ? 0 : timeoutMs);
    if (!shift) {
        if (triggerRelative) {
            vucodes::raise(vucodes::kRecordTimestampsMissing, kSource, __LINE__,
                           [](vuxlator::json1::OrderedDataWriter&) {});
        }
        // Not triggered yet: a fetch from the start waits for the trigger as
        // the engine would, and has waited the time-out for it already.
        if (!mostRecent && timeoutMs > 0) {
            vumrecacq_errors::raise(VUMRECACQ_CODE(kErrorTimeoutError), kSource, __LINE__,
                                    "operation timed out");
        }
        shift = 0;
    }
    const int64_t sampleOffset = *shift;
    // A negative offset from the start is refused as such, unmoved.
    const int64_t position = context.getStartPosition();
    const bool fromStart = relativeTo == static_cast<int32_t>(vusdo::FetchRelativeTo::Start);
    return FetchPlan{
        fetchSelectorOf(relativeTo),
        (mostRecent || (fromStart && position < 0) ? 0 : sampleOffset) + position,
        vumrecacq::RecordSpan{static_cast<uint64_t>(sampleOffset), context.getRecordLength()}};
}

namespace {

// A record without its start timestamp has given nothing: its fetch fails
// before it reports a count or moves a read pointer.
void requireStartTimestamp(const vuDavuvFPGA::RecordTimestamps& timestamps) {
    if (!timestamps.hasStartTrigger) {
        vucodes::raise(vucodes::kNoDataAvailable, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter&) {});
    }
}

}  // namespace

vusdo::SettledWindow UmbraHardware::findWindow(vusdo::FetchContext& context, int32_t timeoutMs) {
    const FetchPlan plan = planFetch(context, timeoutMs);
    vumrecacq::RecordSpan span = plan.span;
    vusdo::SettledWindow window;
    engine().settleRecordWindow(context.getRecordNumber(), plan.selector, context.getSampleCount(),
                                timeoutMs, plan.start, span, window.first, window.count);
    window.selector = plan.selector;
    window.start = plan.start;
    window.recordFirst = span.first;
    window.recordLength = span.length;
    return window;
}

bool UmbraHardware::settleFetch(vusdo::FetchContext& context, int32_t timeoutMs) {
    AcquisitionEngine& acquisition = engine();
    const vusdo::SettledWindow window = findWindow(context, timeoutMs);
    // Finding the window took in the record's status: its timestamps and the
    // acquisition's progress are read as taken in, without asking the
    // hardware for its status again.
    requireStartTimestamp(takenInTimestamps(acquisition, context.getRecordNumber(),
                                            acquisition.getTimestampWordsPerRecord(),
                                            timestampWords_));
    context.settle(window);
    // While the engine still writes, a record of an acquisition whose records
    // outnumber the memory's record slots can be overwritten by a later one
    // during its transfer; once it is done, no record changes any more (an
    // end not taken in yet reads as still writing: the record is staged).
    return acquisition.stillWritingAsTakenIn();
}

void UmbraHardware::checkFetchWindow(vusdo::FetchContext& context) { fetchWindowSize(context); }

void UmbraHardware::fetch(vusdo::FetchContext& context, int32_t timeoutMs) {
    AcquisitionEngine& acquisition = engine();
    ScopeFpgaSubsystems& fpga = scope();
    // A settled context's window is transferred as it was found; another
    // one's is looked for first, as settleFetch looks for it.
    const vusdo::SettledWindow* const settled = context.getSettledWindow();
    const vusdo::SettledWindow window = settled != nullptr ? *settled : findWindow(context, timeoutMs);
    const size_t n = acquisition.getTimestampWordsPerRecord();
    const uint32_t enabled = fpga.getEnabledChannelMask();
    const uint8_t selection =
        fpga.selectChannels(getNumberOfChannels(), enabled, context.getChannelMask());
    std::vector<uint64_t>& words = timestampWords_;
    uint64_t first = 0;
    uint64_t delivered = 0;
    vusdo::DataConsumerInterface& consumer = context.prepareConsumer();

    const uint64_t record = context.getRecordNumber();
    const double residualDelay = context.getResidualDelay();
    const double rate = capabilities_->getMaximumSampleRate();
    const double dt = context.getXIncrement();
    words.assign(n, 0);
    acquisition.transferRecordWindow(record, window.first, window.count, timeoutMs, consumer,
                                     first, words, delivered, selection);
    uint64_t lastChannelCount = 0;
    uint64_t produced = 0;
    consumer.getResult(lastChannelCount, produced);

    keepDelivered(words, delivered, n);
    const vuDavuvFPGA::RecordTimestamps t = vuDavuvFPGA::decodeRecordTimestamps(words);
    requireStartTimestamp(t);
    // The read pointer counts from the record's first sample.
    context.completeFetch(first >= window.recordFirst ? first - window.recordFirst : 0, produced);
    const double firstTime = static_cast<double>(first) * dt;
    const double absolute = static_cast<double>(t.startTrigger) / rate + firstTime;
    double relative = absolute;
    if (context.hasTimeOffset() && t.hasSynchronizedReferenceTrigger) {
        const double r = ticksBetween(t.startTrigger, t.synchronizedReferenceTrigger) / rate -
                         context.getTimeOffset();
        relative = r - residualDelay + firstTime;
    } else if (t.hasReferenceTrigger) {
        const double r =
            (ticksBetween(t.startTrigger, t.referenceTrigger) - t.subSampleReferenceOffset) / rate;
        relative = r - residualDelay + firstTime;
    }
    context.setWaveformTiming(absolute, relative);
}

uint64_t UmbraHardware::fetchWindowSize(vusdo::FetchContext& context) {
    const uint64_t length = context.getRecordLength();
    uint64_t first = 0;
    uint64_t count = 0;
    vumrecacq::windowOfWrittenRecord(
        {0, length}, length, context.getPretriggerSamples(),
        fetchSelectorOf(static_cast<int32_t>(context.getEffectiveRelativeTo())),
        context.getSampleCount(), context.getStartPosition(), first, count);
    return count;
}

double UmbraHardware::computeTriggerTimeOffset(uint64_t record, int32_t timeoutMs, bool& valid) {
    const vuDavuvFPGA::RecordTimestamps t =
        readRecordTimestamps(engine(), record, timeoutMs, kNeededForTriggerOffset,
                             timestampWords_);
    valid = false;
    if (!hasTimestamps(t, kNeededForTriggerOffset)) return 0.0;
    valid = true;
    const uint64_t delay = scope().getDelayCount();
    const double delayTicks = static_cast<double>(delay) *
                              capabilities_->getOnboardSampleClockRate() /
                              capabilities_->getFpgaClockRate();
    return (ticksBetween(t.synchronizedReferenceTrigger, t.referenceTrigger) -
            t.subSampleReferenceOffset - delayTicks) /
           capabilities_->getMaximumSampleRate();
}

uint64_t UmbraHardware::getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                            const vusdo::FetchParameters& parameters,
                                            bool& valid) {
    AcquisitionEngine& acquisition = engine();
    const vumrecacq::AcquisitionStatus status = acquisition.getStatus();
    valid = false;
    if ((!status.done && !status.recordInProgress) || status.recordsAcquired < record) return 0;
    // A record still awaiting its trigger has no start timestamp yet: it has
    // not started, and a fetch of it would deliver nothing. The status just
    // read took in the timestamps the engine had.
    const vuDavuvFPGA::RecordTimestamps t = takenInTimestamps(
        acquisition, record, acquisition.getTimestampWordsPerRecord(), timestampWords_);
    if (!hasTimestamps(t, kNeedStart)) return 0;
    valid = true;
    // The record as the fetch places it (its timestamps looked at once: a
    // record not triggered yet has no samples of its own yet).
    const double dt = 1.0 / parameters.decimatedSampleRate;
    const int64_t shift =
        residualDelayShift(record, parameters.residualDelay, dt, 0).value_or(0);
    const bool mostRecent = relativeTo == static_cast<int32_t>(vusdo::FetchRelativeTo::Now);
    const vumrecacq::RecordSpan span{
        static_cast<uint64_t>(shift),
        parameters.recordLength > 0 ? static_cast<uint64_t>(parameters.recordLength) : 0};
    return acquisition.getAvailableSamples(record, fetchSelectorOf(relativeTo),
                                           (mostRecent ? 0 : shift) + offset, &span);
}

}  // namespace vu3710API
