// The driver object's waveform measurements: scalar values, their running
// statistics and array measurements per waveform of a request (records times
// channels of the list), the single-waveform and graphical-environment forms,
// and the per-channel processing steps. Each channel's samples and settings
// are prepared by fetchForMeasurement; a measurement library status other than
// 0 is reported as 0xBFFA2002 with the library's text.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "measurements/measLib.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/MeasurementErrors.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/ZeroedFieldOutputs.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuslid/SidlErrors.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

constexpr ViInt32 kLastScalarFunction = 4000;
constexpr ViInt32 kFirstArrayFunction = 4000;
constexpr ViInt32 kLastArrayFunction = 4999;
constexpr int kInvalidFunctionMessage = 3219;
constexpr int kNegativeSizeMessage = 3175;
// Null outputs of the single-value forms, result first.
constexpr int kNullResultMessage = 3204;
constexpr int kNullStatisticsMessages[] = {3203, 3202, 3201, 3200, 3199};
// Null outputs of the array forms: actual samples, absolute initial X, relative
// initial X, X increment, gain, offset, measurement waveform.
constexpr int kNullArrayOutputMessages[] = {3059, 3060, 3061, 3062, 3063, 3064, 3065};
// Parameter positions (vi is 1) of the outputs the multi-waveform forms refuse
// when null: the statistics' counts, the information records, and the
// measurement waveforms while their size is above 0.
constexpr ViInt32 kResultPosition = 5;
constexpr ViInt32 kNumInStatsPosition = 10;
constexpr ViInt32 kMeasWfmPosition = 6;
constexpr ViInt32 kWfmInfoPosition = 7;


// The scalar forms over a channel list write one element per waveform to
// result and, for the statistics, to mean, stdev, min and max (positions 5 to
// 9): a null one is refused naming it, before anything is fetched.
ViStatus refuseNullResults(ViSession vi, const ViReal64* result,
                           std::initializer_list<const ViReal64*> statistics = {}) {
    if (result == nullptr)
        return vumxlDavuvElaborations::reportNullArgument(vi, kResultPosition, kNullResultMessage);
    ViInt32 position = kResultPosition;
    for (const ViReal64* output : statistics) {
        ++position;
        if (output == nullptr)
            return vumxlDavuvElaborations::reportNullArgument(
                vi, position, kNullStatisticsMessages[position - kResultPosition - 1]);
    }
    return VI_SUCCESS;
}

ViStatus refused(ViSession vi, ViStatus code, int message) {
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, code, 0, message);
    return code;
}

bool isTwoChannel(ViInt32 measFunction) {
    return measFunction >= 0 && isTwoChannelMeasurement(static_cast<uint32_t>(measFunction));
}

ViStatus getInt64(ViSession vi, ViAttr id, ViInt64& value) {
    return Ivi_GetAttributeViInt64(vi, "", id, 0, &value);
}

ViStatus setInt64(ViSession vi, ViAttr id, ViInt64 value) {
    return Ivi_SetAttributeViInt64(vi, "", id, 0, value);
}

// A write of the fetch position a call makes for its own fetches and puts
// back: it marks nothing as the caller's.
ViStatus setOwnInt64(ViSession vi, ViAttr id, ViInt64 value) {
    return Ivi_SetAttributeViInt64(vi, "", id, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value);
}

}  // namespace

ViStatus cvuDavuvBasicImpl::channelIndices(ViSession vi, ViConstString channelList,
                                           vuhtl::Vector<uint32_t>& indices,
                                           vuhtl::Vector<vuhtl::String>* names) {
    tDavuvChannelParser* parser = getChannelParser();
    if (parser == nullptr) return recordBare(vi, kInternalError);
    StatusSequence sequence;
    if (!sequence.add(parser->parse(channelList))) return sequence.result;
    {
        vuslid::LocalStatus status;
        parser->getIndices(indices, status);
        if (!sequence.add(recordBare(vi, status.code))) return sequence.result;
    }
    if (names != nullptr) {
        vuslid::LocalStatus status;
        parser->getNames(*names, status);
        sequence.add(recordBare(vi, status.code));
    }
    return sequence.result;
}

namespace {

// The records of a request as the caller set them: a negative count means
// the records from the start to the last.
ViStatus resolveRecords(ViSession vi, tMeasurementRequest& request) {
    request.records = request.savedRecords;
    if (request.records >= 0) return VI_SUCCESS;
    ViInt64 horizontal = 0;
    const ViStatus read = getInt64(vi, VUSCOPE_ATTR_HORZ_NUM_RECORDS, horizontal);
    if (read >= 0) request.records = horizontal - request.start;
    return read;
}

// The values of a scalar request until it succeeds: per waveform the
// result, and for the statistics its mean, deviation, minimum, maximum and
// count.
struct StagedScalars {
    std::vector<double> stored;
    std::vector<ViInt32> counts;
    size_t width = 1;
    ViInt32 measured = 0;

    bool allocate(ViInt32 waveforms, bool statistics) {
        const size_t n = waveforms > 0 ? static_cast<size_t>(waveforms) : 0;
        width = statistics ? 5 : 1;
        try {
            stored.assign(n * width, 0.0);
            if (statistics) counts.assign(n, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    double* values(ViInt32 j) { return stored.data() + static_cast<size_t>(j) * width; }
    // The measured waveforms' values to the caller's arrays (the statistics'
    // arrays null for the scalar request).
    void deliver(ViReal64* result, ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max,
                 ViInt32* numInStats) const {
        ViReal64* const outputs[] = {result, mean, stdev, min, max};
        for (ViInt32 j = 0; j < measured; ++j) {
            const size_t k = static_cast<size_t>(j);
            for (size_t field = 0; field < width; ++field)
                outputs[field][k] = stored[k * width + field];
            if (width > 1) numInStats[k] = counts[k];
        }
    }
};

// Measures a scalar request's waveforms into its staged values.
class ScalarMeasure final : public tWaveformMeasure {
  public:
    // libraries: the driver object's table, made by the time it measures.
    ScalarMeasure(iMeasurementLibrary** const* libraries, ViInt32 function, bool statistics,
                  StagedScalars& staged)
        : libraries_(libraries), function_(function), statistics_(statistics), staged_(staged) {}
    int32_t measure(ViInt32 c, ViInt32 j) override {
        iMeasurementLibrary& library = *(*libraries_)[c];
        double* values = staged_.values(j);
        const int32_t status =
            statistics_ ? library.computeStatistics(function_, values, values + 1, values + 2,
                                                    values + 3, values + 4,
                                                    &staged_.counts[static_cast<size_t>(j)])
                        : library.computeScalar(function_, values);
        staged_.measured = j + 1;
        return status;
    }

  private:
    iMeasurementLibrary** const* libraries_;
    ViInt32 function_;
    bool statistics_;
    StagedScalars& staged_;
};

// Measures an array request's waveforms: straight into the caller's array
// (waveform j from j * size) and records, or into the staged slots.
class ArrayMeasure final : public tWaveformMeasure {
  public:
    ArrayMeasure(iMeasurementLibrary** const* libraries, ViInt32 function, ViInt32 size,
                 ViReal64* measWfm, WaveformInfoRecord* records, tStagedArrays* staged)
        : libraries_(libraries),
          function_(function),
          size_(size),
          measWfm_(measWfm),
          records_(records),
          staged_(staged) {}
    int32_t measure(ViInt32 c, ViInt32 j) override {
        const auto k = static_cast<size_t>(j);
        WaveformInfoRecord& record = staged_ != nullptr ? staged_->record(k) : records_[k];
        ViInt32 capacity = size_;
        ViReal64* destination = measWfm_ != nullptr ? measWfm_ + k * static_cast<size_t>(size_) : nullptr;
        if (staged_ != nullptr) {
            capacity = static_cast<ViInt32>(staged_->slotSize(k));
            destination = staged_->slot(k);
        }
        // A measured waveform's gain, offset and absolute start are 0.
        record = WaveformInfoRecord{};
        ViInt32 count = 0;
        const int32_t status = (*libraries_)[c]->computeArray(function_, capacity, destination, &count,
                                                           &record.relativeStartTime,
                                                           &record.sampleInterval);
        record.sampleCount = count;
        return status;
    }

  private:
    iMeasurementLibrary** const* libraries_;
    ViInt32 function_;
    ViInt32 size_;
    ViReal64* measWfm_;
    WaveformInfoRecord* records_;
    tStagedArrays* staged_;
};

}  // namespace

ViStatus cvuDavuvBasicImpl::fetchMeasurement(ViSession vi, ViConstString channelList,
                                             ViReal64 timeout, ViInt32 measFunction,
                                             ViReal64* result) {
    if (const ViStatus refusal = refuseNullResults(vi, result); refusal < 0) return refusal;
    return measurementRecordLoop(vi, channelList, measFunction, false, timeout, result, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
}

ViStatus cvuDavuvBasicImpl::fetchMeasurementStats(ViSession vi, ViConstString channelList,
                                                  ViReal64 timeout, ViInt32 measFunction,
                                                  ViReal64* result, ViReal64* mean,
                                                  ViReal64* stdev, ViReal64* min, ViReal64* max,
                                                  ViInt32* numInStats) {
    if (const ViStatus refusal = refuseNullResults(vi, result, {mean, stdev, min, max}); refusal < 0)
        return refusal;
    if (numInStats == nullptr)
        return vumxlDavuvElaborations::reportNullArgument(vi, kNumInStatsPosition,
                                                          kNullStatisticsMessages[4]);
    return measurementRecordLoop(vi, channelList, measFunction, true, timeout, result, mean, stdev,
                                 min, max, numInStats);
}

// The scalar fetch (statistics false) and the statistical one. The values
// go to the caller's arrays only when the call succeeds: a failed call
// leaves them, and takes back what it entered into the statistics.
ViStatus cvuDavuvBasicImpl::measurementRecordLoop(ViSession vi, ViConstString channelList,
                                                  ViInt32 measFunction, bool statistics,
                                                  ViReal64 timeout, ViReal64* result,
                                                  ViReal64* mean, ViReal64* stdev, ViReal64* min,
                                                  ViReal64* max, ViInt32* numInStats) {
    tMeasurementRequest request;
    request.kind = statistics ? tMeasurementRequest::Kind::Statistics
                              : tMeasurementRequest::Kind::Scalar;
    request.function = measFunction;
    request.timeout = timeout;
    StatusSequence sequence;
    if (!statistics) {
        if (!sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, request.start)))
            return sequence.result;
    }
    if (measFunction > kLastScalarFunction || measFunction < 0)
        return refused(vi, kInvalidMeasurementFunction, kInvalidFunctionMessage);
    if (!statistics && isTwoChannel(measFunction) && channelCount_ < 2)
        return recordBare(vi, kInvalidMeasurementFunction);
    if (!sequence.add(channelIndices(vi, channelList, request.indices, nullptr)) ||
        !sequence.add(checkMeasurementAcquisitionType(vi)) ||
        !sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, request.savedRecords)))
        return sequence.result;
    if (statistics) {
        if (!sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, request.start)))
            return sequence.result;
    }
    if (!sequence.add(actualNumWfms(vi, channelList, &request.waveforms)) ||
        !sequence.add(resolveRecords(vi, request)))
        return sequence.result;
    StagedScalars staged;
    if (!staged.allocate(request.waveforms, statistics)) return recordBare(vi, kOutOfMemory);
    ScalarMeasure measure(&measurementLibraries_, measFunction, statistics, staged);
    if (sequence.add(decideMeasurementRequest(vi, request)))
        sequence.add(measureRequest(vi, request, measure));
    endMeasurementRequest(vi, request);
    if (sequence.result >= 0) staged.deliver(result, mean, stdev, min, max, numInStats);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchArrayMeasurement(ViSession vi, ViConstString channelList,
                                                  ViReal64 timeout, ViInt32 measFunction,
                                                  ViInt32 measWfmSize, ViReal64* measWfm,
                                                  WaveformInfoRecord* records) {
    // Each waveform gets an information record and measWfmSize elements.
    if (records == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, kWfmInfoPosition, 0);
    if (measWfmSize < 0) return refused(vi, kNullPointer, kNegativeSizeMessage);
    if (measWfm == nullptr && measWfmSize > 0)
        return vumxlDavuvElaborations::reportNullArgument(vi, kMeasWfmPosition,
                                                          kNullArrayOutputMessages[6]);
    if (measFunction < kFirstArrayFunction || measFunction > kLastArrayFunction)
        return refused(vi, kInvalidMeasurementFunction, kInvalidFunctionMessage);
    if (isTwoChannel(measFunction) && channelCount_ < 2)
        return recordBare(vi, kInvalidMeasurementFunction);

    // A failed call gives each waveform a record of zeros (before their
    // number is known, each the request names: the list's channels, one
    // before the list is read, x the records asked) and leaves measWfm as
    // it was: every refusal comes before the first waveform is measured,
    // and a request that may still fail afterwards is staged.
    tMeasurementRequest request;
    request.kind = measWfmSize == 0 ? tMeasurementRequest::Kind::Sizes
                                    : tMeasurementRequest::Kind::Array;
    request.function = measFunction;
    request.timeout = timeout;
    StatusSequence sequence;
    size_t waveforms = 0;
    bool listRead = false;
    const auto failed = [&](ViStatus status) {
        if (waveforms == 0)
            waveforms = listRead ? waveformsAsked(vi, channelList) : waveformsAsked(vi, size_t{1});
        std::fill_n(records, waveforms, WaveformInfoRecord{});
        return status;
    };
    if (!sequence.add(checkMeasurementAcquisitionType(vi)) ||
        !sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, request.savedRecords)) ||
        !sequence.add(getInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, request.start)))
        return failed(sequence.result);
    listRead = true;
    if (!sequence.add(actualNumWfms(vi, channelList, &request.waveforms)))
        return failed(sequence.result);
    waveforms = request.waveforms > 0 ? static_cast<size_t>(request.waveforms) : 0;
    if (!sequence.add(channelIndices(vi, channelList, request.indices, nullptr)) ||
        !sequence.add(resolveRecords(vi, request)))
        return failed(sequence.result);
    const bool decided = sequence.add(decideMeasurementRequest(vi, request));
    if (decided && request.kind == tMeasurementRequest::Kind::Sizes) {
        // A size question measures nothing: each waveform's size, the other
        // fields 0.
        endMeasurementRequest(vi, request);
        std::fill_n(records, waveforms, WaveformInfoRecord{});
        for (size_t j = 0; j < request.sizes.size(); ++j)
            records[j].sampleCount = static_cast<ViInt32>(request.sizes[j]);
        return sequence.result;
    }
    if (decided && request.staged && !stagedArrays_.prepare(request.sizes, static_cast<uint32_t>(measWfmSize)))
        sequence.add(recordBare(vi, kOutOfMemory));
    if (sequence.result >= 0) {
        ArrayMeasure measure(&measurementLibraries_, measFunction, measWfmSize, measWfm, records,
                             request.staged ? &stagedArrays_ : nullptr);
        sequence.add(measureRequest(vi, request, measure));
    }
    endMeasurementRequest(vi, request);
    if (sequence.result < 0) return failed(sequence.result);
    if (request.staged) stagedArrays_.deliver(measWfm, static_cast<uint32_t>(measWfmSize), records);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::actualMeasWfmSize(ViSession vi, ViInt32 arrayMeasFunction,
                                              ViInt32* measWaveformSize) {
    if (measWaveformSize == nullptr) return recordBare(vi, kNullPointer);
    ViInt64 saved = 0;
    const ViStatus read = getInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, saved);
    if (read < 0) return read;
    StatusSequence sequence;
    sequence.add(read);
    if (sequence.add(setOwnInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1))) {
        // A channel that cannot give the size (not enabled, refused by the
        // library) leaves the question to the next one; when none gives it,
        // the last refusal is the answer. A channel that is not enabled is
        // passed over unasked (its fetch's refusal would stand in the error
        // information beside the answer), unless none is enabled.
        std::vector<ViInt32> channels;
        for (ViInt32 i = 0; i < channelCount_; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%d", static_cast<int>(i));
            ViBoolean enabled = VI_TRUE;
            if (Ivi_GetAttributeViBoolean(vi, name, VUSCOPE_ATTR_CHANNEL_ENABLED, 0, &enabled) < 0 ||
                enabled != VI_FALSE)
                channels.push_back(i);
        }
        if (channels.empty())
            for (ViInt32 i = 0; i < channelCount_; ++i) channels.push_back(i);
        ViStatus lastRefusal = VI_SUCCESS;
        bool answered = false;
        for (const ViInt32 i : channels) {
            WaveformInfoRecord record{};
            char name[16];
            std::snprintf(name, sizeof name, "%d", static_cast<int>(i));
            const ViStatus s =
                fetchArrayMeasurement(vi, name, 0.0, arrayMeasFunction, 0, nullptr, &record);
            *measWaveformSize = record.sampleCount;
            if (s == kChannelNotEnabled || s == kMeasurementFailed) {
                lastRefusal = s;
                continue;
            }
            answered = true;
            sequence.add(s);
            break;
        }
        if (!answered && lastRefusal != VI_SUCCESS) sequence.add(lastRefusal);
    }
    setOwnInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, saved);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::readMeasurement(ViSession vi, ViConstString channelList,
                                            ViReal64 timeout, ViInt32 measFunction,
                                            ViReal64* result) {
    if (const ViStatus refusal = refuseNullResults(vi, result); refusal < 0) return refusal;
    StatusSequence sequence;
    (void)(sequence.add(enableChannels(vi, channelList)) &&
        sequence.add(initiateAcquisition(vi)) &&
        sequence.add(fetchMeasurement(vi, channelList, timeout, measFunction, result)));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::readWaveformMeasurement(ViSession vi, ViConstString channel,
                                                    ViInt32 measFunction,
                                                    ViInt32 maxTimeMilliseconds,
                                                    ViReal64* measurement) {
    // -1 waits without a limit; other times are milliseconds, fractions kept.
    const ViReal64 timeout =
        maxTimeMilliseconds == -1 ? -1.0 : static_cast<ViReal64>(maxTimeMilliseconds) / 1000.0;
    return readMeasurement(vi, channel, timeout, measFunction, measurement);
}

// The fetch position of the single-record forms: recordNumber, one record,
// left set. These forms write one value per output and so also refuse a
// channel list naming several waveforms (requireOneWaveform).
ViStatus cvuDavuvBasicImpl::selectSingleRecord(ViSession vi, ViInt32 recordNumber) {
    StatusSequence sequence;
    (void)(sequence.add(setInt64(vi, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, recordNumber)) &&
        sequence.add(setInt64(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1)));
    return sequence.result;
}

namespace {

// At most one waveform for channelList, else 0xBFFA402B.
template <typename Driver>
ViStatus requireOneWaveform(Driver& driver, ViSession vi, ViConstString channelList) {
    ViInt32 waveforms = 0;
    const ViStatus counted = driver.actualNumWfms(vi, channelList, &waveforms);
    if (counted < 0) return counted;
    if (waveforms > 1) return recordBare(vi, kTooManyWaveforms);
    return counted;
}

}  // namespace

ViStatus cvuDavuvBasicImpl::fetchWaveformMeasurement(ViSession vi, ViConstString channel,
                                                     ViInt32 measFunction, ViReal64* measurement) {
    StatusSequence sequence;
    (void)(sequence.add(requireOneWaveform(*this, vi, channel)) &&
        sequence.add(fetchMultiWaveformMeasurement(vi, channel, 0, measFunction, measurement)));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchMultiWaveformMeasurement(ViSession vi, ViConstString channel,
                                                          ViInt32 recordNumber,
                                                          ViInt32 measFunction,
                                                          ViReal64* measurement) {
    StatusSequence sequence;
    (void)(sequence.add(selectSingleRecord(vi, recordNumber)) &&
        sequence.add(requireOneWaveform(*this, vi, channel)) &&
        sequence.add(fetchMeasurement(vi, channel, 0.0, measFunction, measurement)));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchWaveformMeasurementStats(ViSession vi, ViConstString channel,
                                                          ViInt32 recordNumber,
                                                          ViInt32 measFunction, ViReal64* result,
                                                          ViReal64* mean, ViReal64* stdev,
                                                          ViReal64* min, ViReal64* max,
                                                          ViInt32* numInStats) {
    StatusSequence sequence;
    if (!sequence.add(selectSingleRecord(vi, recordNumber)) ||
        !sequence.add(requireOneWaveform(*this, vi, channel)))
        return sequence.result;
    const ViStatus measured = fetchMeasurementStats(vi, channel, 0.0, measFunction, result, mean,
                                                    stdev, min, max, numInStats);
    recordBare(vi, measured);
    sequence.add(measured);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::fetchWaveformMeasurementArray(
    ViSession vi, ViConstString channel, ViInt32 recordNumber, ViInt32 measFunction,
    ViInt32 measWfmSize, ViReal64* measWfm, ViInt32* actualPoints, ViReal64* initialX,
    ViReal64* xIncrement) {
    // What a failed call leaves: no sample, no timing.
    for (ViReal64* field : {initialX, xIncrement})
        if (field != nullptr) *field = 0.0;
    if (actualPoints != nullptr) *actualPoints = 0;
    StatusSequence sequence;
    if (!sequence.add(selectSingleRecord(vi, recordNumber))) return sequence.result;
    ViReal64 absoluteInitialX = 0.0;
    ViReal64 gain = 0.0;
    ViReal64 offset = 0.0;
    sequence.add(wsGenericFetchArrayMeasurement(vi, channel, 0.0, measFunction, measWfmSize,
                                                actualPoints, &absoluteInitialX, initialX,
                                                xIncrement, &gain, &offset, measWfm));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsSingleReadMeasurement(ViSession vi, ViConstString channelList,
                                                    ViReal64 timeout, ViInt32 measFunction,
                                                    ViReal64* result) {
    return singleMeasurement(vi, channelList, timeout, measFunction, result, true);
}

ViStatus cvuDavuvBasicImpl::wsSingleFetchMeasurement(ViSession vi, ViConstString channelList,
                                                     ViReal64 timeout, ViInt32 measFunction,
                                                     ViReal64* result) {
    return singleMeasurement(vi, channelList, timeout, measFunction, result, false);
}

// The single-value read (read true) or fetch of one waveform's measurement.
ViStatus cvuDavuvBasicImpl::singleMeasurement(ViSession vi, ViConstString channelList,
                                              ViReal64 timeout, ViInt32 measFunction,
                                              ViReal64* result, bool read) {
    if (const ViStatus refusal = refuseNullResults(vi, result); refusal < 0) return refusal;
    StatusSequence sequence;
    if (!sequence.add(requireOneWaveform(*this, vi, channelList))) return sequence.result;
    sequence.add(read ? readMeasurement(vi, channelList, timeout, measFunction, result)
                      : fetchMeasurement(vi, channelList, timeout, measFunction, result));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsSingleFetchMeasurementStats(ViSession vi, ViConstString channelList,
                                                          ViReal64 timeout, ViInt32 measFunction,
                                                          ViReal64* result, ViReal64* mean,
                                                          ViReal64* stdev, ViReal64* min,
                                                          ViReal64* max, ViInt32* numInStats) {
    // The outputs sit where the multi-waveform form has them: refused alike,
    // naming the parameter.
    if (const ViStatus refusal = refuseNullResults(vi, result, {mean, stdev, min, max});
        refusal < 0)
        return refusal;
    if (numInStats == nullptr)
        return vumxlDavuvElaborations::reportNullArgument(vi, kNumInStatsPosition,
                                                          kNullStatisticsMessages[4]);
    StatusSequence sequence;
    (void)(sequence.add(requireOneWaveform(*this, vi, channelList)) &&
        sequence.add(fetchMeasurementStats(vi, channelList, timeout, measFunction, result, mean,
                                            stdev, min, max, numInStats)));
    return sequence.result;
}

namespace {

// The array forms' null outputs in their order; 0 when none is null.
ViStatus nullArrayOutput(ViSession vi, const void* const (&outputs)[7]) {
    for (size_t i = 0; i < std::size(outputs); ++i)
        if (outputs[i] == nullptr) return refused(vi, kNullPointer, kNullArrayOutputMessages[i]);
    return VI_SUCCESS;
}

}  // namespace

ViStatus cvuDavuvBasicImpl::wsGenericFetchArrayMeasurement(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 measFunction,
    ViInt32 measWfmSize, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* gain, ViReal64* offset,
    ViReal64* measWfm) {
    if (const ViStatus missing = nullArrayOutput(
            vi, {actualSamples, absoluteInitialX, relativeInitialX, xIncrement, gain, offset, measWfm});
        missing < 0)
        return missing;
    // What a failed call leaves: no sample and a record of zeros.
    *actualSamples = 0;
    for (ViReal64* field : {absoluteInitialX, relativeInitialX, xIncrement, gain, offset}) *field = 0.0;
    StatusSequence sequence;
    if (!sequence.add(requireOneWaveform(*this, vi, channelList))) return sequence.result;
    WaveformInfoRecord record{};
    if (!sequence.add(fetchArrayMeasurement(vi, channelList, timeout, measFunction, measWfmSize,
                                            measWfm, &record)))
        return sequence.result;
    *actualSamples = record.sampleCount;
    *absoluteInitialX = record.absoluteStartTime;
    *relativeInitialX = record.relativeStartTime;
    *xIncrement = record.sampleInterval;
    *gain = record.gain;
    *offset = record.offset;
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsGenericMultiFetchArrayMeasurement(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 measFunction,
    ViInt32 measWfmSize, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* gain, ViReal64* offset,
    ViReal64* measWfm) {
    if (actualSamples == nullptr) return refused(vi, kNullPointer, kNullArrayOutputMessages[0]);
    // What a failed call leaves: no sample and a record of zeros per waveform
    // (while their number is not known, per waveform the request names).
    actualSamples[0] = 0;
    for (ViReal64* field : {absoluteInitialX, relativeInitialX, xIncrement, gain, offset})
        if (field != nullptr) field[0] = 0.0;
    StatusSequence sequence;
    ViInt32 waveforms = 0;
    if (!sequence.add(actualNumWfms(vi, channelList, &waveforms))) {
        zeroFieldOutputs(waveformsAsked(vi, channelList), actualSamples,
                         {absoluteInitialX, relativeInitialX, xIncrement, gain, offset});
        return sequence.result;
    }
    const size_t count = waveforms > 0 ? static_cast<size_t>(waveforms) : 0;
    std::unique_ptr<WaveformInfoRecord[]> records(new (std::nothrow) WaveformInfoRecord[count]());
    if (!records) return recordBare(vi, kOutOfMemory);
    if (const ViStatus missing = nullArrayOutput(
            vi, {actualSamples, absoluteInitialX, relativeInitialX, xIncrement, gain, offset, measWfm});
        missing < 0)
        return missing;
    std::fill_n(actualSamples, count, 0);
    for (ViReal64* field : {absoluteInitialX, relativeInitialX, xIncrement, gain, offset})
        std::fill_n(field, count, 0.0);
    if (measWfmSize < 0) return refused(vi, kNullPointer, kNegativeSizeMessage);
    if (!sequence.add(fetchArrayMeasurement(vi, channelList, timeout, measFunction, measWfmSize,
                                            measWfm, records.get())))
        return sequence.result;
    for (size_t k = 0; k < count; ++k) {
        actualSamples[k] = records[k].sampleCount;
        absoluteInitialX[k] = records[k].absoluteStartTime;
        relativeInitialX[k] = records[k].relativeStartTime;
        xIncrement[k] = records[k].sampleInterval;
        gain[k] = records[k].gain;
        offset[k] = records[k].offset;
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::addWaveformProcessing(ViSession vi, ViConstString channelList,
                                                  ViInt32 measFunction) {
    if (measFunction < kFirstArrayFunction || measFunction > kLastArrayFunction ||
        (isTwoChannel(measFunction) && channelCount_ < 2))
        return recordBare(vi, kInvalidMeasurementFunction);
    StatusSequence sequence;
    vuhtl::Vector<uint32_t> indices;
    vuhtl::Vector<vuhtl::String> names;
    if (!sequence.add(recordBare(vi, createMeasurementLibraries(vi))) ||
        !sequence.add(channelIndices(vi, channelList, indices, &names)))
        return sequence.result;
    // Every listed channel gets the step, or none does: the first refusal
    // (of a setting, or of a library, which may be refused by a step this
    // call gave the other channel) takes back what the call added.
    std::vector<ViInt32> added;
    const auto withdraw = [&]() {
        for (auto library = added.rbegin(); library != added.rend(); ++library)
            measurementLibraries_[*library]->withdrawProcessingStep(measFunction);
    };
    for (size_t k = 0; k < indices.size() && k < names.size(); ++k) {
        const ViInt32 c = static_cast<ViInt32>(indices[k]);
        // The libraries run their steps again over the record they hold (no
        // new waveform); the samples stay.
        if (!sequence.add(recordBare(vi, refreshChannelMeasurementSettings(vi, names[k].c_str())))) {
            withdraw();
            return sequence.result;
        }
        for (ViInt32 library : {c, channelCount_ + c}) {
            const int32_t status = measurementLibraries_[library]->addProcessingStep(measFunction);
            if (status != 0) {
                withdraw();
                return reportMeasurementFailure(vi, status);
            }
            added.push_back(library);
        }
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::clearWaveformProcessing(ViSession vi, ViConstString channelList) {
    StatusSequence sequence;
    vuhtl::Vector<uint32_t> indices;
    if (!sequence.add(recordBare(vi, createMeasurementLibraries(vi))) ||
        !sequence.add(channelIndices(vi, channelList, indices, nullptr)))
        return sequence.result;
    for (const uint32_t index : indices) {
        const ViInt32 c = static_cast<ViInt32>(index);
        // The libraries run what is left of their steps again over the
        // record they hold (no new waveform); the samples stay.
        for (ViInt32 library : {c, channelCount_ + c})
            measurementLibraries_[library]->clearProcessingSteps();
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::clearWaveformMeasurementStats(ViSession vi, ViConstString channelList,
                                                          ViInt32 clearableMeasFunction) {
    StatusSequence sequence;
    vuhtl::Vector<uint32_t> indices;
    if (!sequence.add(recordBare(vi, createMeasurementLibraries(vi))) ||
        !sequence.add(channelIndices(vi, channelList, indices, nullptr)))
        return sequence.result;
    int32_t libraryStatus = 0;
    for (const uint32_t index : indices) {
        const ViInt32 c = static_cast<ViInt32>(index);
        measurementLibraries_[c]->clearStats(clearableMeasFunction);
        libraryStatus = measurementLibraries_[channelCount_ + c]->clearStats(clearableMeasFunction);
    }
    if (libraryStatus != 0) return reportMeasurementFailure(vi, libraryStatus);
    return sequence.result;
}

}  // namespace vuscopecommon
