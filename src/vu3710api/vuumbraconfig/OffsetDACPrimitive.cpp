/*
 * Sends an offset code to one channel's DAC and starts a settling timer when the code is new. The
 * chip write comes first, then settled_ compares the code with the last one it started a timer
 * for. The two decisions are separate: the register map decides whether the chip is sent anything,
 * settled_ whether a timer starts.
 */
#include "vuumbraconfig/OffsetDACPrimitive.h"

#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SelectedChipWrite.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tAD5541RegMap;

constexpr const char* kSource = "vuumbraconfig/OffsetDACPrimitive";
constexpr uint16_t kDacSpace = 505;

}  // namespace

OffsetDACPrimitive::OffsetDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context,
                                       uint8_t channel, CPLDPrimitive& cpld,
                                       SettlingTimersPrimitive& settling)
    : cpld_(cpld),
      space_(vuifw::bindMapAddressSpace(context, kDacSpace, channel,
                                        Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      channel_(channel),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu),
      settling_(settling) {}

void OffsetDACPrimitive::writeCodeWithSettling(uint16_t code, bool shortSettle) {
    const uint8_t device = channel_ == 0 ? kSpiOffsetDac0 : kSpiOffsetDac1;
    writeSelectedChip(cpld_, device, map_, Map::kWord, code);
    // A failed write throws before this step, so its code is not recorded as settled and a retry
    // still starts the timer.
    settled_.settle(settling_, code, shortSettle ? kShortSettlingTicks : kLongSettlingTicks);
}

}  // namespace vuumbraconfig
