/*
 * Drives the board CPLD by changing fields in the register map's shadow values and writing whole
 * registers from them. Most methods take the shadow, replace their own bits and write the result,
 * so bits they do not own keep the last known value; the clock output and revision date read the
 * chip first. Channel settings pass through pathCode() and end in writeFrontEndPath(). Each method
 * gathers errors in a local status and throws from it.
 */
#include "vuumbraconfig/CPLDPrimitive.h"

#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "support/vuapal/ApalStatus.h"
#include "vuKestrelUtilities/UmbraUtilities.h"
#include "vuapal/Clock.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tUmbraDcCpld;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/CPLDPrimitive";
constexpr uint16_t kCpldSpace = 502;
constexpr int64_t kOverloadPulseNs = 150000000;
constexpr uint8_t kImpedance50Ohm = 1;
constexpr uint8_t kImpedance1MOhm = 2;
constexpr uint32_t kCouplingAc = 2;

// Path register bits.
constexpr uint64_t kPathCodeMask = 0x07;
constexpr uint64_t kDcPathBit = 0x08;
constexpr uint64_t kFiftyOhmBit = 0x10;
constexpr uint64_t kOffsetLimitBit = 0x20;
constexpr uint64_t kLowRangeOffsetBit = 0x40;
// Bit 7 lies outside the path fields above; writes of the path registers carry it over from the
// shadow.
constexpr uint64_t kPathBitsKept = 0x80;
constexpr uint8_t kDefaultPathCode = 5;

// The null result for a channel other than 0 or 1 is what the callers test to ignore that channel,
// so keep the check when adding a use.
const arm::FieldRef* pathRegister(int channel) {
    if (channel == 0) return &Map::kPath0;
    if (channel == 1) return &Map::kPath1;
    return nullptr;
}

const arm::FieldRef* overloadReset(int channel) {
    if (channel == 0) return &Map::kControl0_OverloadReset;
    if (channel == 1) return &Map::kControl1_OverloadReset;
    return nullptr;
}

uint64_t withBit(uint64_t value, uint64_t bit, bool on) {
    return on ? (value | bit) : (value & ~bit);
}

}  // namespace

// access_ takes the address of space_, and map_ that of access_, so the three members must keep
// their declaration order.
CPLDPrimitive::CPLDPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context)
    : space_(vuifw::bindMapAddressSpace(context, kCpldSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu) {}

void CPLDPrimitive::selectSpiDevice(uint8_t device) {
    tStatus status;
    const uint64_t value = (map_.get(Map::kSpiSelect) & ~uint64_t{0x0F}) | (device & 0x0Fu);
    map_.setAndWrite(Map::kSpiSelect, value, true, status);
    // Silent while another exception propagates.
    tStatus::throwOnError(status);
}

void CPLDPrimitive::writeClockSelect(uint8_t select, uint8_t mode) {
    tStatus status;
    // Select 2 with mode 1 gives 0x12. Larger arguments are cut to their field, and bits from 6 up
    // come from the shadow.
    const uint64_t value = (map_.get(Map::kClock) & ~uint64_t{0x3F}) | (select & 0x0Fu) |
                           ((mode & 0x03u) << 4);
    map_.setAndWrite(Map::kClock, value, false, status);
    tStatus::throwOnError(status);
}

uint8_t CPLDPrimitive::configureClockOutput(bool exportClock) {
    tStatus status;
    map_.read(Map::kClock, status);
    // A failed read leaves the shadow as it was: decide on it.
    const uint64_t select = map_.get(Map::kClock_Select);
    if (exportClock && select != 2) {
        vucodes::raise(vucodes::kConfiguration, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter&) {});
    }
    // The read's failure is the caller's: nothing is written after it.
    tStatus::throwOnError(status);
    // Exporting gives 2. Otherwise a select of 1 gives 1 and each other select gives 0, so select
    // 2 without export also gives 0.
    const uint64_t output = exportClock ? 2 : select == 1 ? 1 : 0;
    map_.setAndWrite(Map::kClockOutput, output, false, status);
    tStatus::throwOnError(status);
    return static_cast<uint8_t>(select);
}

void CPLDPrimitive::writeAdcControl(bool reset, bool bit4, bool bit5) {
    tStatus status;
    uint64_t value = map_.get(Map::kAdcControl);
    value = withBit(value, 0x01, reset);
    value = withBit(value, 0x10, bit4);
    value = withBit(value, 0x20, bit5);
    map_.setAndWrite(Map::kAdcControl, value, true, status);
    tStatus::throwOnError(status);
}

void CPLDPrimitive::resetChannelOverload(int channel) {
    const arm::FieldRef* bit = overloadReset(channel);
    if (bit == nullptr) return;
    tStatus status;
    map_.setAndWrite(*bit, 1, false, status);
    // The pulse is timed by blocking the calling thread for the full 150 ms between the two
    // writes.
    nVUAPAL000::sleepNanoseconds(kOverloadPulseNs);
    tStatus::throwOnError(status);
    map_.setAndWrite(*bit, 0, false, status);
    tStatus::throwOnError(status);
}

void CPLDPrimitive::writeFrontEndPath(int channel, bool dcPath, uint8_t pathCode, bool fiftyOhm,
                                      bool offsetLimit, bool lowRangeOffset) {
    const arm::FieldRef* reg = pathRegister(channel);
    if (reg == nullptr) return;
    // The code is cut to three bits before the flags are added. Code 6 with dcPath and fiftyOhm
    // gives 0x06 | 0x08 | 0x10 = 0x1E, plus bit 7 if the shadow has it.
    uint64_t value = (map_.get(*reg) & ~kPathCodeMask) | (pathCode & kPathCodeMask);
    value = withBit(value, kDcPathBit, dcPath);
    value = withBit(value, kFiftyOhmBit, fiftyOhm);
    value = withBit(value, kOffsetLimitBit, offsetLimit);
    value = withBit(value, kLowRangeOffsetBit, lowRangeOffset);
    tStatus status;
    map_.setAndWrite(*reg, value, true, status);
    tStatus::throwOnError(status);
}

// At 1 Mohm the stage is the code, moved up by 3 on the alternate path: stage 2 gives 2 or 5. At
// 50 ohm the stage is not looked at and the code is 6, or 7 on the alternate path.
uint8_t CPLDPrimitive::pathCode(uint32_t impedance, int32_t stage, bool alternatePath) {
    if (impedance == kImpedance1MOhm) {
        if (stage < 0 || stage > 2) {
            vucodes::raise(vucodes::kDevCapsInvalidValue, kSource, __LINE__,
                           [](vuxlator::json1::OrderedDataWriter& writer) {
                               writer.addComment("Invalid Analog Path");
                           });
        }
        return static_cast<uint8_t>(stage + (alternatePath ? 3 : 0));
    }
    if (impedance == kImpedance50Ohm) return alternatePath ? 7 : 6;
    vucodes::raise(vucodes::kInvalidImpedance, kSource, __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

void CPLDPrimitive::applyChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                         bool alternatePath) {
    const int32_t stage = UmbraUtilities::verticalRangeSettingToFrontEndStage(
        static_cast<uint32_t>(settings.verticalRangeSetting));
    // Worked out before the write, so a bad impedance or stage throws with the path register
    // untouched.
    const uint8_t code = pathCode(settings.impedance, stage, alternatePath);
    const bool oneMegOhm = settings.impedance == kImpedance1MOhm;
    const bool beyondRange = settings.offsetBeyondRange == 1;
    // The DC-path bit is set only at 50 ohm-style settings, never at 1 Mohm, whatever the
    // coupling. At 1 Mohm, stage 0, normal path and offset beyond range, the code is 0 and the
    // register gets 0x20 | 0x40 = 0x60.
    writeFrontEndPath(static_cast<int>(settings.channel),
                      settings.coupling != kCouplingAc && !oneMegOhm, code,
                      settings.impedance == kImpedance50Ohm, beyondRange,
                      oneMegOhm && stage == 0 && beyondRange);
}

void CPLDPrimitive::writeDefaultAnalogPaths() {
    for (const arm::FieldRef* reg : {&Map::kPath0, &Map::kPath1}) {
        // Starts from bit 7 alone, so earlier channel settings are dropped: 5 | 0x08 | 0x10 gives
        // 0x1D, or 0x9D with bit 7 set. A failure on the first register throws before the second
        // is written.
        const uint64_t value =
            (map_.get(*reg) & kPathBitsKept) | kDefaultPathCode | kDcPathBit | kFiftyOhmBit;
        tStatus status;
        map_.setAndWrite(*reg, value, true, status);
        tStatus::throwOnError(status);
    }
}

void CPLDPrimitive::readRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day,
                                     uint8_t& hour) {
    tStatus status;
    const std::pair<const arm::FieldRef*, uint8_t*> parts[] = {
        {&Map::kYear, &year}, {&Map::kMonth, &month}, {&Map::kDay, &day}, {&Map::kHour, &hour}};
    for (const auto& [reg, out] : parts) {
        // After a failure the map reads nothing more: the outputs take the
        // shadows.
        map_.read(*reg, status);
        *out = static_cast<uint8_t>(map_.get(*reg));
    }
    // Thrown after the loop, so all four outputs have been assigned even when a read failed.
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
