// The fetch channel select block (2003): which channel slots of the acquired
// data the fetch path delivers, computed from the enabled and fetched channels.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/FetchChannelSelectSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

// The register contents for slotCount slots in groups of the enabled
// channels' group size; within a group the enabled channels take the first
// slots in channel order and a slot is selected when its channel is fetched.
struct FetchChannelSelectSettings {
    uint8_t fetchedChannelCount;
    uint8_t selectedSlotCount;
    uint16_t slotSelectMask;

    // -52003 for an empty enabled mask, a slot count (low 8 bits) below the
    // group size or a mask above 0xFFFF; std::out_of_range when a channel or
    // slot index reaches 16.
    FetchChannelSelectSettings(uint32_t slotCount, uint32_t enabledMask, uint32_t fetchMask);
    // The group size, after the argument checks.
    static uint8_t checkArguments(uint32_t slotCount, uint32_t enabledMask, uint32_t fetchMask);
};

class FetchChannelSelectSubsystem
    : public DavuvMapSubsystem<FetchChannelSelectSubsystem_regmap::tFetchChannelSelectSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2003;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // True when the selection changed (or was unsent) and was written.
    bool selectChannels(uint32_t slotCount, uint32_t enabledMask, uint32_t fetchMask);
};

}  // namespace vuDavuvFPGA
