// What the hardware object asks of the scope FPGA's six subsystems (datapath
// control, decimation, fetch channel select, filters, trigger, probe
// compensation). An operation of an absent subsystem fails with -52006.
#pragma once

#include <cstdint>

namespace vu3710API {

class ScopeFpgaSubsystems {
  public:
    virtual ~ScopeFpgaSubsystems() = default;

    // Datapath control.
    virtual uint32_t getEnabledChannelMask() = 0;
    virtual void setEnabledChannels(uint32_t mask) = 0;
    virtual void pulseControlStrobe() = 0;
    virtual uint64_t readDatapathStatus() = 0;
    // Decimation.
    virtual void setDecimationFactor(uint16_t factor) = 0;
    // Fetch channel select: the selection handed to the acquisition engine.
    virtual uint8_t selectChannels(uint32_t channelCount, uint32_t enabledMask,
                                   uint64_t groupMask) = 0;
    // Filters.
    virtual uint8_t getBandwidthLimitFilter(uint32_t channel) = 0;
    virtual void setBandwidthLimitFilter(uint32_t channel, uint8_t code) = 0;
    virtual uint8_t getChannelFilterMode(uint32_t channel) = 0;
    virtual void setChannelFilterMode(uint32_t channel, uint8_t mode) = 0;
    virtual uint8_t getTriggerCouplingFilter(uint32_t channel) = 0;
    virtual void setTriggerCouplingFilter(uint32_t channel, uint8_t code) = 0;
    virtual void loadChannelFilters(uint32_t channel) = 0;
    // Trigger; source 0 start, 1 advance, 2 arm reference.
    virtual void configureTriggerSource(int source, uint8_t kind, bool polarity) = 0;
    virtual void configureAnalogTrigger(uint8_t channel, uint8_t kind, uint64_t highLevel,
                                        uint64_t lowLevel, bool polarity, uint8_t highResolution,
                                        bool autoTrigger, uint32_t longWait,
                                        uint32_t shortWait) = 0;
    virtual void writeTimingRegisters(uint64_t first, uint64_t second) = 0;
    virtual void setDelayCount(uint64_t delay) = 0;
    // 56-bit count of FPGA clocks.
    virtual uint64_t getDelayCount() = 0;
    virtual bool readTriggerStatusBit() = 0;
    // Software trigger pulse 0 to 3.
    virtual void pulseSoftwareTrigger(int number) = 0;
    virtual void setSyncControlBit(int bit, bool value) = 0;
    // Probe compensation.
    virtual void setProbeCompensationLowCount(uint16_t count) = 0;
    virtual void setProbeCompensationHighCount(uint16_t count) = 0;
    virtual void setProbeCompensationEnabled(bool enabled) = 0;
    virtual void setProbeCompensationReset(bool reset) = 0;
};

}  // namespace vu3710API
