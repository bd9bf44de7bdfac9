/*
 * Drives the datapath control registers through a cached register map: setters stage fields and
 * write them, the mask getter answers from the cache, and failures leave as exceptions.
 */
#include "vuDavuvFPGA_cpp/DatapathControlSubsystem.h"

#include <bit>

namespace vuDavuvFPGA {

namespace {
constexpr const char* kFile = "vuDavuvFPGA_cpp/DatapathControlSubsystem";
using Map = DatapathControlSubsystem_regmap::tDatapathControlSubsystem;
}  // namespace

// Smears the highest bit of count - 1 downwards, then adds one: three set bits give 2, then 3,
// then 4. An empty mask wraps to 255 and back to 0.
uint8_t channelGroupSize(uint32_t mask) noexcept {
    auto group = static_cast<uint8_t>(std::popcount(mask));
    group = static_cast<uint8_t>(group - 1);
    group = static_cast<uint8_t>(group | (group >> 1));
    group = static_cast<uint8_t>(group | (group >> 2));
    group = static_cast<uint8_t>(group | (group >> 4));
    return static_cast<uint8_t>(group + 1);
}

uint16_t DatapathControlSubsystem::getEnabledChannelMask() {
    if (map_.record(Map::kChannels.reg).dirty) softwareFault(kFile, __LINE__);
    return static_cast<uint16_t>(map_.get(Map::kChannels_EnabledMask));
}

void DatapathControlSubsystem::setEnabledChannels(uint32_t mask) {
    if (mask > 0xFFFFu) softwareFault(kFile, __LINE__);
    Status status;
    // Both fields are staged before the single register write, so mask 0x7 and its group size 4 go
    // out together.
    map_.set(Map::kChannels_GroupSize, channelGroupSize(mask), status);
    map_.set(Map::kChannels_EnabledMask, mask, status);
    map_.write(Map::kChannels, false, status);
    throwAlways(status);
}

void DatapathControlSubsystem::pulseControlStrobe() {
    Status status;
    map_.setAndWrite(Map::kControl_Strobe, 1, false, status);
    Status::throwOnError(status);
}

uint64_t DatapathControlSubsystem::readStatus() {
    Status status;
    const uint64_t word = map_.read(Map::kStatus_Word, status);
    Status::throwOnError(status);
    return word;
}

}  // namespace vuDavuvFPGA
