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
    if (channelMask != 0 && flagMayBeRaised_) {
        // The last load ended without its fall: the block may still be
        // collecting words. The fall ends that, so that this load's rise
        // starts a collection of exactly its own words.
        block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 0, true, status);
        if (!status.isError()) flagMayBeRaised_ = false;
    }
    block_.map.setAndWrite(Map::kChannelMask_Channels, channelMask, false, status);
    if (channelMask == 0) {
        throwIfStatusFailed(status);
        return;
    }
    if (!status.isError()) flagMayBeRaised_ = true;
    block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 1, false, status);
    for (uint8_t index : kLoadOrder) {
        block_.map.setAndWrite(Map::kCoefficientData, coefficients[index], true, status);
    }
    const bool wordsSent = !status.isError();
    block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 0, false, status);
    if (wordsSent) {
        // Every word is in: a failed fall is tried once more, so that the
        // block takes the complete set instead of waiting for the next load.
        tStatus retry;
        if (status.isError()) {
            block_.map.setAndWrite(Map::kCoefficientLoad_Loading, 0, true, retry);
        }
        if (!retry.isError()) flagMayBeRaised_ = false;
    }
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
