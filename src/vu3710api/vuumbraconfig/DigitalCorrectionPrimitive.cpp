#include "vuumbraconfig/DigitalCorrectionPrimitive.h"

#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tDigitalCorrectionRegMap;

constexpr const char* kSource = "vuumbraconfig/DigitalCorrectionPrimitive";
constexpr uint16_t kSpace = 550;

}  // namespace

DigitalCorrectionPrimitive::DigitalCorrectionPrimitive(vuifw::FIFORegBus& bus,
                                                       vuifw::Context& boardFpga)
    : bus_(&bus),
      space_(vuifw::bindMapAddressSpace(boardFpga, kSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      access_(bus_, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu) {}

void DigitalCorrectionPrimitive::selectChannel(uint8_t channel, Status& status) {
    map_.setAndWrite(Map::kChannelSelect, channel, false, status);
}

void DigitalCorrectionPrimitive::setCoefficients(uint8_t channel, uint16_t gainBits,
                                                 uint32_t offsetBits) {
    Status status;
    selectChannel(channel, status);
    map_.setAndWrite(Map::kGain, gainBits, true, status);
    map_.setAndWrite(Map::kOffset, offsetBits, true, status);
    throwIfStatusFailed(status);
}

void DigitalCorrectionPrimitive::writeControl(uint8_t channel, uint8_t value) {
    Status status;
    selectChannel(channel, status);
    map_.setAndWrite(Map::kControl, value, true, status);
    throwIfStatusFailed(status);
}

uint8_t DigitalCorrectionPrimitive::readStatus() {
    Status status;
    const auto value = static_cast<uint8_t>(map_.read(Map::kStatus, status));
    Status::throwOnError(status);
    return value;
}

}  // namespace vuumbraconfig
