/*
 * Starts the converter and adjusts it while it runs, through a register map that shadows the chip
 * and skips unforced writes of unchanged values. Start-up is held as tables of steps that run()
 * plays in order, first on a fresh map and then on the same map once it has become the primitive's
 * own. The other methods work on that map and rely on its shadow matching the chip. Since the
 * serial link is shared, the CPLD must select the ADC before any register is touched.
 */
#include "vuumbraconfig/ADCPrimitive.h"

#include <iterator>

#include "hsaiKestrel/AdcCoreOffsets.h"
#include "support/vuapal/ApalStatus.h"
#include "vuapal/Clock.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tADS54J40;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/ADCPrimitive";
constexpr int64_t kStartUpPauseNs = 2000000;
constexpr int64_t kStrobePauseNs = 5000000;

// One register step of the start-up on the map it configures.
enum class Op : uint8_t {
    kSetAndWrite,      // set, then write when dirty
    kSetAndForce,      // set, then write
    kSet,              // set only
    kWrite,            // write when dirty
    kRead,             // the chip's byte into the shadow
    kInvalidatePages,  // after a reset of the chip
    kRegister5,        // digital register 5 under select code 4
};

// value counts only for the three set operations. ref is kNone for the two operations that go
// straight to the accessor, kInvalidatePages and kRegister5.
struct Step {
    Op op;
    arm::FieldRef ref;
    uint8_t value;
};

constexpr arm::FieldRef kNone{};

// Resets and the JESD core bring-up, on the fresh map before it replaces the
// primitive's one.
constexpr Step kBringUp[] = {
    {Op::kSetAndForce, Map::kR0, 0x81},
    {Op::kInvalidatePages, kNone, 0},
    {Op::kSetAndWrite, Map::kR104F, 0x01},
    {Op::kSetAndWrite, Map::kR1053_F6, 0},
    {Op::kSetAndWrite, Map::kR30F7, 0x01},
    {Op::kSetAndWrite, Map::kR80F7, 0x01},
    {Op::kInvalidatePages, kNone, 0},
    {Op::kRegister5, kNone, 0},
    {Op::kSetAndWrite, Map::kR3052, 0x20},
    {Op::kSetAndWrite, Map::kR306A, 0x0A},
    {Op::kSetAndWrite, Map::kR8052, 0x20},
    {Op::kSetAndWrite, Map::kR806A, 0x0A},
    {Op::kSetAndForce, Map::kR3000_F0, 1},
    {Op::kSetAndForce, Map::kR3000_F0, 0},
    {Op::kSetAndForce, Map::kR8000_F0, 1},
    {Op::kSetAndForce, Map::kR8000_F0, 0},
    {Op::kRead, Map::kR3052, 0},
    {Op::kRead, Map::kR306A, 0},
    {Op::kRead, Map::kR8052, 0},
    {Op::kRead, Map::kR806A, 0},
};

// The data path configuration, on the map once it is the primitive's.
constexpr Step kConfiguration[] = {
    {Op::kSetAndWrite, Map::kR1059, 0x20},
    {Op::kSet, Map::kR6001_F0, 1},
    {Op::kSet, Map::kR6001_F3, 0},
    {Op::kSet, Map::kR6001_F6, 0},
    {Op::kSet, Map::kR6001_F7, 0},
    {Op::kWrite, Map::kR6001, 0},
    {Op::kSet, Map::kRB001_F0, 1},
    {Op::kSet, Map::kRB001_F3, 0},
    {Op::kSet, Map::kRB001_F6, 0},
    {Op::kSet, Map::kRB001_F7, 0},
    {Op::kWrite, Map::kRB001, 0},
    {Op::kSet, Map::kR6000_F0, 0},
    {Op::kSet, Map::kR6000_F1, 0},
    {Op::kSet, Map::kR6000_F2, 0},
    {Op::kSet, Map::kR6000_F3, 0},
    {Op::kSet, Map::kR6000_F4, 0},
    {Op::kSet, Map::kR6000_F7, 1},
    {Op::kWrite, Map::kR6000, 0},
    {Op::kSet, Map::kRB000_F0, 0},
    {Op::kSet, Map::kRB000_F1, 0},
    {Op::kSet, Map::kRB000_F2, 0},
    {Op::kSet, Map::kRB000_F3, 0},
    {Op::kSet, Map::kRB000_F4, 0},
    {Op::kSet, Map::kRB000_F7, 1},
    {Op::kWrite, Map::kRB000, 0},
    {Op::kSetAndWrite, Map::kR6005_F7, 1},
    {Op::kSetAndWrite, Map::kRB005_F7, 1},
    {Op::kSetAndWrite, Map::kR6006_F0, 0x0F},
    {Op::kSetAndWrite, Map::kRB006_F0, 0x0F},
    {Op::kSetAndWrite, Map::kR7012, 0x02},
    {Op::kSetAndWrite, Map::kRC012, 0x02},
    {Op::kSetAndWrite, Map::kR7016_F0, 0},
    {Op::kSetAndWrite, Map::kRC016_F0, 0},
};

// Per channel: the core-offset enable, then the low and high byte of cores 0
// to 3.
constexpr arm::FieldRef kCoreOffsetRegisters[2][9] = {
    {Map::kR4069, Map::kR5000, Map::kR5001, Map::kR5004, Map::kR5005, Map::kR5008, Map::kR5009,
     Map::kR500C, Map::kR500D},
    {Map::kR9069, Map::kRA000, Map::kRA001, Map::kRA004, Map::kRA005, Map::kRA008, Map::kRA009,
     Map::kRA00C, Map::kRA00D},
};

// Plays the table strictly in order with a single status for all steps. It throws nothing from
// that status itself, so the caller has to check it after the call.
template <size_t N>
void run(const Step (&steps)[N], Map& map, ADS54J40MemoryAccessor& accessor, tStatus& status) {
    for (const Step& step : steps) {
        switch (step.op) {
            case Op::kSetAndWrite: map.setAndWrite(step.ref, step.value, false, status); break;
            case Op::kSetAndForce: map.setAndWrite(step.ref, step.value, true, status); break;
            case Op::kSet: map.set(step.ref, step.value, status); break;
            case Op::kWrite: map.write(step.ref, false, status); break;
            case Op::kRead: map.refresh(step.ref, status); break;
            case Op::kInvalidatePages: accessor.invalidatePageCache(status); break;
            case Op::kRegister5: accessor.writeRegister5WithSelect4(status); break;
        }
    }
}

void pause(int64_t nanoseconds) {
    nVUAPAL000::sleepNanoseconds(nanoseconds);
}

}  // namespace

// accessor_ must be declared before map_, because freshMap() passes its address to the new map
// while the members are still being initialised.
ADCPrimitive::ADCPrimitive(vuifw::FIFORegBus* bus, vuifw::Context* configuration,
                           CPLDPrimitive* cpld)
    : bus_(bus),
      configuration_(configuration),
      accessor_(*bus_, *configuration_),
      map_(freshMap()),
      cpld_(cpld) {
    vuifw::throwOnVersionMismatch(
        vuifw::checkMapVersion(*configuration_, Map::getVersionNumber(),
                               Map::getOldestCompatibleVersionNumber()),
        kSource, __LINE__);
}

std::unique_ptr<Map> ADCPrimitive::freshMap() {
    // The new shadow knows nothing of what an earlier map wrote, so it fits only a chip that is
    // being reset.
    return std::make_unique<Map>(&accessor_, 0, 0, 0xFFFFFFFFu);
}

void ADCPrimitive::initialize() {
    // The first control flag is pulsed, raised and then dropped, while the other two stay false.
    cpld_->writeAdcControl(true, false, false);
    cpld_->writeAdcControl(false, false, false);
    // Forgotten before the bring-up, so that even after a failed start-up the next
    // setDigitalRegister68Bit2() writes its registers again.
    register68Bit2Set_ = false;
    cpld_->selectSpiDevice(kSpiAdc);
    std::unique_ptr<Map> fresh = freshMap();
    tStatus status;
    // The table drops the page cache after the write to register 0 and again after those to 0x30F7
    // and 0x80F7, since a page remembered from before a reset may no longer be the selected one.
    // Its last four steps read registers back, so the shadow holds what the chip reports.
    run(kBringUp, *fresh, accessor_, status);
    throwIfStatusFailed(status);
    // The swap waits until the bring-up has been checked. A throw up to here leaves map_ as it
    // was, while a failure in the configuration below leaves the new map installed.
    std::unique_ptr<Map> previous = std::move(map_);
    map_ = std::move(fresh);
    // Registers with several fields are staged by kSet steps and sent by one kWrite: 0x6001 gets
    // F0 = 1 and F3, F6 and F7 = 0 in a single write, so the chip sees no half-changed value.
    run(kConfiguration, *map_, accessor_, status);
    throwIfStatusFailed(status);
    pause(kStartUpPauseNs);
}

void ADCPrimitive::writeCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets, uint8_t channel) {
    cpld_->selectSpiDevice(kSpiAdc);
    // The check follows the selection, so a channel of 2 or more writes no ADC register but still
    // leaves the link routed to the ADC.
    if (channel >= std::size(kCoreOffsetRegisters)) return;
    const arm::FieldRef* registers = kCoreOffsetRegisters[channel];
    const int16_t cores[] = {offsets.coreOffset0, offsets.coreOffset1, offsets.coreOffset2,
                             offsets.coreOffset3};
    tStatus status;
    map_->setAndWrite(registers[0], 0x01, false, status);
    for (size_t core = 0; core < std::size(cores); ++core) {
        // Going through uint16_t keeps the shift below from extending the sign: an offset of -2
        // becomes 0xFFFE, giving low byte 0xFE and high byte 0xFF.
        const auto bits = static_cast<uint16_t>(cores[core]);
        // Index 0 is the enable, so core n uses entries 1 + 2n and 2 + 2n. Core 2 of channel 0
        // thus takes entries 5 and 6, registers 0x5008 and 0x5009.
        map_->setAndWrite(registers[1 + 2 * core], bits & 0xFFu, false, status);
        map_->setAndWrite(registers[2 + 2 * core], bits >> 8, false, status);
    }
    throwIfStatusFailed(status);
}

void ADCPrimitive::strobeRegister68(bool enable) {
    if (!enable) return;
    cpld_->selectSpiDevice(kSpiAdc);
    tStatus status;
    // An earlier call leaves 0x82 behind, so 0x02 has to come first to make bit 7 rise again. Bit
    // 1 stays set throughout.
    map_->setAndWrite(Map::kR4068, 0x02, false, status);
    map_->setAndWrite(Map::kR9068, 0x02, false, status);
    pause(kStrobePauseNs);
    // The second half runs only if both channels accepted 0x02.
    throwIfStatusFailed(status);
    map_->setAndWrite(Map::kR4068, 0x82, false, status);
    map_->setAndWrite(Map::kR9068, 0x82, false, status);
    throwIfStatusFailed(status);
}

void ADCPrimitive::setDigitalRegister68Bit2() {
    if (register68Bit2Set_) return;
    cpld_->selectSpiDevice(kSpiAdc);
    tStatus status;
    // Forced, so the zero reaches the chip even where the shadow already holds it.
    map_->setAndWrite(Map::kR5078, 0x00, true, status);
    map_->setAndWrite(Map::kRA078, 0x00, true, status);
    // The three fields are staged and then leave in one forced write of 0x304D. The same is done
    // for 0x804D, and bit 2 of the 0x?068 registers is set only after both.
    map_->set(Map::kR304D_F5, 0, status);
    map_->set(Map::kR304D_F3, 0, status);
    map_->set(Map::kR304D_F0, 1, status);
    map_->write(Map::kR304D, true, status);
    map_->set(Map::kR804D_F5, 0, status);
    map_->set(Map::kR804D_F3, 0, status);
    map_->set(Map::kR804D_F0, 1, status);
    map_->write(Map::kR804D, true, status);
    map_->setAndWrite(Map::kR3068_F2, 1, false, status);
    map_->setAndWrite(Map::kR8068_F2, 1, false, status);
    throwIfStatusFailed(status);
    // Recorded only after success, so a failed attempt is repeated in full by the next call.
    register68Bit2Set_ = true;
}

// Undoes only bit 2. The 0x5078, 0xA078, 0x304D and 0x804D registers keep what the set wrote, and
// the next set forces them out again.
void ADCPrimitive::clearDigitalRegister68Bit2() {
    if (!register68Bit2Set_) return;
    cpld_->selectSpiDevice(kSpiAdc);
    tStatus status;
    map_->setAndWrite(Map::kR3068_F2, 0, false, status);
    map_->setAndWrite(Map::kR8068_F2, 0, false, status);
    throwIfStatusFailed(status);
    // After a failure the flag stays true, so the clear can be tried again.
    register68Bit2Set_ = false;
}

void ADCPrimitive::setRegister1054Bit7() {
    cpld_->selectSpiDevice(kSpiAdc);
    tStatus status;
    map_->setAndWrite(Map::kR1054_F7, 1, false, status);
    // The other methods use throwIfStatusFailed(); throwOnError() is what keeps this one quiet
    // during unwinding.
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
