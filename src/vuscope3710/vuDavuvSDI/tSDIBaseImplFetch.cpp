// The driver object's fetches and fetch-side queries: the fetch into a
// destination every fetch form goes through, the number of waveforms a fetch
// returns, the scaling and normalisation coefficients of channels, and the
// fetch from the cached channel data.
#include <algorithm>
#include <limits>
#include <optional>

#include "entrypoints/FlatBuffer.h"
#include "vuDavuv3710Attributes.h"

#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/AcquisitionQuestion.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {

namespace {

using vuscopecommon::kChannelNotEnabled;
using vuscopecommon::kNullOutput;
using vuscopecommon::kUnknownChannelName;
constexpr int kChannelNotEnabledMessage = 3067;
constexpr int kNoChannelMessage = 3066;
constexpr int kNullWaveformCountMessage = 3071;
constexpr int kTooFewRecordsMessage = 3220;
constexpr int kNullSetCountMessage = 3221;
constexpr int kNullRecordsMessage = 3222;

// Coefficient records: four doubles, of which the first two are written.
constexpr size_t kCoefficientFields = 4;
struct CoefficientAttributes {
    int32_t first;
    int32_t second;
};
constexpr CoefficientAttributes kScaling{1150510, 1150509};
constexpr CoefficientAttributes kNormalization{1150508, 1150507};

// Records code with the translated text of message and returns code.
ViStatus refused(ViSession vi, ViStatus code, int message) {
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, code, 0, message);
    return code;
}

// The channel indices or names of the parser's last parse, and its status.
ViStatus indicesOf(ViSession vi, vuscopecommon::tRepCapParser& parser,
                   vuhtl::Vector<uint32_t>& indices) {
    vuerr::Status status;
    parser.getIndices(indices, status);
    return convertAndRelease(vi, status);
}

ViStatus countOf(ViSession vi, vuscopecommon::tRepCapParser& parser, int& count) {
    vuerr::Status status;
    count = parser.countNames(status);
    return convertAndRelease(vi, status);
}

}  // namespace

ViStatus tSDIBaseImpl::requireChannelParser(ViSession vi) {
    if (channelParser_) return VI_SUCCESS;
    Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kInternalError, 0,
                     "The session's channel list parser is missing: the session was not opened.");
    return vuscopecommon::kInternalError;
}

ViStatus tSDIBaseImpl::markFetchChannels(ViSession vi, ViConstString channelList,
                                         vuhtl::Vector<uint32_t>& indices) {
    vuscopecommon::StatusSequence sequence;
    if (!sequence.add(channelParser_->parse(channelList)) ||
        !sequence.add(indicesOf(vi, *channelParser_, indices)))
        return sequence.result;
    sequence.add(vuscopecommon::setDeviceFetchChannels(
        vi, std::span<const uint32_t>(indices.data(), indices.size()), *bridge_));
    return sequence.result;
}

ViStatus tSDIBaseImpl::deviceWaveformCount(ViSession vi, int32_t& count) {
    int64_t waveforms = 0;
    const ViStatus read = bridge_->getAttributeViInt64(
        "", vuscopecommon::kDeviceFetchWaveformCountAttribute, &waveforms);
    if (read < 0) return read;
    // A count no 32-bit caller can size a buffer for is the device's fault,
    // not a size to wrap.
    if (waveforms < 0 || waveforms > std::numeric_limits<int32_t>::max()) {
        Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kInternalError, 0,
                         "The device reported a waveform count outside 0 to 2147483647.");
        return vuscopecommon::kInternalError;
    }
    count = static_cast<int32_t>(waveforms);
    return read;
}

ViStatus tSDIBaseImpl::fetchIntoDestination(ViSession vi, ViConstString channelList,
                                            ViInt32 numSamples, ViInt32 sampleType, void* samples,
                                            ViReal64 timeout, WaveformInfoRecord* info,
                                            iFetchDestination* destination) {
    int32_t waveforms = 0;
    size_t channels = 0;
    const ViStatus fetched = fetchWaveforms(vi, channelList, numSamples, sampleType, samples,
                                            timeout, info, destination, waveforms, channels);
    // A failed fetch delivers no waveform: each record of the caller's
    // array reads 0 (its count too), the samples stay as they were. Before
    // the device counted them, the waveforms are those the request names.
    if (fetched < 0 && info != nullptr) {
        const size_t named = waveforms > 0 ? static_cast<size_t>(waveforms)
                                           : waveformsAsked(vi, channels);
        std::fill_n(info, named, WaveformInfoRecord{});
    }
    return fetched;
}

ViStatus tSDIBaseImpl::fetchWaveforms(ViSession vi, ViConstString channelList, ViInt32 numSamples,
                                      ViInt32 sampleType, void* samples, ViReal64 timeout,
                                      WaveformInfoRecord* info, iFetchDestination* destination,
                                      int32_t& waveforms, size_t& channels) {
    if (const ViStatus missing = requireChannelParser(vi); missing < 0) return missing;
    // A negative count would reach the device as its "whole record" and the
    // waveforms would overlap in the caller's memory; the device would also
    // keep any other negative count and refuse the session's later fetches.
    if (numSamples < 0) {
        Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kNullPointer, 0,
                         "The number of samples per waveform must not be negative.");
        return vuscopecommon::kNullPointer;
    }
    vuscopecommon::StatusSequence sequence;
    vuscopecommon::AcquisitionHeld held = vuscopecommon::AcquisitionHeld::NotHeld;
    if (!sequence.add(vuscopecommon::askAcquisitionHeld(vi, held))) return sequence.result;
    // A fetch that only asks for the window's size marks and clears nothing;
    // a real one, where the acquisition its kept samples came from has
    // ended, finds a new acquisition for the measurements (once) and drops
    // the samples it kept.
    const bool ended = vuscopecommon::hasEnded(held);
    if (destination == nullptr || !destination->takesSizesOnly()) {
        noteFetchCacheInvalid(ended);
        if (ended) cachedChannelData_.clear();
    }
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kUnknownChannelName, kNoChannelMessage);
    if (!sequence.add(channelParser_->parse(channelList))) return sequence.result;

    std::optional<vuscopecommon::tFlatBuffer> flat;
    if (destination == nullptr) destination = &flat.emplace(vi, sampleType, samples, info);

    int count = 0;
    if (!sequence.add(countOf(vi, *channelParser_, count))) return sequence.result;
    if (count == 0) return refused(vi, kUnknownChannelName, kNoChannelMessage);
    channels = static_cast<size_t>(count);
    vuhtl::Vector<uint32_t>& indices = fetchIndices_;
    if (!sequence.add(indicesOf(vi, *channelParser_, indices))) return sequence.result;
    // Asked before the enables: a channel disabled after the initiate is a
    // setting away from the acquisition, which is then not held.
    if (!vuscopecommon::isHeld(held)) return vuscopecommon::refusedAsNotHeld(vi);
    for (const uint32_t index : indices) {
        ViBoolean enabled = VI_FALSE;
        if (!sequence.add(Ivi_GetAttributeViBoolean(vi, channelParser_->nameOf(index),
                                                    VUSCOPE_ATTR_CHANNEL_ENABLED, 0, &enabled)))
            return sequence.result;
        if (!enabled) return refused(vi, kChannelNotEnabled, kChannelNotEnabledMessage);
    }

    ViInt64 records = 0;
    ViInt64 recordNumber = 0;
    if (!sequence.add(vuscopecommon::setDeviceFetchChannels(
            vi, std::span<const uint32_t>(indices.data(), indices.size()), *bridge_)) ||
        !sequence.add(deviceWaveformCount(vi, waveforms)) ||
        !sequence.add(
            Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, &records)) ||
        !sequence.add(
            Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0, &recordNumber)))
        return sequence.result;

    vuscopecommon::SamplePointers& pointers = fetchPointers_;
    pointers.clear();
    WaveformInfoRecord* information = nullptr;
    const auto sampleCount = static_cast<uint64_t>(numSamples);
    if (destination->takesSizesOnly()) {
        int64_t size = 0;
        if (!sequence.add(
                destination->prepare(count, sampleCount, waveforms, 1, pointers, &information)) ||
            !sequence.add(bridge_->fetchWindowSize(numSamples, &size)))
            return sequence.result;
        if (waveforms > 0 && information != nullptr)
            information[0].sampleCount = static_cast<int32_t>(size);
        return sequence.result;
    }
    if (!sequence.add(
            destination->prepare(count, sampleCount, waveforms, 1, pointers, &information)) ||
        !sequence.add(bridge_->fetch(*channelParser_, numSamples, sampleType, pointers.data(),
                                     information, timeout, destination->keepsReadPointers())))
        return sequence.result;
    // A fetch that succeeded made the device's flag false again.
    noteFetchCacheInvalid(false);
    cachedChannelData_.store(std::span<const uint32_t>(indices.data(), indices.size()), sampleCount,
                             waveforms, sampleType, pointers.data(), information);
    return sequence.result;
}

ViStatus tSDIBaseImpl::fetchComplex(ViSession vi, ViConstString channelList, ViReal64 timeout,
                                    ViInt32 numSamples, ViInt32 sampleType, void* samples,
                                    WaveformInfoRecord* info) {
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kUnknownChannelName, kNoChannelMessage);
    return fetchIntoDestination(vi, channelList, numSamples, sampleType, samples, timeout, info,
                                nullptr);
}

ViStatus tSDIBaseImpl::actualNumWfms(ViSession vi, ViConstString channelList,
                                     ViInt32* numWaveforms) {
    if (const ViStatus missing = requireChannelParser(vi); missing < 0) return missing;
    if (numWaveforms == nullptr)
        return refused(vi, vuscopecommon::kInvalidValue, kNullWaveformCountMessage);
    *numWaveforms = 0;
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kUnknownChannelName, kNoChannelMessage);
    vuscopecommon::StatusSequence sequence;
    int32_t count = 0;
    if (!sequence.add(markFetchChannels(vi, channelList, fetchIndices_)) ||
        !sequence.add(deviceWaveformCount(vi, count)))
        return sequence.result;
    *numWaveforms = count;
    return sequence.result;
}

ViStatus tSDIBaseImpl::coefficients(ViSession vi, ViConstString channelList, ViInt32 bufferSize,
                                    void* records, ViInt32* numberOfSets, bool scaling) {
    if (const ViStatus missing = requireChannelParser(vi); missing < 0) return missing;
    vuscopecommon::StatusSequence sequence;
    int count = 0;
    if (!sequence.add(channelParser_->parse(channelList)) ||
        !sequence.add(countOf(vi, *channelParser_, count)))
        return sequence.result;
    if (count == 0) return refused(vi, kUnknownChannelName, kNoChannelMessage);
    if (numberOfSets == nullptr) return refused(vi, kNullOutput, kNullSetCountMessage);
    *numberOfSets = count;
    if (bufferSize == 0) return sequence.result;
    if (bufferSize < count) return refused(vi, vuscopecommon::kInvalidValue, kTooFewRecordsMessage);
    if (records == nullptr) return refused(vi, kNullOutput, kNullRecordsMessage);

    vuhtl::Vector<uint32_t>& indices = fetchIndices_;
    if (!sequence.add(indicesOf(vi, *channelParser_, indices))) return sequence.result;
    const CoefficientAttributes kind = scaling ? kScaling : kNormalization;
    auto* fields = static_cast<ViReal64*>(records);
    for (size_t k = 0; k < indices.size(); ++k) {
        ViReal64* record = fields + k * kCoefficientFields;
        const char* name = channelParser_->nameOf(indices[k]);
        if (!sequence.add(bridge_->getAttributeViReal64(name, kind.first, &record[0])) ||
            !sequence.add(bridge_->getAttributeViReal64(name, kind.second, &record[1])))
            break;
    }
    return sequence.result;
}

ViStatus tSDIBaseImpl::getScalingCoefficients(ViSession vi, ViConstString channelList,
                                              ViInt32 bufferSize, void* records,
                                              ViInt32* numberOfSets) {
    return coefficients(vi, channelList, bufferSize, records, numberOfSets, true);
}

ViStatus tSDIBaseImpl::getNormalizationCoefficients(ViSession vi, ViConstString channelList,
                                                    ViInt32 bufferSize, void* records,
                                                    ViInt32* numberOfSets) {
    return coefficients(vi, channelList, bufferSize, records, numberOfSets, false);
}

ViStatus tSDIBaseImpl::cachedFetch(ViSession vi, ViConstString channelList, ViInt32 numSamples,
                                   ViInt32 sampleType, void* buffer, WaveformInfoRecord* records) {
    if (const ViStatus missing = requireChannelParser(vi); missing < 0) return missing;
    vuscopecommon::StatusSequence sequence;
    vuscopecommon::AcquisitionHeld held = vuscopecommon::AcquisitionHeld::NotHeld;
    if (!sequence.add(vuscopecommon::askAcquisitionHeld(vi, held))) return sequence.result;
    // What was kept of an acquisition that has ended answers no more; while
    // one is not held (a setting away) the kept samples answer nothing, and
    // answer again once it is held.
    if (vuscopecommon::hasEnded(held)) cachedChannelData_.clear();
    if (!vuscopecommon::isHeld(held)) return vuscopecommon::refusedAsNotHeld(vi);
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kUnknownChannelName, kNoChannelMessage);
    vuhtl::Vector<uint32_t>& indices = fetchIndices_;
    if (!sequence.add(channelParser_->parse(channelList)) ||
        !sequence.add(indicesOf(vi, *channelParser_, indices)))
        return sequence.result;
    if (indices.size() == 0) return refused(vi, kUnknownChannelName, kNoChannelMessage);
    sequence.add(cachedChannelData_.retrieve(
        std::span<const uint32_t>(indices.data(), indices.size()),
        numSamples < 0 ? 0 : static_cast<uint64_t>(numSamples), sampleType, buffer, records));
    return sequence.result;
}

}  // namespace vuscopesdi
