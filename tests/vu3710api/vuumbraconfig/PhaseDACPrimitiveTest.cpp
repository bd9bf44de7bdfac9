// The phase DAC on the board model's AD5623 behind the CPLD: the command
// words each operation sends, the order of select, timer and mirror, and
// the board FPGA registers that keep the code and phase value.
#include "vuumbraconfig/PhaseDACPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ChipRig.h"

namespace phase_dac_primitive_test {

namespace {

using Trace = std::vector<std::string>;
using vumrecacq_test::raisedBy;

// Follows phase DAC operations from the command word through the CPLD select and the settling
// timer to the board FPGA registers that mirror the code and the phase value. Traces check the
// order of these steps, and the chip model checks what the words did. Unchanged codes and phase
// values are not sent again, so several tests depend on what the register maps still count as
// unsent after a failure or on a new map. Single faults injected at the chip or the mirror show
// how far an operation got.
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

class PhaseDACPrimitiveTest : public vutest::ChipTest {
  protected:
    // The DAC stays null when the rig is not ready, which each test asserts first. Clearing the
    // records hides the accesses of the setup.
    PhaseDACPrimitiveTest() {
        if (ready()) {
            dac = std::make_unique<vuumbraconfig::PhaseDACPrimitive>(
                bus, *spaces.configuration, *cpld, *settling, *fpgaMap);
        }
        engine().clearRecords();
    }
    vufpgamodel::PhaseDacModel& model() { return chips().phaseDac(); }

    std::unique_ptr<vuumbraconfig::PhaseDACPrimitive> dac;
};

TEST_F(PhaseDACPrimitiveTest, InitializeResetsPowersUpAndTurnsTheReferenceOn) {
    ASSERT_NE(dac, nullptr);
    dac->initialize();
    // The reset comes first because it would undo the other two words. In the power-up word
    // 0x200003 the two low bits stand for the two channels.
    const Trace once{"select 2", "508:0=0x280000", "508:0=0x200003", "508:0=0x380001",
                     "select 10"};
    EXPECT_EQ(writeTrace(), once);
    EXPECT_TRUE(model().powered(0));
    EXPECT_TRUE(model().powered(1));
    EXPECT_TRUE(model().internalReference());
    EXPECT_EQ(model().resets(), 1u);
    EXPECT_EQ(model().unknownCommands(), 0u);

    engine().clearRecords();
    dac->initialize();
    // The same three words go out again in full: skipping them as unchanged would leave the chip
    // in its reset state.
    EXPECT_EQ(writeTrace(), once);
    EXPECT_EQ(model().resets(), 2u);
}

TEST_F(PhaseDACPrimitiveTest, DacCodesSendTheirLowTwelveBits) {
    ASSERT_NE(dac, nullptr);
    dac->writeDacACode(0x1234, 10000, false);
    dac->writeDacBCode(0x800, 750000);
    // The code sits at bit 4: 0x1234 is cut to 0x234, shifted to 0x2340 and joined with 0x180000
    // to give 0x182340. Channel B adds 0x10000, so 0x800 gives 0x198000.
    EXPECT_EQ(model().words(), (std::vector<uint32_t>{0x182340, 0x198000}));
    EXPECT_EQ(model().code(0), 0x234);
    EXPECT_EQ(model().code(1), 0x800);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{10000, 750000}));
}

TEST_F(PhaseDACPrimitiveTest, DacADeselectsBeforeItsTimerAndDacBAfter) {
    ASSERT_NE(dac, nullptr);
    dac->writeDacACode(0x0ABC, 10000, true);
    dac->writeDacBCode(0x0ABC, 10000);
    // Channel A releases the chip, starts its timer and then mirrors the code in register 3 of
    // space 511, with bit 16 set above it. Channel B keeps the chip selected until its timer is
    // done and has no mirror.
    EXPECT_EQ(writeTrace(), (Trace{"select 2", "508:0=0x18ABC0", "select 10", "512:6=0x2710",
                                   "511:3=0x10ABC", "select 2", "508:0=0x19ABC0",
                                   "512:6=0x2710", "select 10"}));
}

TEST_F(PhaseDACPrimitiveTest, TheSameCodeTwiceSendsOneWordButSettlesTwice) {
    ASSERT_NE(dac, nullptr);
    dac->writeDacACode(0x0123, 750000, true);
    dac->writeDacACode(0x0123, 750000, true);
    // The second call drops both the chip word and the mirror write, as neither changed, but still
    // selects, deselects and waits the full 750000 (0xB71B0).
    EXPECT_EQ(writeTrace(), (Trace{"select 2", "508:0=0x181230", "select 10", "512:6=0xB71B0",
                                   "511:3=0x10123", "select 2", "select 10", "512:6=0xB71B0"}));
}

TEST_F(PhaseDACPrimitiveTest, TheFpgaKeepsTheCodeForTheNextPrimitive) {
    ASSERT_NE(dac, nullptr);
    // Written behind the primitive's back, so the values below can only come from a real read of
    // the board.
    fpgaAccess->write(3, 0x00010ABC, status);
    int16_t code = 0;
    bool enabled = false;
    dac->readFpgaPhaseDacState(code, enabled);
    EXPECT_EQ(code, 0x0ABC);
    EXPECT_TRUE(enabled);
    // One call that returns both the code and the flag costs two reads of the register.
    EXPECT_EQ(readsOf(511, 0, 3), 2u);

    // A new primitive over a new board FPGA map on the same board reads what
    // the first one mirrored.
    dac->writeDacACode(0x0777, 10000, true);
    dac->writeFpgaPhaseValue(-2.5);
    // The new map has never seen the values written above, so a correct answer has to come from
    // the FPGA.
    umbraRegMaps::tKestrelWSFpgaRegMap freshMap(fpgaAccess.get(), 0, 0, 0xFFFFFFFFu);
    vuumbraconfig::PhaseDACPrimitive fresh(bus, *spaces.configuration, *cpld, *settling,
                                           freshMap);
    fresh.readFpgaPhaseDacState(code, enabled);
    EXPECT_EQ(code, 0x0777);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(fresh.readFpgaPhaseValue(), -2.5);
    EXPECT_EQ(status.code, 0);
}

TEST_F(PhaseDACPrimitiveTest, APhaseValueIsComparedBitForBit) {
    ASSERT_NE(dac, nullptr);
    dac->writeFpgaPhaseValue(0.0);  // the register starts dirty
    dac->writeFpgaPhaseValue(0.0);
    // Equal to 0.0 as a number but different in the sign bit, so it must be written.
    dac->writeFpgaPhaseValue(-0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    dac->writeFpgaPhaseValue(nan);
    // A NaN is unequal even to itself; comparing numbers instead of bits would write it a second
    // time.
    dac->writeFpgaPhaseValue(nan);
    const auto written = writesTo(511, 0, 8);
    // The three writes are the first 0.0, the -0.0 and the first NaN.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1].second, 0x8000000000000000u);
    EXPECT_TRUE(std::isnan(dac->readFpgaPhaseValue()));
}

TEST_F(PhaseDACPrimitiveTest, AFailedChipWriteLeavesTheDacSelectedAndStartsNoTimer) {
    ASSERT_NE(dac, nullptr);
    failRegister(508, 0, 0, false);
    EXPECT_EQ(raisedBy([&] { dac->writeDacACode(0x100, 10000, true); }).code,
              kBusInstructionError);
    // Select 2 is the DAC's own; the deselect to 10 was not reached.
    EXPECT_EQ(selected(), 2u);
    EXPECT_TRUE(timers().empty());
    EXPECT_TRUE(writesTo(511, 0, 8).empty());
    // The word is still unsent: the retry sends it.
    dac->writeDacACode(0x100, 10000, true);
    // Only the retried word arrived: 0x100 shifted to 0x1000, joined with 0x180000.
    EXPECT_EQ(model().words(), (std::vector<uint32_t>{0x181000}));
}

TEST_F(PhaseDACPrimitiveTest, AFailedMirrorComesAfterTheDacSettles) {
    ASSERT_NE(dac, nullptr);
    // The mirror is the last step, so the chip has its code and the timer has run by the time this
    // fault strikes.
    failRegister(511, 0, 3, false);
    EXPECT_EQ(raisedBy([&] { dac->writeDacACode(0x42, 10000, true); }).code,
              kBusInstructionError);
    EXPECT_EQ(model().code(0), 0x42);
    EXPECT_EQ(selected(), 10u);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{10000}));
    // The register stays dirty, so the mirror still counts as unsent.
    EXPECT_TRUE(fpgaMap->record(3).dirty);
}

TEST_F(PhaseDACPrimitiveTest, AFailedFpgaReadGivesTheShadowAndThrows) {
    ASSERT_NE(dac, nullptr);
    // Leaves 0x0321 in the map, the value the failed read must fall back on.
    dac->writeDacACode(0x0321, 10000, true);
    failRegister(511, 0, 3, false);
    int16_t code = 0;
    bool enabled = false;
    EXPECT_EQ(raisedBy([&] { dac->readFpgaPhaseDacState(code, enabled); }).code,
              kBusInstructionError);
    // The output is filled even though the call throws.
    EXPECT_EQ(code, 0x0321);
}

TEST_F(PhaseDACPrimitiveTest, TheCommandWordMapKeepsTwentyFourBitsAndIsWriteOnly) {
    ASSERT_NE(dac, nullptr);
    auto& map = dac->map();
    uint32_t count = 5;
    int32_t kinds[5] = {};
    uint64_t masks[5] = {};
    map.describe(0x80000000u, count, kinds, masks, status);
    ASSERT_EQ(count, 5u);
    // Kind 0 marks the single bits, kind 2 the twelve-bit code at bit 4, and kind 1 the two
    // three-bit fields above it. The word 0x198000 thus splits into 3, 1 and 0x800 from the top.
    EXPECT_EQ((std::vector<int32_t>(kinds, kinds + 5)), (std::vector<int32_t>{0, 0, 2, 1, 1}));
    EXPECT_EQ((std::vector<uint64_t>(masks, masks + 5)),
              (std::vector<uint64_t>{0x1, 0x2, 0xFFF0, 0x70000, 0x380000}));
    // The map is used directly here, so the chip select that the primitive's own operations make
    // has to be done by hand.
    cpld->selectSpiDevice(vuumbraconfig::kSpiPhaseDac);
    map.setAndWrite(0x80000000u, 0xAB3C0000u, false, status);
    EXPECT_EQ(status.code, 0);
    // All 32 bits reach the bus, while the map keeps the low 24, which turns 0xAB3C0000 into
    // 0x3C0000 below.
    EXPECT_EQ(writesTo(508).back().second, 0xAB3C0000u);
    uint64_t value = 0;
    map.get(0x80000000u, value, status);
    EXPECT_EQ(value, 0x3C0000u);
    map.read(0x80000000u, value, status);
    EXPECT_EQ(status.code, -52005);
    // The refused read left its code in the shared status, which would spoil the next check.
    status = {};
    map.refreshAll(status);
    EXPECT_EQ(status.code, 0);
    // Refreshing the whole map succeeds without touching the bus, since its one register cannot be
    // read.
    EXPECT_EQ(readsOf(508, 0, 0), 0u);
}

}  // namespace

}  // namespace phase_dac_primitive_test
