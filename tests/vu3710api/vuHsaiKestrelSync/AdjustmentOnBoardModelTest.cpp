// The timebase adjustment through the high-level commit this build installs,
// on the board model: the phase DAC's code, the clock chip's dynamic-delay
// steps and the stored phase move as the hardware would.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vufpgamodel/BoardTiming.h"
#include "vufpgamodel/WorldTime.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/ModelKinds.h"

namespace adjustment_on_board_model_test {

namespace {

using vuHsaiKestrelSync::KestrelAdjustmentPrimitive;
using vumrecacq_test::raisedBy;

// The parts this build installs, taken before any test overrides them.
const vu3710API::UmbraHardwareParts kBuiltParts = vu3710API::installedUmbraHardwareParts();

// Phase DAC code 2048 + 2e12 x phase: 3048 at +0.5 ns, 1048 at -0.5 ns.
std::shared_ptr<vuUmbraCalData::UmbraCalData> steepPhaseCalibration() {
    auto self = vutest::cal::canonicalSelfRecord();
    self.phaseCalibration = {2048.0, 2e12};
    return std::make_shared<vuUmbraCalData::UmbraCalData>(vutest::cal::canonicalFactoryBlob(),
                                                          vutest::cal::canonicalExternalBlob(),
                                                          vutest::cal::selfBlob(self));
}

class AdjustmentOnBoardModelTest : public vutest::FpgaBusTest {
  protected:
    void SetUp() override {
        subsystems = std::make_unique<vuifw::SubsystemMap>(bus, status);
        board = subsystems->getContext(0, status)->findSubsystem(2000, 0, status);
        ASSERT_NE(board, nullptr);
        commit = kBuiltParts.makeCommit(bus, *board, "vu3710:1/17/0/0", 100);
        verify = kBuiltParts.makeVerify(capabilities, calibration);
        primitive =
            std::make_unique<KestrelAdjustmentPrimitive>(*commit, *calibration, *capabilities);
    }
    // Commits the onboard sample clock with reference code (0 none, 2 PXI).
    void commitClock(int32_t reference) {
        commit->commitClockSettings(
            verify->computeDefaultClockSettings(false, reference, false, 10e6, 0.0));
    }
    double fine(bool absolute, double value) {
        double a = 0.0, b = 0.0;
        bool flag = true;
        primitive->applyFineAdjustment(absolute, &a, &b, &flag, value);
        return a;
    }
    void coarse(int32_t steps) {
        int32_t a = 0, b = 0;
        bool flag = true;
        primitive->applyCoarseAdjustment(steps, false, &a, &b, &flag);
    }
    vufpgamodel::PhaseDacModel& phaseDac() { return board_().frontEndChips().phaseDac(); }
    vufpgamodel::Board& board_() { return vufpgamodel::Board::instance(); }

    std::unique_ptr<vuifw::SubsystemMap> subsystems;
    vuifw::Context* board = nullptr;
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
    std::shared_ptr<vuUmbraCalData::UmbraCalData> calibration = steepPhaseCalibration();
    std::unique_ptr<vu3710API::HighLevelCommit> commit;
    std::unique_ptr<vu3710API::HighLevelVerify> verify;
    std::unique_ptr<KestrelAdjustmentPrimitive> primitive;
};

TEST_F(AdjustmentOnBoardModelTest, FineAdjustmentsMoveThePhaseDacAndTheStoredPhase) {
    commitClock(2);
    EXPECT_EQ(fine(true, 0.5e-9), 0.5e-9);
    EXPECT_EQ(phaseDac().code(0), 3048u);
    EXPECT_EQ(commit->readFpgaPhaseValue(), 0.5e-9);
    EXPECT_EQ(fine(true, -0.5e-9), -0.5e-9);
    EXPECT_EQ(phaseDac().code(0), 1048u);
    EXPECT_NEAR(fine(false, 0.7e-9), 0.7e-9, 1e-18);
    EXPECT_NEAR(commit->readFpgaPhaseValue(), 0.2e-9, 1e-18);
    EXPECT_EQ(phaseDac().code(0), 2448u);
}

TEST_F(AdjustmentOnBoardModelTest, WithoutAReferenceThePhaseDacIsNotTouched) {
    commitClock(0);
    const uint16_t before = phaseDac().code(0);
    EXPECT_EQ(raisedBy([&] { fine(true, 0.5e-9); }).code, static_cast<int32_t>(0xBFFA835B));
    EXPECT_EQ(phaseDac().code(0), before);
}

TEST_F(AdjustmentOnBoardModelTest, CoarseStepsAreTwoClockChipStepsEach) {
    commitClock(2);
    const uint64_t before = board_().clockChip().dynamicDelaySteps();
    coarse(3);
    EXPECT_EQ(board_().clockChip().dynamicDelaySteps() - before, 6u);
}

// What the driver applies is what the board's clocks do: a fine adjustment
// moves the sample clock (and the trigger clock with it) by the applied
// phase, a coarse step by 1 ns either way.
TEST_F(AdjustmentOnBoardModelTest, TheBoardsClocksMoveByWhatTheDriverApplies) {
    using vufpgamodel::nanoseconds;
    commitClock(2);
    vufpgamodel::BoardTiming& timing = board_().timing();
    timing.triggerClockStart = nanoseconds(-31.7);
    EXPECT_EQ(timing.sampleClockShift(), 0);  // the commit's code is phase 0
    const int64_t edge = timing.nextTriggerEdge(0);
    const auto shiftAfterFine = [&](bool absolute, double value) {
        const double applied = fine(absolute, value);
        return std::pair{applied, timing.sampleClockShift()};
    };
    auto [applied, shift] = shiftAfterFine(true, 0.5e-9);
    EXPECT_EQ(shift, nanoseconds(applied * 1e9));
    EXPECT_EQ(timing.nextTriggerEdge(0), edge + shift);
    // Relative, wrapped into the period: 0.5 + 0.7 ns ends at 0.2 ns, within
    // the DAC code (0.5 ps) the driver's conversion truncates to.
    std::tie(applied, shift) = shiftAfterFine(false, 0.7e-9);
    EXPECT_NEAR(static_cast<double>(shift), static_cast<double>(nanoseconds(0.2)),
                static_cast<double>(nanoseconds(0.0005)));
    fine(true, 0.0);
    EXPECT_EQ(timing.nextTriggerEdge(0), edge);

    coarse(3);
    EXPECT_EQ(timing.nextTriggerEdge(0), edge + nanoseconds(3));
    coarse(-1);
    EXPECT_EQ(timing.nextTriggerEdge(0), edge + nanoseconds(2));
    coarse(-2);
    EXPECT_EQ(timing.nextTriggerEdge(0), edge);
}

}  // namespace

}  // namespace adjustment_on_board_model_test
