/*
 * Runs the FPGA's settling block: it starts timers, waits for them, and tells the block each
 * channel's range, coupling and impedance. Other primitives call startSettlingTimer after a
 * change, and waitForSettling later blocks on a single acknowledged write. Channel settings are
 * merged into the map's shadow, so fields that are not being set survive, whereas the readChannel
 * methods fetch both registers from the hardware and decode them.
 */
#include "vuumbraconfig/SettlingTimersPrimitive.h"

#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "vuUmbraHLConfig/SettlingDefaults.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tKestrelSettlingRegMap;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/SettlingTimersPrimitive";
constexpr uint16_t kSettlingSpace = 512;

// Channel register codes.
constexpr uint64_t kRangeMask = 0x00F;
constexpr unsigned kCouplingShift = 4;
constexpr uint64_t kCouplingMask = 0x030;
constexpr unsigned kImpedanceShift = 7;
// The fields of a channel register do not overlap: range in bits 0 to 3, coupling in 4 and 5,
// impedance in 7 and 8, then the separate bit 9.
constexpr uint64_t kImpedanceMask = 0x180;
constexpr uint64_t kBit9 = 0x200;
constexpr uint64_t kCodeOne = 1;
constexpr uint64_t kCodeTwo = 2;

// Returns null for a channel other than 0 or 1, which the caller must test before use.
const arm::FieldRef* channelRegister(uint32_t channel) {
    if (channel == 0) return &Map::kChannel0;
    if (channel == 1) return &Map::kChannel1;
    return nullptr;
}

// Settings 1 to 9 pass; anything else throws 0xBFFA8320.
int32_t checkedRange(int64_t setting) {
    if (setting < 1 || setting > 9) {
        vucodes::raise(vucodes::kInvalidVerticalRange, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter&) {});
    }
    return static_cast<int32_t>(setting);
}

// Thrown also while another exception unwinds the stack.
void throwAlways(const tStatus& platform) {
    // Only negative codes are errors; zero and positive codes pass without a throw.
    if (platform.code >= 0) return;
    vuerr::Status status;
    tStatus::toErrorStatus(platform, status);
    vuerr::Exception error(status);
    status.release();
    throw error;
}

}  // namespace

SettlingTimersPrimitive::SettlingTimersPrimitive(vuifw::FIFORegBus& bus,
                                                 vuifw::Context& boardContext)
    : bus_(bus),
      space_(vuifw::bindMapAddressSpace(boardContext, kSettlingSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      access_(&bus_, &space_),
      map_(&access_, 0, 0, 0xFFFFFFFFu) {}

void SettlingTimersPrimitive::startSettlingTimer(uint32_t ticks) {
    tStatus status;
    map_.setAndWrite(Map::kTimerStart, ticks, false, status);
    tStatus::throwOnError(status);
}

void SettlingTimersPrimitive::waitForSettling(int32_t timeoutMs) {
    // The accessor's timeout applies to every register write, so it is raised or lowered for this
    // one write only. It is put back before the status is checked, so a timed-out wait does not
    // leave it changed for later writes.
    const int32_t previous = access_.getWriteTimeout();
    access_.setWriteTimeout(timeoutMs);
    tStatus status;
    map_.setAndWrite(Map::kWait, 1, false, status);
    access_.setWriteTimeout(previous);
    throwAlways(status);
}

void SettlingTimersPrimitive::writeSettlingDefaults(
    const vuUmbraHLConfig::SettlingDefaults& defaults) {
    const std::pair<const arm::FieldRef*, uint32_t> steps[] = {
        {&Map::kParameter19_Value, defaults.settlingValueA},
        {&Map::kParameter17_Value, defaults.settlingValueB},
        {&Map::kParameter18_Value, defaults.settlingValueC},
        {&Map::kParameter20_Value, defaults.settlingValueE},
        {&Map::kParameter16_Value, defaults.settlingValueD},
    };
    // Each value is written and checked in turn, so a failure leaves the earlier parameters
    // written and the later ones untouched.
    for (const auto& [field, value] : steps) {
        tStatus status;
        map_.setAndWrite(*field, value, false, status);
        tStatus::throwOnError(status);
    }
}

void SettlingTimersPrimitive::applyChannelSettings(const hsaiKestrel::ChannelSettings& settings) {
    const arm::FieldRef* reg = channelRegister(settings.channel);
    // Another channel is ignored without an error, even if its range is invalid.
    if (reg == nullptr) return;
    const auto range = static_cast<uint64_t>(checkedRange(settings.verticalRangeSetting));
    // Starts from the shadow so that bit 9 and any field not replaced below are kept. Range 5,
    // coupling 1 and impedance 2 over a shadow of 0 give 0x5 | 0x10 | 0x100 = 0x115.
    uint64_t value = (map_.get(*reg) & ~kRangeMask) | range;
    // A coupling other than 1 or 2 leaves the field as it was instead of throwing; impedance below
    // follows the same rule.
    if (settings.coupling == kCodeOne || settings.coupling == kCodeTwo) {
        value = (value & ~kCouplingMask) | (uint64_t{settings.coupling} << kCouplingShift);
    }
    if (settings.impedance == kCodeOne || settings.impedance == kCodeTwo) {
        value = (value & ~kImpedanceMask) | (uint64_t{settings.impedance} << kImpedanceShift);
    }
    tStatus status;
    map_.setAndWrite(*reg, value, false, status);
    tStatus::throwOnError(status);
}

void SettlingTimersPrimitive::setChannel0ConfigBit9(bool value) {
    const uint64_t current = map_.get(Map::kChannel0);
    tStatus status;
    // Changes the shadow only. The bit goes out with the next write of the channel 0 register,
    // such as the one in applyChannelSettings, which preserves it.
    map_.set(Map::kChannel0, value ? (current | kBit9) : (current & ~kBit9), status);
    tStatus::throwOnError(status);
}

std::vector<uint64_t> SettlingTimersPrimitive::readChannelRegisters() {
    std::vector<uint64_t> values;
    // The order fixes the result's index: element 0 is channel 0, element 1 is channel 1. The
    // decoding methods below rely on it.
    for (const arm::FieldRef* reg : {&Map::kChannel0, &Map::kChannel1}) {
        tStatus status;
        values.push_back(map_.read(*reg, status));
        tStatus::throwOnError(status);
    }
    return values;
}

std::vector<int32_t> SettlingTimersPrimitive::readChannelImpedances() {
    std::vector<int32_t> result;
    for (const uint64_t value : readChannelRegisters()) {
        // The shift binds tighter than the comparison, so the extracted field is what is compared.
        // 0x115 gives 2, and so do the field values 0 and 3.
        result.push_back((value & kImpedanceMask) >> kImpedanceShift == kCodeOne ? 1 : 2);
    }
    return result;
}

std::vector<int32_t> SettlingTimersPrimitive::readChannelCouplings() {
    std::vector<int32_t> result;
    for (const uint64_t value : readChannelRegisters()) {
        // As with impedance, any field value but 1 is reported as 2; 0x115 gives 1.
        result.push_back((value & kCouplingMask) >> kCouplingShift == kCodeOne ? 1 : 2);
    }
    return result;
}

std::vector<int32_t> SettlingTimersPrimitive::readChannelVerticalRanges() {
    std::vector<int32_t> result;
    for (const uint64_t value : readChannelRegisters()) {
        // The four-bit field can hold 0 and 10 to 15, which throw here, so a register whose range
        // was never set fails the whole call. 0x115 gives 5.
        result.push_back(checkedRange(static_cast<int64_t>(value & kRangeMask)));
    }
    return result;
}

}  // namespace vuumbraconfig
