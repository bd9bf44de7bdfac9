// The datapath control block (2004): which channels feed the datapath, the
// strobe issued before every acquisition start and the datapath status word.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/DatapathControlSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

// The next power of two not below the number of set bits of mask, in 8-bit
// arithmetic: 0 for an empty mask.
uint8_t channelGroupSize(uint32_t mask) noexcept;

class DatapathControlSubsystem
    : public DavuvMapSubsystem<DatapathControlSubsystem_regmap::tDatapathControlSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2004;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // The mask last written; -52003 while register 0 was never written
    // successfully. No bus traffic.
    uint16_t getEnabledChannelMask();
    // mask above 0xFFFF: -52003, nothing written. Written only when changed
    // or still unsent.
    void setEnabledChannels(uint32_t mask);
    void pulseControlStrobe();
    uint64_t readStatus();
};

}  // namespace vuDavuvFPGA
