// The interleaving offset correction primitive on the board model's block
// (space 514) with the settling timers: the load sequence, field cutting,
// what a failure skips, and the remembered on/off state.
#include "vuumbraconfig/InterleavingOffsetCorrectionPrimitive.h"

#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/SamplePathRig.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"

namespace interleaving_offset_correction_primitive_test {

namespace {

using Map = umbraRegMaps::tInterleavingOffsetCorrectionRegMap;
using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
using vufpgamodel::InterleavingCorrectionModel;
using vumrecacq_test::raisedBy;

// Runs the correction primitive against the modelled block and compares three views of each call:
// the writes on the bus, the primitive's register map and what the block model applied. The
// fixture builds the settling primitive first and hands its pointer to the correction primitive,
// which is why a load also shows up as bit 9 in the settling map. Records are cleared after
// construction, so a test sees just its own accesses. Injected register failures show which later
// steps still run.
constexpr uint16_t kSpace = 514;
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);
constexpr int32_t kSoftwareFault = -52003;
constexpr uint64_t kSettlingBit9 = 1u << 9;

class InterleavingOffsetCorrectionPrimitiveTest : public vutest::SamplePathTest {
  protected:
    // Without the board FPGA space both pointers stay null, so each test asserts the primitive
    // before using it. The settling primitive must exist first because its raw pointer goes into
    // the correction primitive.
    InterleavingOffsetCorrectionPrimitiveTest() {
        if (boardFpga == nullptr) return;
        settling = std::make_unique<vuumbraconfig::SettlingTimersPrimitive>(bus, *boardFpga);
        primitive = std::make_unique<vuumbraconfig::InterleavingOffsetCorrectionPrimitive>(
            bus, *boardFpga, settling.get());
        engine().clearRecords();
    }
    Writes blockWrites() {
        return spaceAccesses(kSpace, true, InterleavingCorrectionModel::kRegisters);
    }
    InterleavingCorrectionModel& block() { return *models().interleavingCorrection; }
    // Looks at the settling map's own value of the channel 0 register, not at the bus, so it tells
    // whether a load marked the bit there.
    bool settlingBit9() {
        return (settling->map().get(umbraRegMaps::tKestrelSettlingRegMap::kChannel0) &
                kSettlingBit9) != 0;
    }

    // Declared before the primitive that was given its pointer, so it is destroyed after it.
    std::unique_ptr<vuumbraconfig::SettlingTimersPrimitive> settling;
    std::unique_ptr<vuumbraconfig::InterleavingOffsetCorrectionPrimitive> primitive;
};

TEST_F(InterleavingOffsetCorrectionPrimitiveTest, EveryLoadRewritesAllButAnUnchangedSelect) {
    ASSERT_NE(primitive, nullptr);
    ASSERT_FALSE(settlingBit9());
    // The coefficients 3, 2 and 1 sit 18 bits apart at bits 0, 18 and 36 of register 4, the fine
    // pair 5 and 6 at bits 0 and 18 of register 3. The load strobe in register 5 comes last, once
    // the values it applies are in place.
    const Writes load = {{4, 0x3ull | (0x2ull << 18) | (0x1ull << 36)},
                         {3, 0x5ull | (0x6ull << 18)},
                         {2, 0xC0DE},
                         {5, 1}};
    primitive->setCorrection(1, 3, 2, 1, 5, 6, 0xC0DE);
    // Only the first call writes the channel select in register 6; the second call finds channel 1
    // already selected and starts with the coefficients.
    Writes expected{{6, 1}};
    expected.insert(expected.end(), load.begin(), load.end());
    EXPECT_EQ(blockWrites(), expected);
    EXPECT_TRUE(settlingBit9());
    engine().clearRecords();
    primitive->setCorrection(1, 3, 2, 1, 5, 6, 0xC0DE);
    EXPECT_EQ(blockWrites(), load);
    EXPECT_EQ(block().channel(1).loads, 2u);
    EXPECT_EQ(block().channel(1).applied.coefficients, load[0].second);
    EXPECT_EQ(block().channel(0).loads, 0u);
    // The map holds 0 for the load register although 1 was written twice, so the strobe does not
    // linger as a stored value.
    EXPECT_EQ(primitive->map().get(Map::kLoad), 0u);
}

TEST_F(InterleavingOffsetCorrectionPrimitiveTest, CoefficientsAreCutToTheirEighteenBits) {
    ASSERT_NE(primitive, nullptr);
    // Each value keeps its low 18 bits: 0xFFFC0001 becomes 1, 0x7FFFF becomes 0x3FFFF and 0x40000
    // becomes 0. Uncut, bit 18 would spill into the neighbouring field.
    primitive->setCorrection(0, 0xFFFFFFFFu, 0, 0xFFFC0001u, 0x7FFFFu, 0x40000u, 0);
    EXPECT_EQ(primitive->map().get(Map::kCoefficients), 0x3FFFFull | (0x1ull << 36));
    EXPECT_EQ(primitive->map().get(Map::kFineCoefficients), 0x3FFFFull);
    // A full middle field between zeros shows that neither neighbour picks up a bit.
    primitive->setCorrection(0, 0, 0x3FFFF, 0, 0, 0x3FFFF, 0);
    EXPECT_EQ(block().channel(0).applied.coefficients, 0x3FFFFull << 18);
    EXPECT_EQ(block().channel(0).applied.fineCoefficients, 0x3FFFFull << 18);
}

TEST_F(InterleavingOffsetCorrectionPrimitiveTest, AFailedCoefficientWriteSkipsTheRestButNotBit9) {
    ASSERT_NE(primitive, nullptr);
    // Register 4 is the first one after the select, so the select is the one write that still gets
    // through.
    failSpaceRegister(kSpace, 4);
    EXPECT_EQ(raisedBy([&] { primitive->setCorrection(0, 1, 2, 3, 4, 5, 6); }).code,
              kBusInstructionError);
    EXPECT_EQ(blockWrites(), (Writes{{6, 0}}));
    EXPECT_TRUE(settlingBit9());
    // The dirty mark keeps the unsent value from being taken for what the block holds.
    EXPECT_TRUE(primitive->map().record(Map::kCoefficients.reg).dirty);
    EXPECT_EQ(block().channel(0).loads, 0u);
}

TEST_F(InterleavingOffsetCorrectionPrimitiveTest, TheRememberedStateSurvivesAFailedWrite) {
    ASSERT_NE(primitive, nullptr);
    // The select fails before Control is reached, yet the requested state must already be
    // remembered.
    failSpaceRegister(kSpace, 6);
    EXPECT_EQ(raisedBy([&] { primitive->writeControl(1, true, false, true); }).code,
              kBusInstructionError);
    // Starting at 9, a value neither output can take, proves that the call fills both.
    uint8_t enable = 9, valid = 9;
    EXPECT_EQ(primitive->readControlState(1, enable, valid), 1);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(primitive->readControlState(0, enable, valid), 0);
    EXPECT_EQ(valid, 0);

    // Without remember the state stays; Control is written every time.
    engine().clearRecords();
    primitive->writeControl(1, false, true, false);
    primitive->writeControl(1, false, true, false);
    // The select that failed earlier is still unsent, so the first call writes it and the second
    // does not. Control is 2 because the third argument sets bit 1, while the second argument
    // would set bit 0.
    EXPECT_EQ(blockWrites(), (Writes{{6, 1}, {1, 2}, {1, 2}}));
    primitive->readControlState(1, enable, valid);
    // The remembered enable is still 1 from the earlier call although Control now has bit 0 clear.
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(block().channel(1).control, 2);
}

TEST_F(InterleavingOffsetCorrectionPrimitiveTest, OnlyChannelsZeroAndOneHaveAState) {
    ASSERT_NE(primitive, nullptr);
    uint8_t enable = 0, valid = 0;
    const auto raised = raisedBy([&] { primitive->readControlState(2, enable, valid); });
    EXPECT_EQ(raised.code, kSoftwareFault);
    EXPECT_TRUE(raised.has("nVUAPALS100_tStatus_kSoftwareFault"));
    // Asking to remember the state of channel 2 is refused before the bus is touched, as the empty
    // write list shows.
    EXPECT_EQ(raisedBy([&] { primitive->writeControl(2, true, false, true); }).code,
              kSoftwareFault);
    EXPECT_TRUE(blockWrites().empty());
    // Without remember the channel is not checked.
    primitive->writeControl(2, true, false, false);
    EXPECT_EQ(blockWrites(), (Writes{{6, 2}, {1, 1}}));
}

}  // namespace

}  // namespace interleaving_offset_correction_primitive_test
