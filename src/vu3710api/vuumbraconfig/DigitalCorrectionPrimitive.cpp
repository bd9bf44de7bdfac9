/*
 * Writes gain, offset and control values to a correction block that both channels share. Each
 * write operation first selects its channel and then sends the data with the same status object,
 * so a failed step suppresses those after it and is thrown once at the end.
 */
#include "vuumbraconfig/DigitalCorrectionPrimitive.h"

#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tDigitalCorrectionRegMap;

constexpr const char* kSource = "vuumbraconfig/DigitalCorrectionPrimitive";
constexpr uint16_t kSpace = 550;

}  // namespace

DigitalCorrectionPrimitive::DigitalCorrectionPrimitive(vuifw::FIFORegBus& bus,
                                                       vuifw::Context& boardFpga)
    : block_(bus, boardFpga, kSpace, kSource, __LINE__) {}

void DigitalCorrectionPrimitive::selectChannel(uint8_t channel, Status& status) {
    // Not forced: the select goes out only when it changed or was never sent, unlike the data
    // writes, which are sent on every call.
    block_.map.setAndWrite(Map::kChannelSelect, channel, false, status);
}

void DigitalCorrectionPrimitive::setCoefficients(uint8_t channel, uint16_t gainBits,
                                                 uint32_t offsetBits) {
    Status status;
    selectChannel(channel, status);
    block_.map.setAndWrite(Map::kGain, gainBits, true, status);
    block_.map.setAndWrite(Map::kOffset, offsetBits, true, status);
    throwIfStatusFailed(status);
}

void DigitalCorrectionPrimitive::writeControl(uint8_t channel, uint8_t value) {
    Status status;
    selectChannel(channel, status);
    block_.map.setAndWrite(Map::kControl, value, true, status);
    throwIfStatusFailed(status);
}

uint8_t DigitalCorrectionPrimitive::readStatus() {
    Status status;
    const auto value = static_cast<uint8_t>(block_.map.read(Map::kStatus, status));
    // Reports through throwOnError, which stays quiet while another exception propagates; the
    // write paths use throwIfStatusFailed and throw even then.
    Status::throwOnError(status);
    return value;
}

}  // namespace vuumbraconfig
