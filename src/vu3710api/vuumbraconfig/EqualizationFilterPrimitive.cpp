#include "vuumbraconfig/EqualizationFilterPrimitive.h"

#include "vuapal/Clock.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tEqualizationFilterRegMap;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/EqualizationFilterPrimitive";
constexpr uint16_t kSpace = 513;
constexpr uint8_t kBothChannels = 3;
constexpr int64_t kLoadPauseNs = 1000000;

// The filter takes its taps in this order of the caller's indices: for
// k = 3, 2, 1, 0 the taps 12 + k, 8 + k, 4 + k, k.
constexpr uint8_t kLoadOrder[EqualizationFilterPrimitive::kCoefficients] = {
    15, 11, 7, 3, 14, 10, 6, 2, 13, 9, 5, 1, 12, 8, 4, 0};

}  // namespace

EqualizationFilterPrimitive::EqualizationFilterPrimitive(vuifw::FIFORegBus& bus,
                                                         vuifw::Context& boardFpga)
    : block_(bus, boardFpga, kSpace, kSource, __LINE__) {}

void EqualizationFilterPrimitive::loadCoefficients(const Coefficients& coefficients,
                                                   uint8_t channelMask) {
    tStatus status;
    block_.map.setAndWrite(Map::kChannelMask_Channels, channelMask, false, status);
    if (channelMask == 0) {
        throwIfStatusFailed(status);
        return;
    }
    block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 1, false, status);
    for (uint8_t index : kLoadOrder) {
        block_.map.setAndWrite(Map::kCoefficientData, coefficients[index], true, status);
    }
    block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 0, false, status);
    block_.map.setAndWrite(Map::kChannelMask_Channels, kBothChannels, false, status);
    nVUAPAL000::sleepNanoseconds(kLoadPauseNs);
    throwIfStatusFailed(status);
}

void EqualizationFilterPrimitive::clearChannelMask() {
    tStatus status;
    block_.map.setAndWrite(Map::kChannelMask_Channels, 0, false, status);
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
