// The driver object's side of the measurement libraries: making the per-channel
// libraries and sample arrays, copying a channel's measurement attributes into
// its libraries' settings, and keeping a channel's samples in step with the
// fetch position so that repeated measurements of one acquisition fetch once.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "entrypoints/FlatBuffer.h"
#include "entrypoints/WindowSizeQuery.h"
#include "measurements/measArray.h"
#include "measurements/measLib.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/MeasurementErrors.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

constexpr ViInt32 kRefusedAcquisitionType = 1002;
constexpr int kRefusedAcquisitionTypeMessage = 3198;
constexpr ViInt32 kRelativeToRefusedA = 481;
constexpr ViInt32 kRelativeToRefusedB = 388;
constexpr ViReal64 kPlaceholderSampleRate = 1000000.0;
constexpr ViInt32 kDoubleSamples = 8;

// Fields the refresh writes itself rather than through the attribute table.
bool isSpecialField(const measSettingsField& field) {
    return field.attributeId == 0 || field.attributeId == VUSCOPE_ATTR_MEAS_HYSTERESIS_PERCENT ||
           field.attributeId == VUSCOPE_ATTR_MEAS_OTHER_CHANNEL;
}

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
    if (auto* real = std::get_if<double measSettings::*>(&field.member))
        return Ivi_GetAttributeViReal64(vi, channel, field.attributeId, 0, &(settings.*(*real)));
    if (auto* integer = std::get_if<int32_t measSettings::*>(&field.member))
        return Ivi_GetAttributeViInt32(vi, channel, field.attributeId, 0,
                                       &(settings.*(*integer)));
    return VI_SUCCESS;
}

ViStatus readFields(ViSession vi, ViConstString channel, bool references, measSettings& settings) {
    StatusSequence sequence;
    for (const measSettingsField& field : kMeasSettingsFields) {
        if (isSpecialField(field) || isReferenceField(field) != references) continue;
        if (!sequence.add(readField(vi, channel, field, settings))) break;
    }
    return sequence.result;
}

int32_t clampedInt32(ViInt64 value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

ViStatus cvuDavuvBasicImpl::createMeasurementLibraries(ViSession) {
    const size_t channels = channelCount_ > 0 ? static_cast<size_t>(channelCount_) : 0;
    const size_t total = 2 * channels;
    if (measurementSamples_ == nullptr) {
        measurementSamples_ = new (std::nothrow) measArray*[total]();
        if (measurementSamples_ == nullptr) return kOutOfMemory;
        for (size_t i = 0; i < total; ++i) measurementSamples_[i] = new (std::nothrow) measArray;
    }
    if (measurementLibraries_ == nullptr) {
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
        fetchSignatures_ = new (std::nothrow) tMeasFetchSignature[channels];
        if (fetchSignatures_ == nullptr) return kOutOfMemory;
    }
    return VI_SUCCESS;
}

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
    const ViInt32 passes = channelCount_ == 1 ? 1 : 2;
    for (ViInt32 pass = 0; pass < passes; ++pass) {
        iMeasurementLibrary& library = *measurementLibraries_[pass * channelCount_ + c];
        measSettings& settings = library.settings();
        if (!sequence.add(readFields(vi, channelName, true, settings))) return sequence.result;
        std::string otherName;
        ViInt32 o = 0;
        if (!sequence.add(getOtherChannel(vi, channelName, otherName, o))) return sequence.result;
        if (pass == 0 && channelCount_ == 2 && o == c) {
            if (!sequence.add(Ivi_SetAttributeViString(vi, c == 1 ? "1" : "0",
                                                       VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, 0,
                                                       c == 1 ? "0" : "1")))
                return sequence.result;
            o = 1 - c;
        }
        if (o < 0 || o >= channelCount_) return recordBare(vi, kInternalError);
        library.setPartner(measurementLibraries_[o]);
        ViReal64 percent = 0.0;
        ViReal64 range = 0.0;
        if (!sequence.add(Ivi_GetAttributeViReal64(vi, channelName,
                                                   VUSCOPE_ATTR_MEAS_HYSTERESIS_PERCENT, 0,
                                                   &percent)) ||
            !sequence.add(
                Ivi_GetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_VERTICAL_RANGE, 0, &range)))
            return sequence.result;
        settings.hysteresis = 0.01 * range * percent;
        if (!sequence.add(readFields(vi, channelName, false, settings))) return sequence.result;
    }
    return sequence.result;
}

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

ViStatus cvuDavuvBasicImpl::refreshMeasurementSamples(ViSession vi, ViInt32 channel,
                                                      ViConstString name,
                                                      const tMeasFetchSignature& signature,
                                                      bool fetchSamples, ViReal64 timeout,
                                                      ViReal64 rate) {
    measArray& samples = *measurementSamples_[channel];
    const uint32_t n = signature.sampleCount > 0 ? static_cast<uint32_t>(signature.sampleCount) : 0u;
    if (!fetchSamples) {
        // A size question fetches nothing and changes nothing: the samples,
        // what was computed from them and the fetch position they came from
        // stay. The device counts the samples the fetch of n would deliver,
        // from the window that fetch computes (or refuses the request as it
        // would), and the library takes the size of a record of that many
        // samples from each step's output length. The next measurement fetches.
        uint32_t delivered = 0;
        if (n != 0) {
            tWindowSizeQuery query;
            WaveformInfoRecord record{};
            const ViStatus asked = fetchIntoDestination(vi, name, static_cast<ViInt32>(n),
                                                        kDoubleSamples, nullptr, 0.0, &record,
                                                        &query);
            if (asked < 0) return asked;
            delivered = std::min(query.firstCount(), n);
        }
        measurementLibraries_[channel]->markAcquiredRecordNotFetched(
            delivered, 1.0 / rate, measurementAcquisition_, signature.recordNumber);
        return VI_SUCCESS;
    }
    if (n == 0) {
        // A count of 0 fetches nothing: every measurement fails for want of
        // samples. No record was fetched: the record the libraries hold
        // stays theirs.
        fetchSignatures_[channel] = tMeasFetchSignature{};
        samples.count = n;
        samples.firstX = 0.0;
        samples.increment = 1.0 / rate;
        return VI_SUCCESS;
    }
    // The record becomes current only when its fetch succeeded: a failed
    // fetch leaves the record the libraries hold (samples half fetched are
    // no samples: with no signature the next request fetches again before
    // anything is computed from them). The fetch leaves the read pointers.
    measurementLibraries_[channel]->samplesChanging();
    if (samples.allocate(n) != 0) return recordBare(vi, kOutOfMemory);
    WaveformInfoRecord record{};
    tFlatBuffer destination(vi, kDoubleSamples, samples.data, &record, true);
    const ViStatus status = fetchIntoDestination(vi, name, static_cast<ViInt32>(n), kDoubleSamples,
                                                 nullptr, timeout, &record, &destination);
    if (status < 0) {
        fetchSignatures_[channel] = tMeasFetchSignature{};
        return status;
    }
    samples.count = record.sampleCount > 0 ? static_cast<uint32_t>(record.sampleCount) : 0u;
    if (samples.count > n) samples.count = n;
    samples.firstX = record.relativeStartTime;
    samples.increment = record.sampleInterval;
    // The signature is taken after the fetch, which marks every channel's
    // samples stale when it finds a new acquisition; a record of this
    // acquisition fetched again is the same record to the libraries.
    fetchSignatures_[channel] = signature;
    for (ViInt32 library : {channel, channelCount_ + channel})
        measurementLibraries_[library]->markAcquiredRecord(measurementAcquisition_,
                                                           signature.recordNumber);
    return status;
}

ViStatus cvuDavuvBasicImpl::fetchForMeasurement(ViSession vi, ViInt32 channel,
                                                ViInt32 measFunction, ViBoolean fetchSamples,
                                                ViReal64 timeout) {
    ViInt64 saved = 1;
    if (Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, &saved) < 0) saved = 1;
    StatusSequence sequence;
    const auto finish = [&]() {
        Ivi_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, saved);
        return sequence.result;
    };
    ViInt64 recordNumber = 0;
    ViInt64 offset = 0;
    ViInt32 relativeTo = 0;
    if (!sequence.add(
            Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0, &recordNumber)) ||
        !sequence.add(Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, 0, &offset)) ||
        !sequence.add(
            Ivi_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 0, &relativeTo)))
        return finish();
    if (relativeTo == kRelativeToRefusedA || relativeTo == kRelativeToRefusedB) {
        sequence.add(recordBare(vi, kMeasurementFetchPosition));
        return finish();
    }
    ViInt64 samples = 0;
    if (!sequence.add(
            Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0, &samples)) ||
        !sequence.add(Ivi_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, 1)))
        return finish();
    // A measurement takes at most the record, as a fetch delivers it: a count
    // beyond it (the attribute takes any) or a negative one is the record.
    if (samples != 0) {
        ViInt32 length = 0;
        if (!sequence.add(actualRecordLength(vi, &length))) return finish();
        if (samples < 0 || samples > length) samples = length;
    }
    ViReal64 rate = 0.0;
    if (!sequence.add(sampleRate(vi, &rate))) return finish();
    if (!(rate > 0.0)) rate = kPlaceholderSampleRate;
    tMeasFetchSignature signature{channel, clampedInt32(recordNumber), relativeTo,
                                  clampedInt32(offset), clampedInt32(samples)};
    char name[256];
    std::snprintf(name, sizeof name, "%d", static_cast<int>(channel));

    if (!sequence.add(recordBare(vi, createMeasurementLibraries(vi))) ||
        !sequence.add(refreshChannelMeasurementSettings(vi, name)))
        return finish();
    if (channel < 0 || channel >= channelCount_) {
        sequence.add(recordBare(vi, kInternalError));
        return finish();
    }
    ViBoolean invalid = VI_FALSE;
    if (!sequence.add(
            Ivi_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, 0, &invalid)))
        return finish();
    // Samples marked stale have no signature: they are fetched once, and the
    // samples fetched are current while the library stays new until it
    // computes (a request that does not compute the other channel's library
    // fetches its samples no more). Samples found current answer the sizes
    // too, whatever window an earlier size question asked about.
    const auto outOfDate = [&](ViInt32 k) {
        const bool current = !signature.differs(fetchSignatures_[k]) && invalid == VI_FALSE;
        if (current) measurementLibraries_[k]->markSamplesCurrent();
        return !current;
    };
    if (outOfDate(channel)) {
        const ViStatus refreshed = refreshMeasurementSamples(vi, channel, name, signature,
                                                             fetchSamples != VI_FALSE, timeout, rate);
        if (refreshed == kOutOfMemory) return refreshed;
        if (!sequence.add(refreshed)) return finish();
    }
    std::string otherName;
    ViInt32 other = 0;
    if (!sequence.add(getOtherChannel(vi, name, otherName, other))) return finish();
    if (other < 0 || other >= channelCount_) {
        sequence.add(recordBare(vi, kInternalError));
        return finish();
    }
    signature.channelIndex = other;
    // The two-channel steps are held by the requesting channel's library: its
    // flag decides whether the other channel's samples are needed.
    const bool needsOther = measurementLibraries_[channel]->hasTwoChannelProcessing() ||
                            isTwoChannelMeasurement(static_cast<uint32_t>(measFunction));
    if (!needsOther) return finish();
    // A two-channel result depends on the other channel's settings as well:
    // they are taken on every request, its samples only when out of date.
    if (!sequence.add(refreshChannelMeasurementSettings(vi, otherName.c_str()))) return finish();
    if (outOfDate(other)) {
        const ViStatus refreshed =
            refreshMeasurementSamples(vi, other, otherName.c_str(), signature,
                                      fetchSamples != VI_FALSE, timeout, rate);
        if (refreshed == kOutOfMemory) return refreshed;
        // The list's channel was fetched: the channel not enabled is the
        // other one, which the text names.
        sequence.add(refreshed == kChannelNotEnabled
                         ? reportOtherChannelNotEnabled(vi, otherName.c_str())
                         : refreshed);
    }
    return finish();
}

}  // namespace vuscopecommon
