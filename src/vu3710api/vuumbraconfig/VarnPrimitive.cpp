/*
 * Packs channel settings into the front-end chip's control word and sends it over a serial link
 * shared with other devices. An operation therefore selects this channel's chip first, then
 * changes fields in the register map's shadow and writes the register. Writes that carry an AC DAC
 * code are followed by settle(), which hands the code to the settling timers instead of sleeping.
 * Some operations end with a deselect, while others leave the chip selected for the caller.
 */
#include "vuumbraconfig/VarnPrimitive.h"

#include <utility>

#include "hsaiKestrel/ChannelSettings.h"
#include "vuKestrelUtilities/UmbraUtilities.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"
#include "vuumbraconfig/Utilities.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tVarnb071212RegMap;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/VarnPrimitive";
constexpr uint16_t kFrontEndSpace = 507;
constexpr uint32_t kCouplingDc = 1;
constexpr uint32_t kImpedance1MOhm = 2;

}  // namespace

// The member order matters: space_ must be bound before access_ takes its address, and access_
// must exist before map_ refers to it.
VarnPrimitive::VarnPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, uint8_t channel,
                             CPLDPrimitive* cpld, SettlingTimersPrimitive* settling)
    : channel_(channel),
      space_(vuifw::bindMapAddressSpace(context, kFrontEndSpace, channel, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu),
      cpld_(cpld),
      settling_(settling) {}

// A channel other than 0 or 1 selects nothing, so the previous selection would stay in force.
void VarnPrimitive::selectChip() {
    if (channel_ == 0) cpld_->selectSpiDevice(kSpiFrontEnd0);
    if (channel_ == 1) cpld_->selectSpiDevice(kSpiFrontEnd1);
}

void VarnPrimitive::settle(uint16_t code) {
    settled_.settle(*settling_, code, kAcDacSettlingTicks);
}

void VarnPrimitive::applyChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                         uint8_t forced) {
    const bool dcCoupling = settings.coupling == kCouplingDc;
    // Computed before selectChip(), so a rejected impedance or range throws while the link and the
    // shadow are still untouched.
    const int32_t rangeGroup = UmbraUtilities::checkFrontEndStage(varnRangeGroup(
        static_cast<int32_t>(settings.impedance), settings.verticalRangeSetting, forced != 0));
    // The chip field counts the other way from the setting: 2 is sent as 5. The bandwidth below is
    // inverted likewise from 15, so code 3 becomes 12.
    const auto control = static_cast<uint8_t>(7u - settings.varnControlSetting);
    // Forcing overrides the impedance: with impedance 2 and forced set, this bit is 0 and the
    // range group is 2, as for 50 ohm.
    const bool oneMegOhm = settings.impedance == kImpedance1MOhm && forced == 0;
    const auto bandwidth = static_cast<uint8_t>(15u - settings.varnBandwidthCode);
    const uint16_t acDacCode = settings.varnAcDacCode;

    selectChip();
    const std::pair<const arm::FieldRef*, uint64_t> fields[] = {
        {&Map::kControl_ControlSetting, control},
        {&Map::kControl_OneMegOhm, oneMegOhm},
        {&Map::kControl_OverloadReset, 0},
        {&Map::kControl_DcCoupling, dcCoupling},
        {&Map::kControl_Bit6, 1},
        {&Map::kControl_Bandwidth, bandwidth},
        {&Map::kControl_AcDacCode, acDacCode & 0x7FFu},
        {&Map::kControl_RangeGroup, static_cast<uint64_t>(rangeGroup)},
    };
    tStatus status;
    // The fields are gathered in the shadow first, so the chip gets them together in one write and
    // never sees a half-changed word.
    for (const auto& [field, value] : fields) map_.set(*field, value, status);
    map_.write(Map::kControl, false, status);
    // A failed write throws here, before settle(), so no settling is requested for a code that was
    // not written.
    tStatus::throwOnError(status);
    settle(acDacCode);
    cpld_->selectSpiDevice(kSpiNone);
}

void VarnPrimitive::resetOverload() {
    selectChip();
    // The order makes a pulse, so each level needs its own write. The status is checked after each
    // one, and a failure to set the bit skips the clearing write.
    for (const uint64_t bit : {1u, 0u}) {
        tStatus status;
        map_.setAndWrite(Map::kControl_OverloadReset, bit, false, status);
        tStatus::throwOnError(status);
    }
}

void VarnPrimitive::writeAcDacCode(uint16_t code) {
    selectChip();
    tStatus status;
    // The mask keeps the 11 bits of the field: 0x0801 would be written as 0x001.
    map_.setAndWrite(Map::kControl_AcDacCode, code & 0x7FFu, false, status);
    tStatus::throwOnError(status);
    settle(code);
}

void VarnPrimitive::writeDefaultState() {
    selectChip();
    tStatus status;
    map_.setAndWrite(Map::kControl_OneMegOhm, 0, false, status);
    cpld_->selectSpiDevice(kSpiNone);
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
