/*
 * Writes a code to the calibration DAC over the serial link shared with the board's other chips,
 * which is why it needs the CPLD object to select the device, and then hands the same code to the
 * settling logic.
 */
#include "vuumbraconfig/CalDACPrimitive.h"

#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SelectedChipWrite.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tAD5541RegMap;

constexpr const char* kSource = "vuumbraconfig/CalDACPrimitive";
constexpr uint16_t kDacSpace = 506;

}  // namespace

CalDACPrimitive::CalDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context,
                                 CPLDPrimitive& cpld, SettlingTimersPrimitive& settling)
    : cpld_(cpld),
      space_(vuifw::bindMapAddressSpace(context, kDacSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu),
      settling_(settling) {}

void CalDACPrimitive::writeCode(int32_t code) {
    // The cast keeps the bit pattern, so -1 is sent as 0xFFFFFFFF. The write comes before
    // settle(), so an exception from it starts no timer.
    writeSelectedChip(cpld_, kSpiCalibrationDac, map_, Map::kWord, static_cast<uint32_t>(code));
    settled_.settle(settling_, code, static_cast<uint32_t>(settlingTicks_));
}

}  // namespace vuumbraconfig
