/*
 * Drives the two phase DAC outputs through command words on the CPLD's serial link and keeps a
 * copy of the DAC A code and a phase value in board FPGA registers. The DAC methods select the
 * chip, send words through writeCommandWord and call the settling timers; the FPGA methods go
 * through fpgaMap_ and need no select. Only writeDacACode touches both sides.
 */
#include "vuumbraconfig/PhaseDACPrimitive.h"

#include <bit>

#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tAD5623;
using Fpga = umbraRegMaps::tKestrelWSFpgaRegMap;
using nVUAPALS100::tStatus;

constexpr const char* kSource = "vuumbraconfig/PhaseDACPrimitive";
constexpr uint16_t kPhaseDacSpace = 508;
constexpr uint8_t kDacA = 0;
constexpr uint8_t kDacB = 1;
constexpr uint64_t kCodeMask = 0xFFFF;
constexpr uint64_t kEnabledBit = 0x10000;

}  // namespace

PhaseDACPrimitive::PhaseDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context,
                                     CPLDPrimitive& cpld, SettlingTimersPrimitive& settling,
                                     umbraRegMaps::tKestrelWSFpgaRegMap& fpgaMap)
    : space_(vuifw::bindMapAddressSpace(context, kPhaseDacSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      cpld_(cpld),
      settling_(settling),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu),
      fpgaMap_(fpgaMap) {}

void PhaseDACPrimitive::writeCommandWord(uint16_t data, uint8_t address, uint8_t command,
                                         bool bit1, bool bit0) {
    tStatus status;
    // The fields are gathered in the shadow first, so the chip gets one complete word from the
    // single write below. One status runs through all the calls and is checked once at the end.
    map_.set(Map::kWord_Select0, bit0, status);
    map_.set(Map::kWord_Select1, bit1, status);
    map_.set(Map::kWord_Data, data, status);
    map_.set(Map::kWord_Address, address, status);
    map_.set(Map::kWord_Command, command, status);
    map_.write(Map::kWord, false, status);
    tStatus::throwOnError(status);
}

void PhaseDACPrimitive::initialize() {
    cpld_.selectSpiDevice(kSpiPhaseDac);
    // The reset goes first so that it cannot clear what the later commands set up. In the power-up
    // word bit1 and bit0 pick the two DACs; in the reference word bit0 turns the internal
    // reference on.
    writeCommandWord(0, 0, kSoftwareReset, false, false);
    writeCommandWord(0, 0, kPowerUpDown, true, true);
    writeCommandWord(0, 0, kReferenceSetUp, false, true);
    cpld_.selectSpiDevice(kSpiNone);
}

void PhaseDACPrimitive::writeDacACode(uint16_t code, uint32_t settlingTicks, bool mirrorToFpga) {
    cpld_.selectSpiDevice(kSpiPhaseDac);
    writeCommandWord(code, kDacA, kWriteAndUpdate, false, false);
    cpld_.selectSpiDevice(kSpiNone);
    settling_.startSettlingTimer(settlingTicks);
    if (!mirrorToFpga) return;
    // Bits 0 to 15 take the code and bit 16 the enabled flag, while higher bits keep their shadow
    // value. Code 0x0800 over a shadow of 0 gives 0x10800.
    const uint64_t mirrored = (fpgaMap_.get(Fpga::kPhaseDac) & ~kCodeMask) | code | kEnabledBit;
    tStatus status;
    fpgaMap_.setAndWrite(Fpga::kPhaseDac, mirrored, false, status);
    tStatus::throwOnError(status);
}

void PhaseDACPrimitive::writeDacBCode(uint16_t code, uint32_t settlingTicks) {
    cpld_.selectSpiDevice(kSpiPhaseDac);
    writeCommandWord(code, kDacB, kWriteAndUpdate, false, false);
    settling_.startSettlingTimer(settlingTicks);
    cpld_.selectSpiDevice(kSpiNone);
}

void PhaseDACPrimitive::readFpgaPhaseDacState(int16_t& code, bool& enabled) {
    tStatus first;
    fpgaMap_.read(Fpga::kPhaseDac, first);
    // The cast makes a code of 0x8000 or above negative. code is assigned before the status check,
    // so it changes even when this read throws, while enabled is then left as it was.
    code = static_cast<int16_t>(fpgaMap_.get(Fpga::kPhaseDac_Code));
    tStatus::throwOnError(first);
    tStatus second;
    fpgaMap_.read(Fpga::kPhaseDac, second);
    enabled = fpgaMap_.get(Fpga::kPhaseDac_Enabled) != 0;
    tStatus::throwOnError(second);
}

double PhaseDACPrimitive::readFpgaPhaseValue() {
    tStatus status;
    fpgaMap_.read(Fpga::kPhaseValue, status);
    // The register holds the raw IEEE 754 bits, not a converted number: 0x3FF0000000000000 reads
    // as 1.0.
    const double value = std::bit_cast<double>(fpgaMap_.get(Fpga::kPhaseValue));
    tStatus::throwOnError(status);
    return value;
}

void PhaseDACPrimitive::writeFpgaPhaseValue(double value) {
    tStatus status;
    // The comparison with the shadow is on bits, so 0.0 and -0.0 count as different values.
    fpgaMap_.setAndWrite(Fpga::kPhaseValue, std::bit_cast<uint64_t>(value), false, status);
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
