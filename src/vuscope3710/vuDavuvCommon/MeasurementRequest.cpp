// The driver object's measurement requests in three phases. Deciding reads
// the window and settles every refusal that does not depend on the samples'
// values before anything is measured, and takes the memory the request
// needs; measuring fetches each waveform's samples where the request does
// not measure them already and measures them; ending writes the fetch
// position back. Every fetch of a request goes into its own samples, which
// the libraries measure while it runs, and a staged request keeps what the
// running measurements take pending: nothing a later request reads changes
// before the request succeeds, when its commit makes its samples, records
// and acquisition the channels' (a failure lets them go).
#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <string>

#include "entrypoints/FlatBuffer.h"
#include "entrypoints/WindowSizeQuery.h"
#include "measurements/measArray.h"
#include "measurements/measLib.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/AcquisitionQuestion.h"
#include "vuDavuvCommon/MeasurementErrors.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

constexpr ViInt32 kRelativeToRefusedA = 481;
constexpr ViInt32 kRelativeToRefusedB = 388;
constexpr ViReal64 kPlaceholderSampleRate = 1000000.0;
// The id a scalar request's libraries are asked with: the steps alone.
constexpr int32_t kStepsOnly = 4000;

int32_t clampedInt32(ViInt64 value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The channel's name as the fetches take it.
struct ChannelName {
    explicit ChannelName(ViInt32 c) { std::snprintf(text, sizeof text, "%d", static_cast<int>(c)); }
    char text[16];
};

// The request's own writes of the fetch position (and their putting back)
// mark nothing as the caller's.
ViStatus setInt64(ViSession vi, ViAttr id, ViInt64 value) {
    return Ivi_SetAttributeViInt64(vi, "", id, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value);
}

ViStatus getInt64(ViSession vi, ViAttr id, ViInt64& value) {
    return Ivi_GetAttributeViInt64(vi, "", id, 0, &value);
}

bool scalarKind(const tMeasurementRequest& request) {
    return request.kind == tMeasurementRequest::Kind::Scalar ||
           request.kind == tMeasurementRequest::Kind::Statistics;
}

}  // namespace

tMeasFetchSignature cvuDavuvBasicImpl::requestSignature(const tMeasurementRequest& request,
                                                        ViInt32 c, ViInt64 record) const {
    return tMeasFetchSignature{c, clampedInt32(record), request.relativeTo,
                               clampedInt32(request.offset), clampedInt32(request.samples)};
}

ViStatus cvuDavuvBasicImpl::reportRequestFailure(ViSession vi, const tMeasurementRequest& request) {
    return reportMeasurementFailure(vi, request.libraryStatus, request.failedStep,
                                    request.partnerFailedStep, request.partnerSettings);
}

ViStatus cvuDavuvBasicImpl::decideMeasurementRequest(ViSession vi, tMeasurementRequest& request) {
    // The fetch position as the caller left it.
    request.positionRecord = request.start;
    request.positionRecords = request.savedRecords;
    if (request.waveformCount() <= 0) return VI_SUCCESS;
    StatusSequence sequence;
    // An acquisition that ended since (a synchronised initiate, a commit at
    // other values), or another one a fetch noted, leaves the samples held
    // answering for nothing: the request fetches its records, which enter as
    // the next acquisition's. While none is held (a setting away) the request
    // refuses as its fetch does, once its fetch position is checked, before
    // the channels' checks. What the device said is only noted.
    AcquisitionHeld held = AcquisitionHeld::NotHeld;
    bool changed = false;
    if (!sequence.add(acquisitionMayHaveChanged(vi, held, changed))) return sequence.result;
    if (!sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_OFFSET, request.offset)) ||
        !sequence.add(Ivi_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 0,
                                              &request.relativeTo)))
        return sequence.result;
    if (request.relativeTo == kRelativeToRefusedA || request.relativeTo == kRelativeToRefusedB)
        return recordBare(vi, kMeasurementFetchPosition);
    if (!isHeld(held)) return refusedAsNotHeld(vi);
    if (!sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, request.samples)))
        return sequence.result;
    // A measurement takes at most the record, as a fetch delivers it: a count
    // beyond it (the attribute takes any) or a negative one is the record.
    if (request.samples != 0) {
        ViInt32 length = 0;
        if (!sequence.add(actualRecordLength(vi, &length))) return sequence.result;
        if (request.samples < 0 || request.samples > length) request.samples = length;
    }
    if (!sequence.add(sampleRate(vi, &request.rate))) return sequence.result;
    if (!(request.rate > 0.0)) request.rate = kPlaceholderSampleRate;
    if (!sequence.add(recordBare(vi, createMeasurementLibraries(vi)))) return sequence.result;
    request.acquisition = measurementAcquisition_ + (changed ? 1 : 0);
    if (request.kind != tMeasurementRequest::Kind::Sizes &&
        !sequence.add(beginLibrariesRequest(vi, request)))
        return sequence.result;
    try {
        request.channels.assign(static_cast<size_t>(channelCount_), tRequestChannel{});
    } catch (const std::bad_alloc&) {
        return recordBare(vi, kOutOfMemory);
    }
    const bool arrays = request.kind == tMeasurementRequest::Kind::Array ||
                        request.kind == tMeasurementRequest::Kind::Sizes;
    // An array request writes one waveform per waveform the device counts.
    if (arrays && request.waveformCount() > request.waveforms)
        return recordBare(vi, kInternalError);

    // Each channel's window over every record of the request, in list order
    // (the other channel a two-channel result reads after it).
    for (const uint32_t index : request.indices) {
        const auto c = static_cast<ViInt32>(index);
        if (c < 0 || c >= channelCount_) return recordBare(vi, kInternalError);
        if (!request.channels[index].listed && !sequence.add(decideChannelWindow(vi, request, c)))
            return sequence.result;
    }

    // Each library's refusals of the records' length, spacing and settings:
    // a request that may still fail on the samples' values stages, and
    // sizes each waveform for it, as a size question does.
    if (request.kind == tMeasurementRequest::Kind::Array)
        for (const uint32_t index : request.indices)
            request.staged = request.staged ||
                             measurementLibraries_[index]->mayRefuseOnValues(request.function);
    if (scalarKind(request)) request.staged = true;
    const auto sizeEveryWaveform = [&]() -> ViStatus {
        try {
            request.sizes.assign(static_cast<size_t>(request.waveformCount()), 0);
        } catch (const std::bad_alloc&) {
            return recordBare(vi, kOutOfMemory);
        }
        size_t j = 0;
        for (ViInt64 r = request.start; r < request.start + request.records; ++r)
            for (const uint32_t index : request.indices) {
                const ViStatus decided =
                    decideWaveform(vi, request, static_cast<ViInt32>(index), r, &request.sizes[j++]);
                if (decided < 0) return decided;
            }
        return VI_SUCCESS;
    };
    const bool sized = request.kind == tMeasurementRequest::Kind::Sizes ||
                       (request.kind == tMeasurementRequest::Kind::Array && request.staged);
    if (sized) {
        if (!sequence.add(sizeEveryWaveform())) return sequence.result;
    } else if (request.waveformCount() > 1) {
        // The records of one request differ only in what the running
        // measurements hold, which refuses nothing: the first decides. (A
        // request of one waveform is refused by its computation before it
        // writes or enters anything.)
        for (const uint32_t index : request.indices)
            if (!sequence.add(
                    decideWaveform(vi, request, static_cast<ViInt32>(index), request.start, nullptr)))
                return sequence.result;
    }

    if (!sequence.add(decideArrival(vi, request))) return sequence.result;
    if (request.kind == tMeasurementRequest::Kind::Sizes) return sequence.result;
    if (request.kind == tMeasurementRequest::Kind::Array && request.staged && !sized &&
        !sequence.add(sizeEveryWaveform()))
        return sequence.result;

    // The memory: the request's own samples of each channel it fetches for
    // (one record; a request of one record fetched it while deciding, or
    // measures what the channel holds), and what an array request that
    // cannot fail part-way adds to the running measurements.
    const auto fetches = [&](ViInt32 c) {
        return request.records > 1 ||
               requestSignature(request, c, request.start).differs(measuredSignature(request, c));
    };
    for (ViInt32 c = 0; c < channelCount_; ++c) {
        const tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
        if ((channel.listed || channel.read) && request.samples > 0 && fetches(c) &&
            requestSamples_[c].reserve(static_cast<uint32_t>(request.samples)) != 0)
            return recordBare(vi, kOutOfMemory);
    }
    if (request.kind == tMeasurementRequest::Kind::Array && !request.staged) {
        const auto records = static_cast<size_t>(request.records);
        for (ViInt32 c = 0; c < channelCount_; ++c) {
            const tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
            const bool fetched = fetches(c);
            int32_t reserved = 0;
            if (channel.listed)
                reserved = measurementLibraries_[c]->reserveRecords(
                    request.function, request.acquisition, request.start, records,
                    channel.delivered, fetched);
            if (reserved == 0 && channel.read)
                reserved = measurementLibraries_[c]->reserveRecords(
                    kStepsOnly, request.acquisition, request.start, records, channel.delivered,
                    fetched);
            if (reserved != 0) return recordBare(vi, kOutOfMemory);
        }
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::acquisitionMayHaveChanged(ViSession vi, AcquisitionHeld& held,
                                                      bool& changed) {
    const ViStatus read = askAcquisitionHeld(vi, held);
    if (read < 0) return read;
    noteFetchCacheInvalid(hasEnded(held));
    changed = hasEnded(held) || anotherAcquisitionNoted_;
    return read;
}

ViStatus cvuDavuvBasicImpl::beginLibrariesRequest(ViSession vi, tMeasurementRequest& request) {
    if (request.librariesInRequest) return VI_SUCCESS;
    const auto libraries = static_cast<size_t>(2 * channelCount_);
    if (requestSamples_ == nullptr) {
        requestSamples_ = new (std::nothrow) measArray[libraries];
        if (requestSamples_ == nullptr) return recordBare(vi, kOutOfMemory);
    }
    request.librariesInRequest = true;
    for (size_t i = 0; i < libraries; ++i)
        measurementLibraries_[i]->beginRequest(false, &requestSamples_[i]);
    return VI_SUCCESS;
}

void cvuDavuvBasicImpl::endLibrariesRequest(tMeasurementRequest& request, bool succeeded) {
    if (!request.librariesInRequest) return;
    request.librariesInRequest = false;
    // The libraries commit (the request's samples become the channels') or
    // let the request go.
    for (ViInt32 i = 0; i < 2 * channelCount_; ++i) measurementLibraries_[i]->endRequest(succeeded);
    if (!succeeded) return;
    if (request.acquisition != measurementAcquisition_) {
        // The records taken are the new acquisition's: the driver holds it,
        // and what was noted of it is taken. The samples held of the former
        // one answer no more.
        measurementAcquisition_ = request.acquisition;
        anotherAcquisitionNoted_ = false;
        for (ViInt32 c = 0; c < channelCount_; ++c) fetchSignatures_[c] = tMeasFetchSignature{};
    }
    for (size_t c = 0; c < request.channels.size(); ++c)
        if (request.channels[c].fetchedOwn) fetchSignatures_[c] = request.channels[c].fetched;
}

tMeasFetchSignature cvuDavuvBasicImpl::measuredSignature(const tMeasurementRequest& request,
                                                         ViInt32 c) const {
    const tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
    if (channel.fetchedOwn) return channel.fetched;
    if (request.acquisition != measurementAcquisition_) return tMeasFetchSignature{};
    return fetchSignatures_[c];
}

ViStatus cvuDavuvBasicImpl::decideChannelWindow(ViSession vi, tMeasurementRequest& request,
                                                ViInt32 c) {
    StatusSequence sequence;
    // The samples the window delivers of each record: the device counts
    // them from the window its fetch computes, or refuses as that fetch
    // would (a channel not enabled among the refusals).
    const auto window = [&](ViInt32 k) -> ViStatus {
        tRequestChannel& channel = request.channels[static_cast<size_t>(k)];
        if (channel.windowKnown) return VI_SUCCESS;
        channel.windowKnown = true;
        if (request.samples == 0) return VI_SUCCESS;
        // A request of one record: samples the channel holds of it came
        // through this window of this acquisition, or the request fetches it
        // now into its own (its fetch refuses it, or waits for it, as the
        // request's would). The device is asked about the first record, and
        // about the last of several (a record it has not is refused).
        if (request.records == 1) {
            const tMeasFetchSignature wanted = requestSignature(request, k, request.start);
            if (wanted.differs(measuredSignature(request, k)) &&
                request.kind != tMeasurementRequest::Kind::Sizes) {
                const ViStatus fetched = fetchRequestRecord(vi, request, k, request.start);
                if (fetched < 0) return fetched;
            }
            const tMeasFetchSignature measured = measuredSignature(request, k);
            if (!wanted.differs(measured)) {
                channel.delivered = measured.delivered;
                return VI_SUCCESS;
            }
        }
        StatusSequence asking;
        for (const ViInt64 record : {request.start, request.start + request.records - 1}) {
            if (record != request.start && request.records == 1) break;
            tWindowSizeQuery query;
            if (!asking.add(setFetchPosition(vi, request, record, 1))) return asking.result;
            const ViStatus asked =
                fetchIntoDestination(vi, ChannelName(k).text, static_cast<ViInt32>(request.samples),
                                     kMeasurementSampleType, nullptr, 0.0, nullptr, &query);
            if (asked < 0)
                return request.kind == tMeasurementRequest::Kind::Sizes
                           ? asked
                           : fetchRefusal(vi, request, k, asked);
            asking.add(asked);
            if (record == request.start)
                channel.delivered = std::min(query.firstCount(), static_cast<uint32_t>(request.samples));
        }
        return asking.result;
    };
    tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
    channel.listed = true;
    const ChannelName name(c);
    std::string otherName;
    ViInt32 other = 0;
    if (!sequence.add(refreshChannelMeasurementSettings(vi, name.text)) ||
        !sequence.add(window(c)) ||
        !sequence.add(getOtherChannel(vi, name.text, otherName, other)))
        return sequence.result;
    if (other < 0 || other >= channelCount_) return recordBare(vi, kInternalError);
    channel.other = other;
    // The two-channel steps are held by the requesting channel's library: its
    // flag decides whether the other channel's record is read.
    channel.readsOther = measurementLibraries_[c]->hasTwoChannelProcessing() ||
                         isTwoChannelMeasurement(static_cast<uint32_t>(request.function));
    if (!channel.readsOther) return sequence.result;
    request.channels[static_cast<size_t>(other)].read = true;
    // A two-channel result depends on the other channel's settings as well.
    if (!sequence.add(refreshChannelMeasurementSettings(vi, otherName.c_str()))) return sequence.result;
    const ViStatus asked = window(other);
    // The list's channel was asked: the channel not enabled is the other
    // one, which the text names.
    sequence.add(asked == kChannelNotEnabled ? reportOtherChannelNotEnabled(vi, otherName.c_str())
                                             : asked);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchRefusal(ViSession vi, tMeasurementRequest& request,
                                         ViInt32 c, ViStatus asked) {
    // The fetch of the request's first record, then of its last, refuses as
    // the size question did, writing nothing: its refusal, in place of the
    // question's (which names the device's size attribute), reads as the
    // fetch's.
    StatusSequence sequence;
    Ivi_ClearErrorInfo(vi);
    const auto n = static_cast<uint32_t>(request.samples);
    if (arrivalSamples_ == nullptr) {
        arrivalSamples_ = new (std::nothrow) measArray;
        if (arrivalSamples_ == nullptr) return recordBare(vi, kOutOfMemory);
    }
    if (arrivalSamples_->allocate(n) != 0) return recordBare(vi, kOutOfMemory);
    for (const ViInt64 record : {request.start, request.start + request.records - 1}) {
        WaveformInfoRecord info{};
        tFlatBuffer destination(vi, kMeasurementSampleType, arrivalSamples_->data, &info, true);
        if (!sequence.add(setFetchPosition(vi, request, record, 1)) ||
            !sequence.add(fetchIntoDestination(vi, ChannelName(c).text, static_cast<ViInt32>(n),
                                               kMeasurementSampleType, nullptr, request.timeout,
                                               &info, &destination)))
            return sequence.result;
    }
    return recordBare(vi, asked);
}

ViStatus cvuDavuvBasicImpl::decideWaveform(ViSession vi, tMeasurementRequest& request, ViInt32 c,
                                           ViInt64 record, uint32_t* size) {
    // Each library answers for the record as the request takes it: the one
    // its samples hold, or one of the window's samples not fetched yet,
    // after the request's records before it.
    const auto queried = [&](ViInt32 k) {
        iMeasurementLibrary::QueriedRecord q;
        q.held = !requestSignature(request, k, record).differs(measuredSignature(request, k));
        q.count = request.channels[static_cast<size_t>(k)].delivered;
        q.increment = 1.0 / request.rate;
        q.acquisition = request.acquisition;
        q.record = record;
        q.againFrom = request.start;
        return q;
    };
    const tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
    iMeasurementLibrary& library = *measurementLibraries_[c];
    iMeasurementLibrary* other =
        channel.readsOther && channel.other != c ? measurementLibraries_[channel.other] : nullptr;
    library.markQueriedRecord(queried(c));
    if (other != nullptr) other->markQueriedRecord(queried(channel.other));
    ViInt32 count = 0;
    ViReal64 initialX = 0.0;
    ViReal64 increment = 0.0;
    const int32_t status = library.computeArray(scalarKind(request) ? kStepsOnly : request.function,
                                                0, nullptr, &count, &initialX, &increment);
    if (status != 0) {
        request.libraryStatus = status;
        request.failedStep = library.failedProcessingStep();
        request.partnerFailedStep = library.partnerFailedProcessingStep();
        request.partnerSettings = library.partnerSettingsFailed();
    }
    library.markSamplesCurrent();
    if (other != nullptr) other->markSamplesCurrent();
    if (status != 0) return reportRequestFailure(vi, request);
    if (size != nullptr) *size = count > 0 ? static_cast<uint32_t>(count) : 0u;
    return VI_SUCCESS;
}

ViStatus cvuDavuvBasicImpl::decideArrival(ViSession vi, tMeasurementRequest& request) {
    // A size question without a time-out waits for nothing; a request of
    // one record fetched it (or holds it) already.
    const bool sizes = request.kind == tMeasurementRequest::Kind::Sizes;
    if (sizes ? request.timeout == 0.0 : request.records == 1) return VI_SUCCESS;
    const auto c = static_cast<ViInt32>(request.indices[0]);
    const auto n = static_cast<uint32_t>(std::max<ViInt64>(request.samples, 0));
    const ViInt64 last = request.start + request.records - 1;
    // Samples the channel holds of the last record arrived.
    if (n == 0 || !requestSignature(request, c, last).differs(measuredSignature(request, c)))
        return VI_SUCCESS;
    StatusSequence sequence;
    ViInt32 status = VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE;
    if (!sequence.add(acquisitionStatus(vi, &status))) return sequence.result;
    if (status == VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE) return sequence.result;
    // While the acquisition runs a record may still be overwritten while it
    // is read: the results are staged. The last record arrives last: its
    // fetch waits for the records before it too.
    if (!sizes) request.staged = true;
    if (arrivalSamples_ == nullptr) {
        arrivalSamples_ = new (std::nothrow) measArray;
        if (arrivalSamples_ == nullptr) return recordBare(vi, kOutOfMemory);
    }
    if (arrivalSamples_->allocate(n) != 0) return recordBare(vi, kOutOfMemory);
    if (!sequence.add(setFetchPosition(vi, request, last, 1))) return sequence.result;
    WaveformInfoRecord info{};
    tFlatBuffer destination(vi, kMeasurementSampleType, arrivalSamples_->data, &info, true);
    if (!sequence.add(fetchIntoDestination(vi, ChannelName(c).text, static_cast<ViInt32>(n),
                                           kMeasurementSampleType, nullptr, request.timeout, &info,
                                           &destination)))
        return sequence.result;
    request.arrived = tMeasurementRequest::Arrived{!sizes, c, last, info};
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchRequestRecord(ViSession vi, tMeasurementRequest& request,
                                               ViInt32 k, ViInt64 record) {
    const tMeasFetchSignature signature = requestSignature(request, k, record);
    if (!signature.differs(measuredSignature(request, k))) return VI_SUCCESS;
    measArray& samples = requestSamples_[k];
    const auto n = static_cast<uint32_t>(std::max(signature.sampleCount, 0));
    tMeasurementRequest::Arrived& arrived = request.arrived;
    StatusSequence sequence;
    if (arrived.held && arrived.channel == k && arrived.record == record) {
        // The record fetched first.
        arrived.held = false;
        samples.swapWith(*arrivalSamples_);
        samples.count = std::min(static_cast<uint32_t>(std::max(arrived.info.sampleCount, 0)), n);
        samples.firstX = arrived.info.relativeStartTime;
        samples.increment = arrived.info.sampleInterval;
    } else if (!sequence.add(setFetchPosition(vi, request, record, 1)) ||
               !sequence.add(fetchMeasurementSamples(vi, samples, ChannelName(k).text, n,
                                                     request.timeout, request.rate))) {
        return sequence.result;
    }
    // The channel's libraries measure the request's samples from now on. (A
    // count of 0 fetched no record: no samples answer for a window.)
    tRequestChannel& channel = request.channels[static_cast<size_t>(k)];
    channel.fetchedOwn = true;
    channel.fetched = n == 0 ? tMeasFetchSignature{} : signature;
    channel.fetched.delivered = samples.count;
    for (ViInt32 library : {k, channelCount_ + k})
        measurementLibraries_[library]->markRequestRecord(request.acquisition, record);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::setFetchPosition(ViSession vi, tMeasurementRequest& request,
                                             ViInt64 record, ViInt64 records) {
    StatusSequence sequence;
    if (records != request.positionRecords) {
        if (!sequence.add(setInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, records)))
            return sequence.result;
        request.positionRecords = records;
    }
    if (record != request.positionRecord) {
        if (!sequence.add(setInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record)))
            return sequence.result;
        request.positionRecord = record;
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::prepareWaveformSamples(ViSession vi, tMeasurementRequest& request,
                                                   ViInt32 c, ViInt64 record) {
    StatusSequence sequence;
    if (!sequence.add(fetchRequestRecord(vi, request, c, record))) return sequence.result;
    const tRequestChannel& channel = request.channels[static_cast<size_t>(c)];
    if (!channel.readsOther) return sequence.result;
    const ViStatus fetched = fetchRequestRecord(vi, request, channel.other, record);
    // The list's channel was fetched: the channel not enabled is the other
    // one, which the text names.
    sequence.add(fetched == kChannelNotEnabled
                     ? reportOtherChannelNotEnabled(vi, ChannelName(channel.other).text)
                     : fetched);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::measureRequest(ViSession vi, tMeasurementRequest& request,
                                           tWaveformMeasure& measure) {
    if (request.waveformCount() <= 0) return VI_SUCCESS;
    StatusSequence sequence;
    if (!sequence.add(beginLibrariesRequest(vi, request))) return sequence.result;
    for (ViInt32 i = 0; i < 2 * channelCount_; ++i)
        measurementLibraries_[i]->beginRequest(request.staged, &requestSamples_[i]);
    ViInt32 j = 0;
    for (ViInt64 r = request.start;
         r < request.start + request.records && sequence.result >= 0 && request.libraryStatus == 0;
         ++r) {
        for (const uint32_t index : request.indices) {
            // (A list that names a channel twice counts it once.)
            if (j >= request.waveforms) {
                if (!scalarKind(request)) sequence.add(recordBare(vi, kInternalError));
                break;
            }
            const auto c = static_cast<ViInt32>(index);
            if (!sequence.add(prepareWaveformSamples(vi, request, c, r))) break;
            const int32_t status = measure.measure(c, j);
            if (status != 0) {
                const iMeasurementLibrary& library = *measurementLibraries_[c];
                request.libraryStatus = status;
                request.failedStep = library.failedProcessingStep();
                request.partnerFailedStep = library.partnerFailedProcessingStep();
                request.partnerSettings = library.partnerSettingsFailed();
                break;
            }
            ++j;
        }
    }
    // The request commits (its records become the channels' samples and
    // current ones, what it took pending is taken in), or lets it all go.
    const bool succeeded = sequence.result >= 0 && request.libraryStatus == 0;
    endLibrariesRequest(request, succeeded);
    if (sequence.result < 0) return sequence.result;
    if (request.libraryStatus != 0) return reportRequestFailure(vi, request);
    return sequence.result;
}

void cvuDavuvBasicImpl::endMeasurementRequest(ViSession vi, tMeasurementRequest& request) {
    // A request refused before it measured took nothing.
    endLibrariesRequest(request, false);
    // The fetch position as the caller set it, where the request moved it.
    if (request.positionRecord != request.start)
        setInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, request.start);
    if (request.positionRecords != request.savedRecords)
        setInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, request.savedRecords);
}

}  // namespace vuscopecommon
