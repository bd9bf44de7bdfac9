/*
 * Reads and writes per-channel filter codes that share one set of registers behind a
 * channel-select register. Each public call selects its channel first and then accesses a code or
 * the load strobe, so calls on one wrapper must not interleave: a second selection in between
 * would redirect the access to another channel.
 */
#include "vuDavuvFPGA_cpp/FiltersSubsystem.h"

namespace vuDavuvFPGA {

namespace {
using Map = FiltersSubsystem_regmap::tFiltersSubsystem;
}  // namespace

void FiltersSubsystem::selectChannel(uint8_t channel) {
    Status status;
    map_.setAndWrite(Map::kChannelSelect_Channel, channel, false, status);
    throwAlways(status);
}

void FiltersSubsystem::setCode(uint8_t channel, const arm::FieldRef& code, uint8_t value) {
    selectChannel(channel);
    Status status;
    // The write is forced because the shadow holds the code last written for whichever channel was
    // selected then. After writing 3 for channel 0, an unforced 3 for channel 1 would look
    // unchanged and be dropped.
    map_.setAndWrite(code, value, true, status);
    throwAlways(status);
}

uint8_t FiltersSubsystem::getCode(uint8_t channel, const arm::FieldRef& code) {
    selectChannel(channel);
    Status status;
    const uint64_t value = map_.read(code, status);
    throwAlways(status);
    return static_cast<uint8_t>(value);
}

void FiltersSubsystem::setBandwidthLimitFilter(uint8_t channel, uint8_t code) {
    setCode(channel, Map::kBandwidthLimit_Code, code);
}

uint8_t FiltersSubsystem::getBandwidthLimitFilter(uint8_t channel) {
    return getCode(channel, Map::kBandwidthLimit_Code);
}

void FiltersSubsystem::setChannelFilterMode(uint8_t channel, uint8_t code) {
    setCode(channel, Map::kChannelFilterMode_Code, code);
}

uint8_t FiltersSubsystem::getChannelFilterMode(uint8_t channel) {
    return getCode(channel, Map::kChannelFilterMode_Code);
}

void FiltersSubsystem::setTriggerCouplingFilter(uint8_t channel, uint8_t code) {
    setCode(channel, Map::kTriggerCoupling_Code, code);
}

uint8_t FiltersSubsystem::getTriggerCouplingFilter(uint8_t channel) {
    return getCode(channel, Map::kTriggerCoupling_Code);
}

void FiltersSubsystem::loadChannelFilters(uint8_t channel) {
    selectChannel(channel);
    Status status;
    map_.setAndWrite(Map::kLoad_Strobe, 1, false, status);
    throwAlways(status);
}

}  // namespace vuDavuvFPGA
