// The driver object's fetch-side queries: the number of waveforms a fetch
// returns, the scaling and normalisation coefficients of channels, and the
// fetch from the cached channel data.
#include <limits>

#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {

namespace {

constexpr ViStatus kBadChannelName = static_cast<ViStatus>(0xBFFA0020);
constexpr ViStatus kNullOutput = static_cast<ViStatus>(0xBFFA0058);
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
    const ViStatus read =
        bridge_->getAttributeViInt64("", vuscopecommon::kDeviceFetchWaveformCountAttribute, &waveforms);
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

ViStatus tSDIBaseImpl::actualNumWfms(ViSession vi, ViConstString channelList, ViInt32* numWaveforms) {
    if (numWaveforms == nullptr)
        return refused(vi, vuscopecommon::kInvalidValue, kNullWaveformCountMessage);
    *numWaveforms = 0;
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kBadChannelName, kNoChannelMessage);
    vuscopecommon::StatusSequence sequence;
    vuhtl::Vector<uint32_t> indices;
    int32_t count = 0;
    if (!sequence.add(markFetchChannels(vi, channelList, indices)) ||
        !sequence.add(deviceWaveformCount(vi, count)))
        return sequence.result;
    *numWaveforms = count;
    return sequence.result;
}

ViStatus tSDIBaseImpl::coefficients(ViSession vi, ViConstString channelList, ViInt32 bufferSize,
                                    void* records, ViInt32* numberOfSets, bool scaling) {
    vuscopecommon::StatusSequence sequence;
    int count = 0;
    if (!sequence.add(channelParser_->parse(channelList)) ||
        !sequence.add(countOf(vi, *channelParser_, count)))
        return sequence.result;
    if (count == 0) return refused(vi, kBadChannelName, kNoChannelMessage);
    if (numberOfSets == nullptr) return refused(vi, kNullOutput, kNullSetCountMessage);
    *numberOfSets = count;
    if (bufferSize == 0) return sequence.result;
    if (bufferSize < count) return refused(vi, vuscopecommon::kInvalidValue, kTooFewRecordsMessage);
    if (records == nullptr) return refused(vi, kNullOutput, kNullRecordsMessage);

    vuhtl::Vector<vuhtl::String> names;
    {
        vuerr::Status status;
        channelParser_->getNames(names, status);
        if (!sequence.add(convertAndRelease(vi, status))) return sequence.result;
    }
    const CoefficientAttributes kind = scaling ? kScaling : kNormalization;
    auto* fields = static_cast<ViReal64*>(records);
    for (size_t k = 0; k < names.size(); ++k) {
        ViReal64* record = fields + k * kCoefficientFields;
        if (!sequence.add(bridge_->getAttributeViReal64(names[k].c_str(), kind.first, &record[0])) ||
            !sequence.add(bridge_->getAttributeViReal64(names[k].c_str(), kind.second, &record[1])))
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
    vuscopecommon::StatusSequence sequence;
    ViBoolean invalid = VI_FALSE;
    if (!sequence.add(Ivi_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, 0, &invalid)))
        return sequence.result;
    if (invalid) cachedChannelData_.clear();
    if (vuscopecommon::tRepCapParser::isBlankList(channelList))
        return refused(vi, kBadChannelName, kNoChannelMessage);
    vuhtl::Vector<uint32_t> indices;
    if (!sequence.add(channelParser_->parse(channelList)) ||
        !sequence.add(indicesOf(vi, *channelParser_, indices)))
        return sequence.result;
    if (indices.size() == 0) return refused(vi, kBadChannelName, kNoChannelMessage);
    sequence.add(cachedChannelData_.retrieve(std::span<const uint32_t>(indices.data(), indices.size()),
                                             numSamples < 0 ? 0 : static_cast<uint64_t>(numSamples),
                                             sampleType, buffer, records));
    return sequence.result;
}

}  // namespace vuscopesdi
