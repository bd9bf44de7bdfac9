/*
 * Adapts the hardware object's scope interface to the subsystem wrappers held in resources_. A
 * call looks up its wrapper, converts the arguments to the wrapper's types where they differ, and
 * passes the result back. Operations chosen by a number are mapped to the wrapper's separately
 * named methods, and a number outside the known ones does nothing. No exception is caught here, so
 * a failure in a lookup or a wrapper reaches the caller.
 */
#include "vu3710API/hardware/UmbraScopeFpgaSubsystems.h"

namespace vu3710API {

// The wrapper answers from its register map with 16 bits, widened here; it faults instead of
// answering while the channel register is still marked dirty.
uint32_t UmbraScopeFpgaSubsystems::getEnabledChannelMask() {
    return resources_.getDatapathControl().getEnabledChannelMask();
}

// The mask is passed at its full 32 bits so that the wrapper's check sees, and refuses, bits above
// the sixteenth.
void UmbraScopeFpgaSubsystems::setEnabledChannels(uint32_t mask) {
    resources_.getDatapathControl().setEnabledChannels(mask);
}

void UmbraScopeFpgaSubsystems::pulseControlStrobe() {
    resources_.getDatapathControl().pulseControlStrobe();
}

// Unlike the enabled mask, this goes through a register read, and a failed read throws instead of
// returning a word.
uint64_t UmbraScopeFpgaSubsystems::readDatapathStatus() {
    return resources_.getDatapathControl().readStatus();
}

void UmbraScopeFpgaSubsystems::setDecimationFactor(uint16_t factor) {
    resources_.getDecimation().setDecimationFactor(factor);
}

uint8_t UmbraScopeFpgaSubsystems::selectChannels(uint32_t channelCount, uint32_t enabledMask,
                                                 uint64_t groupMask) {
    // A fetch mask beyond 32 bits is refused like one above 0xFFFF.
    const uint32_t fetchMask =
        groupMask > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(groupMask);
    // Limiting the mask above, instead of just casting it, keeps high bits from vanishing:
    // 0x100000001 would be cast to 1 and look like a valid mask, whereas it now arrives as
    // 0xFFFFFFFF. The wrapper's yes or no becomes 1 or 0 for the interface.
    return resources_.getFetchChannelSelect().selectChannels(channelCount, enabledMask, fetchMask)
               ? 1
               : 0;
}

// The filter operations narrow the channel to 8 bits, so it must be below 256 to keep its meaning:
// 256 would arrive as channel 0.
uint8_t UmbraScopeFpgaSubsystems::getBandwidthLimitFilter(uint32_t channel) {
    return resources_.getFilters().getBandwidthLimitFilter(static_cast<uint8_t>(channel));
}

void UmbraScopeFpgaSubsystems::setBandwidthLimitFilter(uint32_t channel, uint8_t code) {
    resources_.getFilters().setBandwidthLimitFilter(static_cast<uint8_t>(channel), code);
}

uint8_t UmbraScopeFpgaSubsystems::getChannelFilterMode(uint32_t channel) {
    return resources_.getFilters().getChannelFilterMode(static_cast<uint8_t>(channel));
}

void UmbraScopeFpgaSubsystems::setChannelFilterMode(uint32_t channel, uint8_t mode) {
    resources_.getFilters().setChannelFilterMode(static_cast<uint8_t>(channel), mode);
}

uint8_t UmbraScopeFpgaSubsystems::getTriggerCouplingFilter(uint32_t channel) {
    return resources_.getFilters().getTriggerCouplingFilter(static_cast<uint8_t>(channel));
}

void UmbraScopeFpgaSubsystems::setTriggerCouplingFilter(uint32_t channel, uint8_t code) {
    resources_.getFilters().setTriggerCouplingFilter(static_cast<uint8_t>(channel), code);
}

// Takes only the channel, with the same narrowing; the filter codes and the mode are handed over
// by the separate setters above.
void UmbraScopeFpgaSubsystems::loadChannelFilters(uint32_t channel) {
    resources_.getFilters().loadChannelFilters(static_cast<uint8_t>(channel));
}

// The wrapper is looked up before the source is examined, so an FPGA without a trigger subsystem
// fails even for a source that would be ignored. Sources 0 to 2 are forwarded; others return
// without an error, so the caller gets no sign that nothing was configured.
void UmbraScopeFpgaSubsystems::configureTriggerSource(int source, uint8_t kind, bool polarity) {
    vuDavuvFPGA::TriggerSubsystem& trigger = resources_.getTrigger();
    switch (source) {
        case 0: return trigger.configureTriggerSource0(kind, polarity);
        case 1: return trigger.configureTriggerSource1(kind, polarity);
        case 2: return trigger.configureTriggerSource2(kind, polarity);
        default: return;
    }
}

void UmbraScopeFpgaSubsystems::configureAnalogTrigger(uint8_t channel, uint8_t kind,
                                                      uint64_t highLevel, uint64_t lowLevel,
                                                      bool polarity, uint8_t highResolution,
                                                      bool autoTrigger, uint32_t longWait,
                                                      uint32_t shortWait) {
    // The interface carries highResolution as a byte; any non-zero value, 2 as well as 1, becomes
    // true.
    resources_.getTrigger().configureAnalogTrigger(channel, kind, highLevel, lowLevel, polarity,
                                                   highResolution != 0, autoTrigger, longWait,
                                                   shortWait);
}

void UmbraScopeFpgaSubsystems::writeTimingRegisters(uint64_t first, uint64_t second) {
    resources_.getTrigger().writeTimingRegisters(first, second);
}

void UmbraScopeFpgaSubsystems::setDelayCount(uint64_t delay) {
    resources_.getTrigger().setDelayCount(delay);
}

uint64_t UmbraScopeFpgaSubsystems::getDelayCount() { return resources_.getTrigger().getDelayCount(); }

bool UmbraScopeFpgaSubsystems::readTriggerStatusBit() {
    return resources_.getTrigger().readStatusBit();
}

// Numbers 0 to 3 each have their own pulse method, one more than there are configurable sources.
// Other numbers send no pulse and report nothing.
void UmbraScopeFpgaSubsystems::pulseSoftwareTrigger(int number) {
    vuDavuvFPGA::TriggerSubsystem& trigger = resources_.getTrigger();
    switch (number) {
        case 0: return trigger.pulseSoftwareTrigger0();
        case 1: return trigger.pulseSoftwareTrigger1();
        case 2: return trigger.pulseSoftwareTrigger2();
        case 3: return trigger.pulseSoftwareTrigger3();
        default: return;
    }
}

// Only bits 0 and 1 are forwarded. The two tests exclude each other, so a call changes at most one
// bit.
void UmbraScopeFpgaSubsystems::setSyncControlBit(int bit, bool value) {
    vuDavuvFPGA::TriggerSubsystem& trigger = resources_.getTrigger();
    if (bit == 0) trigger.setSyncControlBit0(value);
    if (bit == 1) trigger.setSyncControlBit1(value);
}

// The low and high counts, the enable and the reset are independent calls; this class neither
// pairs nor orders them, so the sequence is up to the caller.
void UmbraScopeFpgaSubsystems::setProbeCompensationLowCount(uint16_t count) {
    resources_.getProbeCompensation().setLowCount(count);
}

void UmbraScopeFpgaSubsystems::setProbeCompensationHighCount(uint16_t count) {
    resources_.getProbeCompensation().setHighCount(count);
}

void UmbraScopeFpgaSubsystems::setProbeCompensationEnabled(bool enabled) {
    resources_.getProbeCompensation().setEnabled(enabled);
}

void UmbraScopeFpgaSubsystems::setProbeCompensationReset(bool reset) {
    resources_.getProbeCompensation().setReset(reset);
}

std::unique_ptr<ScopeFpgaSubsystems> makeUmbraScopeFpgaSubsystems(uint32_t session,
                                                                  vuifw::FIFORegBus& bus,
                                                                  vuifw::Context& board) {
    // The caller becomes the sole owner. Building the object also builds its FPGA resources, so an
    // exception from them leaves here and no object is returned.
    return std::make_unique<UmbraScopeFpgaSubsystems>(session, bus, board);
}

}  // namespace vu3710API
