// The waveforms a failed request names before it counted them.
#include <algorithm>

#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

// The records asked, never more than the acquisition holds from the first
// one asked (a first record past its last names one): a caller's arrays
// sized for the request as ActualNumWfms counts it hold them.
size_t cvuDavuvBasicImpl::waveformsAsked(ViSession vi, size_t channels) {
    ViInt64 records = -1, acquired = 1, first = 0;
    if (Ivi_GetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, &records) < 0 ||
        Ivi_GetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 0, &acquired) < 0 ||
        Ivi_GetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0, &first) < 0)
        return std::max<size_t>(channels, 1);
    const ViInt64 left = first >= 0 && first < acquired ? acquired - first : 1;
    const ViInt64 asked = records < 0 ? left : std::clamp<ViInt64>(records, 1, left);
    return std::max<size_t>(channels, 1) * static_cast<size_t>(asked);
}

size_t cvuDavuvBasicImpl::waveformsAsked(ViSession vi, ViConstString channelList) {
    size_t channels = 1;
    if (!tRepCapParser::isBlankList(channelList)) {
        vuhtl::Vector<uint32_t> indices;
        if (channelIndices(vi, channelList, indices, nullptr) >= 0) channels = indices.size();
    }
    return waveformsAsked(vi, channels);
}

}  // namespace vuscopecommon
