/*
 * Runs the lockstep adjustments against a recording device and a session's attribute registry,
 * then compares the exact hardware calls. Each adjustment takes its amount and a status: device
 * failures and missing attributes end up in the status, and a status that has already failed
 * suppresses the device call. The timebase adjustments also read session attributes, which decide
 * whether anything is sent and how large the count is.
 */
#include "vusdo/lockStep/LockstepAdjustmentImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/lockStep/LockstepTesting.h"

namespace {

using lockstep_test::FailedStatus;
using lockstep_test::readStatus;
using vutest::OwnedStatus;

class LockstepAdjustmentImplTest : public ::testing::Test {
  protected:
    lockstep_test::SessionAttributes session;
    hardware_test::RecordingHardware hardware;
    // Holds pointers to the two members above, so it is declared after them: members are built in
    // order and destroyed in reverse.
    LockstepAdjustmentImpl adjustment{&hardware, &session.registry};
};

// The amount reaches the device as an unsigned 32-bit number, so -1 is logged as 4294967295. The
// first argument, 99, does not show up in the call.
TEST_F(LockstepAdjustmentImplTest, CoarseLockstepStepsForwardTheAmountWithOneSecond) {
    OwnedStatus status;
    adjustment.adjustLockstepCoarse(99, 5, &status);
    adjustment.adjustLockstepCoarse(99, -1, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(hardware.calls(),
              (std::vector<std::string>{"resetLockstepGenerator(5,1000)",
                                        "resetLockstepGenerator(4294967295,1000)"}));
}

TEST_F(LockstepAdjustmentImplTest, HardwareFailureGoesIntoTheStatus) {
    hardware.failOnce("resetLockstepGenerator", -52007);
    OwnedStatus status;
    adjustment.adjustLockstepCoarse(0, 1, &status);
    EXPECT_EQ(status.code, -52007);

    // Every call from here on gets a failed status, including the last one, whose status still
    // holds -52007. The log therefore stays at the single call made above.
    FailedStatus failed;
    adjustment.adjustLockstepCoarse(0, 1, &failed);
    adjustment.adjustSampleClockTimebase(&failed, 1e-9, 0.0);
    adjustment.adjustSampleClockTimebaseCoarse(&failed, 1.0);
    adjustment.reservedAdjustment(&status, 1.0, 2.0);
    EXPECT_EQ(hardware.count("resetLockstepGenerator"), 1u);
    EXPECT_EQ(hardware.calls().size(), 1u);
}

TEST_F(LockstepAdjustmentImplTest, FineAdjustmentIsSkippedWhileTheUserSetTheOffset) {
    OwnedStatus status;
    hardware.answers.timebaseAdjustmentApplied = 2.5e-9;  // applied as asked
    adjustment.adjustSampleClockTimebase(&status, 2.5e-9, 7.0);
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"adjustTimebase(false,2.5e-9)"}));

    hardware.clear();
    // A value set this way counts as the user's, and the fine adjustment then leaves the device
    // alone without reporting an error.
    session.absoluteOffset.setDesired(1e-9);
    adjustment.adjustSampleClockTimebase(&status, 2.5e-9, 7.0);
    EXPECT_TRUE(hardware.calls().empty());

    // Written internally it no longer counts as the user's.
    session.absoluteOffset.setDesiredInternal(0.0);
    hardware.answers.timebaseAdjustmentApplied = 1e-9;
    adjustment.adjustSampleClockTimebase(&status, 1e-9, 0.0);
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"adjustTimebase(false,1e-9)"}));
    EXPECT_EQ(status.code, 0);
}

// The device answers with the shift it really applied, and the difference to the requested shift
// is made up in whole steps, worth 1 ns each here. Asking for 0.3 ns and getting -0.7 ns leaves 1
// ns, so one step; -0.4 ns with 0.6 ns applied leaves -1, sent as 4294967295. In the last case
// 1.999 ns remain and give 2 steps, so the quotient is rounded, not truncated.
TEST_F(LockstepAdjustmentImplTest, AFineAdjustmentThatWrapsIsMadeUpByTriggerClockSteps) {
    const struct {
        double value;
        double applied;  // by the phase, wrapped within its period
        std::vector<std::string> calls;
    } cases[] = {
        {0.3e-9, 0.3e-9, {"adjustTimebase(false,3e-10)"}},
        {0.3e-9, -0.7e-9, {"adjustTimebase(false,3e-10)", "resetLockstepGenerator(1,1000)"}},
        {-0.4e-9, 0.6e-9,
         {"adjustTimebase(false,-4e-10)", "resetLockstepGenerator(4294967295,1000)"}},
        {2.2e-9, 0.2e-9 + 1e-12, {"adjustTimebase(false,2.2e-9)", "resetLockstepGenerator(2,1000)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        hardware.clear();
        hardware.answers.timebaseAdjustmentApplied = c.applied;
        OwnedStatus status;
        adjustment.adjustSampleClockTimebase(&status, c.value, 0.0);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(hardware.calls(), c.calls);
    }
}

TEST_F(LockstepAdjustmentImplTest, CoarseTimebaseRoundsTheQuotientHalfAwayFromZero) {
    const struct {
        double step;
        double current;
        double value;
        std::vector<std::string> calls;
    } cases[] = {
        {0.0, 2.0, 5.0, {}},  // the session's initial step: no adjustment
        {4e-9, 2.0, 2.6 * 4e-9, {"adjustCoarseTimebase(3)"}},
        {4e-9, 2.0, 2.4 * 4e-9, {}},  // equals the current count
        {4e-9, 2.0, 0.4 * 4e-9, {}},  // rounds to 0
        {4e-9, 2.0, 2.5 * 4e-9, {"adjustCoarseTimebase(3)"}},
        {4e-9, 2.0, -2.6 * 4e-9, {"adjustCoarseTimebase(4294967293)"}},  // -3
        {4e-9, 2.0, -2.5 * 4e-9, {"adjustCoarseTimebase(4294967293)"}},  // -3
        {4e-9, 2.9, 2.4 * 4e-9, {}},  // the current count is truncated to 2
        {1.0, 2.0, 2147483647.0, {"adjustCoarseTimebase(2147483647)"}},
    };
    for (const auto& c : cases) {
        // The trace shows the quotient; the fallback to 1.0 avoids dividing by the zero step of
        // the first case.
        SCOPED_TRACE(c.value / (c.step != 0.0 ? c.step : 1.0));
        session.coarseStep.setDesired(c.step);
        session.coarseCount.setDesired(c.current);
        hardware.clear();
        OwnedStatus status;
        adjustment.adjustSampleClockTimebaseCoarse(&status, c.value);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(hardware.calls(), c.calls);
    }
}

// With a step of 1.0 the value is the count itself. The range check applies to the rounded count:
// 2147483647.5 rounds to 2147483648 and -2147483648.5 to -2147483649, each one past the limit.
TEST_F(LockstepAdjustmentImplTest, CoarseTimebaseRefusesCountsOutsideInt32) {
    session.coarseStep.setDesired(1.0);
    for (double value : {2147483647.5, -2147483648.5, 1e300}) {
        SCOPED_TRACE(value);
        OwnedStatus status;
        adjustment.adjustSampleClockTimebaseCoarse(&status, value);
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
        EXPECT_EQ(readStatus(status).file, "vusdo/lockStep/LockstepAdjustmentImpl");
    }
    OwnedStatus status;
    // The lowest int32 is still accepted and appears as 2147483648, its unsigned 32-bit form.
    adjustment.adjustSampleClockTimebaseCoarse(&status, -2147483648.0);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"adjustCoarseTimebase(2147483648)"}));
}

TEST_F(LockstepAdjustmentImplTest, MissingSessionAttributesAreReported) {
    // An empty registry makes the attribute reads fail with its own not-found code, and both
    // adjustments stop before touching the device.
    atat::AttributeRegistry empty(lockstep_test::kNotFound, lockstep_test::kWrongType, -1);
    LockstepAdjustmentImpl bare(&hardware, &empty);
    OwnedStatus fine;
    bare.adjustSampleClockTimebase(&fine, 1e-9, 0.0);
    EXPECT_EQ(fine.code, lockstep_test::kNotFound);
    OwnedStatus coarse;
    bare.adjustSampleClockTimebaseCoarse(&coarse, 1.0);
    EXPECT_EQ(coarse.code, lockstep_test::kNotFound);
    EXPECT_TRUE(hardware.calls().empty());
}

}  // namespace
