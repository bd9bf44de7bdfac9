// The session's data path: the fetch, the points-available queries and the
// record timing that lines up the records of synchronised devices.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>

#include "codes/DeviceStatusCodes.h"
#include "codes/NullArgument.h"
#include "vuDavuv3710Attributes.h"
#include "vuapal/Clock.h"
#include "vusdo/fetch/FetchTimer.h"
#include "vusdo/hardware/FetchStalledException.h"
#include "vusdo/lockStep/LockstepUtilities.h"
#include "vusdo/session/DavuvSession.h"
#include "vusdo/session/SessionErrors.h"

namespace vusdo {

namespace {

constexpr const char* kFetchSource = "vusdo/session/DavuvSessionFetch";
constexpr int32_t kMasterSession = 8634;
constexpr int32_t kRecordTimingEnabled = 8637;
constexpr int32_t kTimeUnitClocks = 8546;
constexpr int32_t kTimeUnitRate = 10735;

// v truncated toward zero and taken modulo 2^64 (not a number gives 0).
uint64_t wrapToUInt64(double v) noexcept {
    if (!std::isfinite(v)) return 0;
    constexpr double kTwo64 = 18446744073709551616.0;
    constexpr double kTwo63 = 9223372036854775808.0;
    // fmod is exact; the remainder lies in (-2^64, 2^64).
    double t = std::fmod(std::trunc(v), kTwo64);
    if (t < -kTwo63) t += kTwo64;  // exact: both are multiples of t's spacing
    if (t >= kTwo63) return static_cast<uint64_t>(t);
    return static_cast<uint64_t>(static_cast<int64_t>(t));
}

}  // namespace

void DavuvSession::requireEnabledFetchChannels(const ChannelSet& channels) {
    // Asked while the acquisition is held, whose settings hold their values
    // at the initiate: the enables kept then are those in force.
    const ChannelSet notEnabled = channels & ~acquisitionSettings_.enabledChannels();
    if (notEnabled.none()) return;
    size_t channel = 0;
    while (!notEnabled.test(channel)) ++channel;
    // Channels are registered under the decimal text of their index.
    const std::string name = std::to_string(channel);
    vucodes::raise(vucodes::kFetchChannelNotEnabled, kFetchSource, __LINE__,
                   [&](vuxlator::json1::OrderedDataWriter& writer) {
                       writer.addAttributeUsage(VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, name.c_str());
                   });
}

bool isTriggerRelativeFetch(int32_t relativeTo) noexcept {
    return relativeTo == static_cast<int32_t>(FetchRelativeTo::Pretrigger) ||
           relativeTo == static_cast<int32_t>(FetchRelativeTo::Trigger);
}

template <typename Tables>
std::vector<FetchContext>& DavuvSession::prepareFetchContexts(Tables&& tables, uint64_t& entries) {
    if (!acquisitionHeld()) {
        sessionErrors::raise(vucodes::kNotInitiated, __LINE__);
    }
    // The session's own copy, which keeps its storage from one fetch to the next.
    fetchParameters_ = stateDelegate_.fetchVerify();
    const FetchParameters& parameters = fetchParameters_;
    entries = static_cast<uint64_t>(parameters.channels.count()) * parameters.numberOfRecords;
    // A channel that is not enabled has no record of its own in the acquired
    // data: fetching it would deal out another channel's samples.
    requireEnabledFetchChannels(parameters.channels);
    const FetchTables target = tables(entries);
    return fetchStrategy_.prepare(parameters, readPointerCache_, parameters.scaling, target.buffers,
                                  target.infos);
}

namespace {

// A failed fetch delivers nothing: every information it would have written
// reads 0 (its samples count 0), whatever an earlier call left there. The
// table ends at its first null entry (such a table is refused: what follows
// the null entry need not be there).
void clearInformation(WaveformInfo* const* infos, uint64_t entries) noexcept {
    if (infos == nullptr) return;
    for (uint64_t i = 0; i < entries && infos[i] != nullptr; ++i) {
        std::memset(infos[i], 0, sizeof *infos[i]);
    }
}

}  // namespace

int32_t DavuvSession::fetch(void* const* buffers, WaveformInfo* const* infos, double timeout) {
    atat::SessionLock lock(*this);
    uint64_t entries = 0;
    try {
        // One buffer and one information per entry, all checked before any
        // sample is written.
        std::vector<FetchContext>& contexts = prepareFetchContexts(
            [&](uint64_t count) {
                vucodes::requireEntries(buffers, count, "buffers", kFetchSource, __LINE__);
                vucodes::requireEntries(infos, count, "infos", kFetchSource, __LINE__);
                return FetchTables{buffers, infos};
            },
            entries);
        fetchContexts(contexts, timeout);
    } catch (...) {
        clearInformation(infos, entries);
        fetchStaging_.finish();
        throw;
    }
    return 0;
}

void DavuvSession::fetchContexts(std::vector<FetchContext>& contexts, double timeout) {
    const FetchParameters& parameters = fetchParameters_;
    if (timeout == 0.0) {
        const uint64_t done = hardware_->getRecordStatus();
        if (done < parameters.firstRecord + parameters.numberOfRecords) {
            // The record in progress, per channel group: kept once it has
            // started, with the samples it has (a trigger-relative fetch
            // takes none before they come).
            const bool triggerRelative =
                isTriggerRelativeFetch(static_cast<int32_t>(parameters.relativeTo));
            std::erase_if(contexts, [&](FetchContext& context) {
                const uint64_t record = context.getRecordNumber();
                if (record > done) return true;
                if (record < done) return false;
                std::optional<uint64_t> current = done;
                bool started = false;
                const uint64_t available = computePointsAvailable(
                    current, &started,
                    static_cast<uint32_t>(std::countr_zero(context.getChannelMask())));
                if (!started || (available == 0 && triggerRelative)) return true;
                context.limitSampleCount(available);
                return false;
            });
            if (contexts.empty()) {
                sessionErrors::raise(vucodes::kNoDataAvailable, __LINE__);
            }
        }
    }

    checkHardwareStatusForQuery();
    const FetchTimer timer(timeout);
    const bool keepReadPointers = fetchKeepsReadPointers_.getValue();
    // Every refusal that needs no trigger is decided for every record, in
    // record order, before anything is waited for: each window against its
    // record written to its end (an offset before the record or past it,
    // from the start, the pretrigger sample or the trigger; a start from
    // the read pointer past what the channel read). The channels were found
    // enabled with the contexts. A request that no trigger could let succeed
    // then fails at once, however long its time-out.
    for (FetchContext& context : contexts) {
        if (keepReadPointers) context.keepReadPointers();
        hardware_->checkFetchWindow(context);
    }
    // Every other refusal that comes before a record's samples are
    // transferred is decided next, the last record first: the records come
    // in order, so that the wait for the last one covers the others. The
    // device keeps the window it found in the context for the transfer.
    // The lowest context whose transfer can still fail (none:
    // contexts.size()) decides what is staged: it and the contexts
    // transferred before it write into the staging, so that its failure,
    // even in the middle of its samples, leaves the caller's arrays as they
    // were; those transferred after it cannot fail and write straight into
    // the caller's.
    size_t lowestFallible = contexts.size();
    const auto onDevice = [&](auto&& work) {
        try {
            work();
        } catch (const FetchStalledException&) {
            stateDelegate_.forceRecommit();
            hardware_->unconfigure();
            stateMachine_.uncommit();
            throw;
        }
    };
    for (size_t k = contexts.size(); k-- > 0;) {
        FetchContext& context = contexts[k];
        computeRecordTimeOffset(context, timer.getRemainingMilliseconds());
        onDevice([&] {
            if (hardware_->settleFetch(context, timer.getRemainingMilliseconds())) {
                lowestFallible = k;
            }
        });
    }
    if (lowestFallible < contexts.size()) {
        fetchStaging_.stage(std::span<FetchContext>(contexts).subspan(lowestFallible));
    }
    for (auto context = contexts.rbegin(); context != contexts.rend(); ++context) {
        onDevice([&] { hardware_->fetch(*context, timer.getRemainingMilliseconds()); });
    }
    // Every record succeeded: the samples are delivered, the read pointers
    // move.
    for (FetchContext& context : contexts) {
        context.deliverStagedSamples();
        context.commitReadPointers();
    }
    fetchStaging_.finish();
    fetchStrategy_.endFetch();
    fetchCacheInvalid_.setValue(false);
}

long DavuvSession::getFetchWindowSize() {
    // The fetch's own contexts, over information records nothing reads.
    std::vector<WaveformInfo> information;
    std::vector<WaveformInfo*> infos;
    std::vector<void*> buffers;
    uint64_t entries = 0;
    std::vector<FetchContext>& contexts = prepareFetchContexts(
        [&](uint64_t count) {
            information.resize(count);
            infos.resize(count);
            buffers.assign(count, nullptr);
            for (uint64_t i = 0; i < count; ++i) infos[i] = &information[i];
            return FetchTables{buffers.data(), infos.data()};
        },
        entries);
    if (contexts.empty()) return 0;
    FetchContext& first = contexts.front();
    first.askOnly();
    return boost::numeric_cast<long>(hardware_->fetchWindowSize(first));
}

uint64_t DavuvSession::computePointsAvailable(std::optional<uint64_t>& record, bool* started,
                                              std::optional<uint32_t> channel) {
    if (started != nullptr) *started = false;
    if (!acquisitionHeld()) return 0;
    const FetchParameters& parameters = stateDelegate_.fetchVerify();
    if (!channel) {
        // No channel selected: a fetch delivers nothing.
        const auto mask = static_cast<uint32_t>(parameters.channels.to_ulong());
        if (mask == 0) return 0;
        channel = static_cast<uint32_t>(std::countr_zero(mask));
    }
    if (!record) record = parameters.firstRecord;
    int32_t relativeTo = static_cast<int32_t>(parameters.relativeTo);
    int64_t offset = parameters.offset;
    if (parameters.relativeTo == FetchRelativeTo::ReadPointer) {
        offset += boost::numeric_cast<int64_t>(readPointerCache_.getPosition(*channel, *record, false));
        relativeTo = static_cast<int32_t>(FetchRelativeTo::Start);
    }
    // The record's samples from the fetch position on, as the fetch places
    // them: those not yet read where the read pointer gives the position.
    bool startedHere = false;
    const uint64_t available =
        hardware_->getAvailableSamples(*record, relativeTo, offset, parameters, startedHere);
    if (started != nullptr) *started = startedHere;
    return available;
}

uint64_t DavuvSession::getPointsAvailable(std::optional<uint64_t>& record, bool* started,
                                          std::optional<uint32_t> channel) {
    // In the fetch's order: with no acquisition held every channel counts
    // 0; a channel named that is not enabled has no record of its own in the
    // one held, so the count is refused as a fetch of the channel is (the
    // fetch checks its channels before it counts anything).
    if (channel && acquisitionHeld()) {
        requireEnabledFetchChannels(ChannelSet{}.set(*channel));
    }
    const uint64_t available = computePointsAvailable(record, started, channel);
    checkHardwareStatusForQuery();
    return available;
}

void DavuvSession::computeRecordTimeOffset(FetchContext& context, int32_t timeoutMs) {
    // This device never supplies a record's time offset itself.
    const uint64_t record = context.getRecordNumber();
    const bool triggerRelative =
        isTriggerRelativeFetch(static_cast<int32_t>(context.getEffectiveRelativeTo()));
    if (readAttribute<unsigned int>(kMasterSession) == 0 ||
        !readAttribute<bool>(kRecordTimingEnabled)) {
        return;
    }
    const auto record32 = static_cast<uint32_t>(record);
    bool found = false;
    double seconds = 0.0;
    if (triggerRelative) {
        seconds = lookupRecordTriggerTime(record32, timeoutMs, found);
        if (!found) {
            sessionErrors::raise(vucodes::kTriggerTimeUnavailable, __LINE__);
        }
    } else {
        seconds = lookupRecordTriggerTime(record32, 0, found);
        if (!found) return;
    }
    auto entry = triggerTimes_.find(record32);
    if (entry == triggerTimes_.end() || !entry->second.adjusted) {
        const auto samples =
            static_cast<int64_t>(wrapToUInt64(std::ceil(seconds / context.getXIncrement())));
        hardware_->adjustReferenceTriggers(record, {samples}, triggerRelative ? timeoutMs : 0);
        entry = triggerTimes_.find(record32);
        if (entry != triggerTimes_.end()) entry->second.adjusted = true;
    }
    context.setTimeOffset(seconds);
}

double DavuvSession::lookupRecordTriggerTime(uint32_t record, int32_t timeoutMs, bool& found) {
    found = false;
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    if (const auto entry = triggerTimes_.find(record); entry != triggerTimes_.end()) {
        found = true;
        return triggerTimeToSeconds(entry->second.numerator, entry->second.denominator);
    }
    const uint32_t master = readAttribute<unsigned int>(kMasterSession);
    if (master == syncSessionIdentifier_) {
        found = computeRecordTriggerTime(record, numerator, denominator, timeoutMs);
    } else if (syncClient_) {
        const FetchTimer timer(timeoutMs > 0 ? timeoutMs / 1000.0 : timeoutMs);
        for (;;) {
            try {
                found = syncClient_->getRefTimestamp(master, record, numerator, denominator);
            } catch (const std::exception&) {
                found = false;
                break;
            }
            nVUAPAL000::activeClock().yield();
            if (timer.isExpired() || found) break;
        }
        // A time with no denominator is no time.
        if (found && denominator == 0) found = false;
    }
    if (!found) return 0.0;
    triggerTimes_.emplace(record, RecordTriggerTime{numerator, denominator, false});
    return triggerTimeToSeconds(numerator, denominator);
}

bool DavuvSession::computeRecordTriggerTime(uint32_t record, uint64_t& numerator,
                                            uint64_t& denominator, int32_t timeoutMs) {
    if (const auto entry = triggerTimes_.find(record); entry != triggerTimes_.end()) {
        numerator = entry->second.numerator;
        denominator = entry->second.denominator;
        return true;
    }
    bool valid = false;
    const double offset = hardware_->computeTriggerTimeOffset(record, timeoutMs, valid);
    if (!valid) return false;
    const double clocks = readAttribute<unsigned int>(kTimeUnitClocks);
    const double rate = readAttribute<double>(kTimeUnitRate);
    // Without a time unit there is no trigger time to give.
    const double unit = clocks / rate;
    if (clocks == 0 || !std::isfinite(unit) || unit == 0) return false;
    uint64_t n = wrapToUInt64(offset * 1e15);
    uint64_t d = wrapToUInt64(unit * 1e15);
    if (d == 0) return false;
    const uint64_t divisor = std::gcd(n, d);
    n /= divisor;
    d /= divisor;
    triggerTimes_.emplace(record, RecordTriggerTime{n, d, false});
    numerator = n;
    denominator = d;
    return true;
}

double DavuvSession::triggerTimeToSeconds(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) return 0.0;
    const double clocks = readAttribute<unsigned int>(kTimeUnitClocks);
    const double rate = readAttribute<double>(kTimeUnitRate);
    return -(clocks / rate) * static_cast<double>(numerator) / static_cast<double>(denominator);
}

bool DavuvSession::getRecordTriggerTime(uint32_t record, uint64_t* numerator,
                                        uint64_t* denominator, double seconds) {
    // The synchronisation library hands in the two outs.
    lockStep::requireArgument(numerator, kFetchSource, __LINE__);
    lockStep::requireArgument(denominator, kFetchSource, __LINE__);
    atat::SessionLock lock(*this);
    const double milliseconds = std::ceil(seconds * 1000.0);
    if (std::isnan(milliseconds)) throw boost::numeric::bad_numeric_cast();
    const auto timeoutMs = boost::numeric_cast<int32_t>(milliseconds);
    return computeRecordTriggerTime(record, *numerator, *denominator, timeoutMs);
}

}  // namespace vusdo
