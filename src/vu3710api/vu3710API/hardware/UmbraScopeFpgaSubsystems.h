// The hardware object's scope FPGA operations on the device's default FPGA
// resources: each forwards to its subsystem wrapper, and an operation of a
// subsystem the FPGA does not offer fails with -52006.
#pragma once

#include <cstdint>
#include <memory>

#include "vu3710API/hardware/ScopeFpgaSubsystems.h"
#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"

namespace vu3710API {

// Implements the abstract scope interface over one resources object that it owns by value, so the
// wrappers it reaches live no longer than this object. It keeps no other state: cached register
// values, such as the enabled mask, belong to the wrappers.
class UmbraScopeFpgaSubsystems final : public ScopeFpgaSubsystems {
  public:
    // The resources are built from the three arguments before the object exists, so there is no
    // half-opened state to check for in the operations.
    UmbraScopeFpgaSubsystems(uint32_t session, vuifw::FIFORegBus& bus, vuifw::Context& board)
        : resources_(session, bus, board) {}

    // Gives direct access to the same wrappers that the operations use, so changes made through it
    // are seen by them. The reference must not outlive this object.
    UmbraDavuvDefaultFpgaResources& resources() noexcept { return resources_; }

    uint32_t getEnabledChannelMask() override;
    void setEnabledChannels(uint32_t mask) override;
    void pulseControlStrobe() override;
    uint64_t readDatapathStatus() override;
    void setDecimationFactor(uint16_t factor) override;
    // Returns 1 when the wrapper accepts the selection and 0 when it does not; a groupMask wider
    // than 32 bits is limited, not truncated.
    uint8_t selectChannels(uint32_t channelCount, uint32_t enabledMask,
                           uint64_t groupMask) override;
    uint8_t getBandwidthLimitFilter(uint32_t channel) override;
    void setBandwidthLimitFilter(uint32_t channel, uint8_t code) override;
    uint8_t getChannelFilterMode(uint32_t channel) override;
    void setChannelFilterMode(uint32_t channel, uint8_t mode) override;
    uint8_t getTriggerCouplingFilter(uint32_t channel) override;
    void setTriggerCouplingFilter(uint32_t channel, uint8_t code) override;
    void loadChannelFilters(uint32_t channel) override;
    // Accepts sources 0 to 2; others are ignored.
    void configureTriggerSource(int source, uint8_t kind, bool polarity) override;
    void configureAnalogTrigger(uint8_t channel, uint8_t kind, uint64_t highLevel,
                                uint64_t lowLevel, bool polarity, uint8_t highResolution,
                                bool autoTrigger, uint32_t longWait, uint32_t shortWait) override;
    void writeTimingRegisters(uint64_t first, uint64_t second) override;
    void setDelayCount(uint64_t delay) override;
    uint64_t getDelayCount() override;
    bool readTriggerStatusBit() override;
    // Accepts numbers 0 to 3; others are ignored.
    void pulseSoftwareTrigger(int number) override;
    void setSyncControlBit(int bit, bool value) override;
    void setProbeCompensationLowCount(uint16_t count) override;
    void setProbeCompensationHighCount(uint16_t count) override;
    void setProbeCompensationEnabled(bool enabled) override;
    void setProbeCompensationReset(bool reset) override;

  private:
    // Not const-qualified in use: even the getters go through its wrappers, which is why they are
    // not const either.
    UmbraDavuvDefaultFpgaResources resources_;
};

// The makeScope part of the build.
std::unique_ptr<ScopeFpgaSubsystems> makeUmbraScopeFpgaSubsystems(uint32_t session,
                                                                  vuifw::FIFORegBus& bus,
                                                                  vuifw::Context& board);

}  // namespace vu3710API
