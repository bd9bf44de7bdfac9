// The filters block (2005): each channel's bandwidth-limit, channel filter
// mode and trigger coupling codes, banked behind the channel-select register
// and made effective by the load strobe. One thread at a time per wrapper.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/FiltersSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

class FiltersSubsystem : public DavuvMapSubsystem<FiltersSubsystem_regmap::tFiltersSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2005;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // Setters select the channel and always write the code; getters read it
    // back from the hardware. Failures throw even while another exception
    // unwinds.
    void setBandwidthLimitFilter(uint8_t channel, uint8_t code);
    uint8_t getBandwidthLimitFilter(uint8_t channel);
    void setChannelFilterMode(uint8_t channel, uint8_t code);
    uint8_t getChannelFilterMode(uint8_t channel);
    void setTriggerCouplingFilter(uint8_t channel, uint8_t code);
    uint8_t getTriggerCouplingFilter(uint8_t channel);
    // Selects the channel and pulses the load strobe.
    void loadChannelFilters(uint8_t channel);

  private:
    void selectChannel(uint8_t channel);
    void setCode(uint8_t channel, const arm::FieldRef& code, uint8_t value);
    uint8_t getCode(uint8_t channel, const arm::FieldRef& code);
};

}  // namespace vuDavuvFPGA
