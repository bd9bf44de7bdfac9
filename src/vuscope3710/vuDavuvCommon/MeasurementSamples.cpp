// The driver object's side of the measurement libraries: making the per-channel
// libraries and sample arrays, copying a channel's measurement attributes into
// its libraries' settings, and fetching a record into a request's samples.
#include <algorithm>
#include <cstdio>
#include <new>

#include "entrypoints/FlatBuffer.h"
#include "measurements/measArray.h"
#include "measurements/measLib.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/MeasurementErrors.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

// Feeds the measurement libraries from the session's attributes and from fetched records. The
// samples and libraries sit in two parallel arrays of twice the channel count, one full set of
// channels after the other, and each library is built over the sample array in the same slot.
// Creation has to come before a refresh, which gives an internal error while there is no library
// array. A refresh writes straight into a library's own settings and links it to the other
// channel's library. A single waveform is prepared by wrapping it in a request of one record and
// one channel, which is then decided, measured and ended.
constexpr ViInt32 kRefusedAcquisitionType = 1002;
constexpr int kRefusedAcquisitionTypeMessage = 3198;

// Fields the refresh writes itself rather than through the attribute table.
bool isSpecialField(const measSettingsField& field) {
    // An id of 0 names no attribute to read. Hysteresis is stored scaled by the vertical range,
    // not as the percentage the attribute holds, and the other channel becomes a link between
    // libraries, so a plain copy would be wrong for both.
    return field.attributeId == 0 || field.attributeId == VUSCOPE_ATTR_MEAS_HYSTERESIS_PERCENT ||
           field.attributeId == VUSCOPE_ATTR_MEAS_OTHER_CHANNEL;
}

// Splits the settings table in two, so that the refresh can read the reference levels, their
// method and units before the hysteresis and the remaining fields.
bool isReferenceField(const measSettingsField& field) {
    switch (field.attributeId) {
        case VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL:
        case VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL:
        case VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL:
        case VUSCOPE_ATTR_MEAS_PERCENTAGE_METHOD:
        case VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS: return true;
        default: return false;
    }
}

// Reads the channel's attribute of field into settings.
ViStatus readField(ViSession vi, ViConstString channel, const measSettingsField& field,
                   measSettings& settings) {
    // The type of the member pointer selects the attribute getter, and the value lands directly in
    // that member of settings. A member of neither type is left as it is and counts as success.
    if (auto* real = std::get_if<double measSettings::*>(&field.member))
        return Ivi_GetAttributeViReal64(vi, channel, field.attributeId, 0, &(settings.*(*real)));
    if (auto* integer = std::get_if<int32_t measSettings::*>(&field.member))
        return Ivi_GetAttributeViInt32(vi, channel, field.attributeId, 0,
                                       &(settings.*(*integer)));
    return VI_SUCCESS;
}

// Copies one half of the table: the reference fields when references is true, the others when it
// is false. It stops at the first read the sequence rejects, so the fields copied before it keep
// their new values.
ViStatus readFields(ViSession vi, ViConstString channel, bool references, measSettings& settings) {
    StatusSequence sequence;
    for (const measSettingsField& field : kMeasSettingsFields) {
        if (isSpecialField(field) || isReferenceField(field) != references) continue;
        if (!sequence.add(readField(vi, channel, field, settings))) break;
    }
    return sequence.result;
}


}  // namespace

// Each array is made only while its pointer is null, so a repeated call keeps what exists. With 2
// channels there are 4 slots: 0 and 1 are the first set, 2 and 3 the second.
ViStatus cvuDavuvBasicImpl::createMeasurementLibraries(ViSession) {
    const size_t channels = channelCount_ > 0 ? static_cast<size_t>(channelCount_) : 0;
    const size_t total = 2 * channels;
    if (measurementSamples_ == nullptr) {
        measurementSamples_ = new (std::nothrow) measArray*[total]();
        if (measurementSamples_ == nullptr) return kOutOfMemory;
        for (size_t i = 0; i < total; ++i) measurementSamples_[i] = new (std::nothrow) measArray;
    }
    if (measurementLibraries_ == nullptr) {
        // The trailing parentheses null every slot. The loop below skips a slot that has no
        // samples, and the check after it relies on finding null there.
        measurementLibraries_ = new (std::nothrow) iMeasurementLibrary*[total]();
        if (measurementLibraries_ == nullptr) return kOutOfMemory;
        for (size_t i = 0; i < total; ++i)
            if (measurementSamples_[i] != nullptr)
                measurementLibraries_[i] = makeMeasurementLibrary(*measurementSamples_[i]);
    }
    for (size_t i = 0; i < total; ++i)
        if (measurementSamples_[i] == nullptr || measurementLibraries_[i] == nullptr)
            return kOutOfMemory;
    if (fetchSignatures_ == nullptr) {
        // One signature per channel, not two, since only the first library's samples are tracked.
        // The defaults of -1 match no real position.
        fetchSignatures_ = new (std::nothrow) tMeasFetchSignature[channels];
        if (fetchSignatures_ == nullptr) return kOutOfMemory;
    }
    return VI_SUCCESS;
}

// Resolves the attribute's text to a channel name and a zero-based index. Both outputs are written
// only after all three calls succeed.
ViStatus cvuDavuvBasicImpl::getOtherChannel(ViSession vi, ViConstString channelName,
                                            std::string& otherName, ViInt32& otherIndex) {
    StatusSequence sequence;
    ViChar text[256] = {};
    ViConstString coerced = nullptr;
    ViInt32 index = 0;
    if (!sequence.add(Ivi_GetAttributeViString(vi, channelName, VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, 0,
                                               sizeof text, text)) ||
        !sequence.add(Ivi_CoerceChannelName(vi, text, &coerced)) ||
        !sequence.add(Ivi_GetChannelIndex(vi, coerced, &index)))
        return sequence.result;
    otherName = coerced;
    // Channel indexes from the IVI engine start at 1, the driver's arrays at 0.
    otherIndex = index - 1;
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::refreshChannelMeasurementSettings(ViSession vi,
                                                              ViConstString channelName) {
    if (measurementLibraries_ == nullptr) return recordBare(vi, kInternalError);
    StatusSequence sequence;
    ViInt32 index = 0;
    if (!sequence.add(Ivi_GetChannelIndex(vi, channelName, &index))) return sequence.result;
    const ViInt32 c = index - 1;
    if (c < 0 || c >= channelCount_) return recordBare(vi, kInternalError);
    // With one channel only the first library is refreshed; otherwise both of the channel's
    // libraries get the same attributes.
    const ViInt32 passes = channelCount_ == 1 ? 1 : 2;
    for (ViInt32 pass = 0; pass < passes; ++pass) {
        // With 2 channels, channel 1 uses slot 1 in the first pass and slot 3 (1 * 2 + 1) in the
        // second.
        iMeasurementLibrary& library = *measurementLibraries_[pass * channelCount_ + c];
        measSettings& settings = library.settings();
        if (!sequence.add(readFields(vi, channelName, true, settings))) return sequence.result;
        std::string otherName;
        ViInt32 o = 0;
        if (!sequence.add(getOtherChannel(vi, channelName, otherName, o))) return sequence.result;
        // On a two-channel device a channel paired with itself is switched to the opposite one.
        // The attribute is written too, so the second pass reads the new pairing and needs no
        // correction.
        if (pass == 0 && channelCount_ == 2 && o == c) {
            // (The driver's own choice, not the caller's.)
            if (!sequence.add(Ivi_SetAttributeViString(vi, c == 1 ? "1" : "0",
                                                       VUSCOPE_ATTR_MEAS_OTHER_CHANNEL,
                                                       IVI_VAL_DONT_MARK_AS_SET_BY_USER,
                                                       c == 1 ? "0" : "1")))
                return sequence.result;
            o = 1 - c;
        }
        // The index selects a library on the next line, so it must be in range first.
        if (o < 0 || o >= channelCount_) return recordBare(vi, kInternalError);
        // The partner comes from the first set in both passes. With 4 channels and channel 2
        // paired with itself, slot 2 is its own partner, while slot 6 reads slot 2.
        library.setPartner(measurementLibraries_[o]);
        ViReal64 percent = 0.0;
        ViReal64 range = 0.0;
        if (!sequence.add(Ivi_GetAttributeViReal64(vi, channelName,
                                                   VUSCOPE_ATTR_MEAS_HYSTERESIS_PERCENT, 0,
                                                   &percent)) ||
            !sequence.add(
                Ivi_GetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_VERTICAL_RANGE, 0, &range)))
            return sequence.result;
        // Turns the percentage into a share of the vertical range: 5 percent of a range of 10
        // gives 0.5.
        settings.hysteresis = 0.01 * range * percent;
        if (!sequence.add(readFields(vi, channelName, false, settings))) return sequence.result;
    }
    return sequence.result;
}

// Fails for the one refused acquisition type, after setting the error information. Otherwise the
// status of the attribute read is returned, so a warning from it still reaches the caller.
ViStatus cvuDavuvBasicImpl::checkMeasurementAcquisitionType(ViSession vi) {
    ViInt32 type = 0;
    const ViStatus read = Ivi_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, 0, &type);
    if (read < 0) return read;
    if (type == kRefusedAcquisitionType) {
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kFunctionNotSupported, 0,
                                             kRefusedAcquisitionTypeMessage);
        return kFunctionNotSupported;
    }
    return read;
}

ViStatus cvuDavuvBasicImpl::fetchMeasurementSamples(ViSession vi, measArray& samples,
                                                    ViConstString name, uint32_t n,
                                                    ViReal64 timeout, ViReal64 rate) {
    // A count of 0 fetches nothing: every measurement fails for want of
    // samples. Samples half fetched are no samples.
    samples.count = 0;
    samples.firstX = 0.0;
    // Holds when nothing is fetched or the fetch fails; a successful fetch replaces it with the
    // record's own interval. A rate of 1e6 gives 1e-6.
    samples.increment = 1.0 / rate;
    if (n == 0) return VI_SUCCESS;
    if (samples.allocate(n) != 0) return recordBare(vi, kOutOfMemory);
    WaveformInfoRecord record{};
    tFlatBuffer destination(vi, kMeasurementSampleType, samples.data, &record, true);
    const ViStatus status = fetchIntoDestination(vi, name, static_cast<ViInt32>(n), kMeasurementSampleType,
                                                 nullptr, timeout, &record, &destination);
    if (status < 0) return status;
    // A negative count must become 0 before the cast: -1 would turn into 4294967295, and the limit
    // below would then report n samples. That limit keeps the count within the n samples
    // allocated.
    samples.count = record.sampleCount > 0 ? static_cast<uint32_t>(record.sampleCount) : 0u;
    if (samples.count > n) samples.count = n;
    samples.firstX = record.relativeStartTime;
    samples.increment = record.sampleInterval;
    return status;
}

// One waveform of the fetch position's record on channel, as a request of
// it prepares it: its samples (and the other channel's, for a two-channel
// result) fetched when they are not held, or (fetchSamples false) only
// what a size question decides.
ViStatus cvuDavuvBasicImpl::fetchForMeasurement(ViSession vi, ViInt32 channel,
                                                ViInt32 measFunction, ViBoolean fetchSamples,
                                                ViReal64 timeout) {
    if (channel < 0 || channel >= channelCount_) return recordBare(vi, kInternalError);
    // The request covers the one record at the current fetch position. The number of records is
    // read as well, so that the request holds the caller's value before anything is decided.
    tMeasurementRequest request;
    request.kind = fetchSamples != VI_FALSE ? tMeasurementRequest::Kind::Scalar
                                            : tMeasurementRequest::Kind::Sizes;
    request.function = measFunction;
    request.timeout = timeout;
    request.records = 1;
    request.waveforms = 1;
    StatusSequence sequence;
    if (!sequence.add(Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0,
                                              &request.savedRecords)) ||
        !sequence.add(Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0,
                                              &request.start)))
        return sequence.result;
    {
        vuerr::Status status;
        request.indices.pushBack(static_cast<uint32_t>(channel), status);
        if (status.isError()) return recordBare(vi, kOutOfMemory);
    }
    // Measuring prepares a waveform's samples before calling this, so a measure that computes
    // nothing and reports 0 leaves just the preparation.
    struct Nothing final : tWaveformMeasure {
        int32_t measure(ViInt32, ViInt32) override { return 0; }
    } nothing;
    // A size question is complete once decided, so it skips measuring.
    if (sequence.add(decideMeasurementRequest(vi, request)) &&
        request.kind != tMeasurementRequest::Kind::Sizes)
        sequence.add(measureRequest(vi, request, nothing));
    // Runs even when deciding or measuring failed, because the end writes back the fetch position.
    // The earlier returns skip it, as nothing has been decided by then.
    endMeasurementRequest(vi, request);
    return sequence.result;
}

}  // namespace vuscopecommon
