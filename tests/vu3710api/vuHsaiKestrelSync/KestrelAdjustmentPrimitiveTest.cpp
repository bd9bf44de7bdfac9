/*
 * Checks the fine and coarse sample clock adjustments against a commit that records its calls
 * instead of driving hardware. Each test prepares the recorded clock state and stored phase, runs
 * one adjustment through the primitive, then compares the call log, the stored phase and the out
 * values. Fine adjustments go through the phase DAC and the stored phase, coarse ones through
 * clock pulses. The order of the log matters, because a failure part of the way leaves the earlier
 * steps in place.
 */
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

using vuHsaiKestrelSync::KestrelAdjustmentPrimitive;
using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;
using Calls = std::vector<std::string>;

// The canonical calibration with another phase polynomial (none: no valid
// phase calibration).
std::unique_ptr<vuUmbraCalData::UmbraCalData> calibrationWithPhase(
    const std::vector<double>& coefficients, bool valid = true) {
    auto self = vutest::cal::canonicalSelfRecord();
    self.phaseCalibration = coefficients;
    // Validity is stored apart from the coefficients, so a record without phase calibration needs
    // false here as well as an empty list.
    self.phaseCalibrationValid = valid;
    return std::make_unique<vuUmbraCalData::UmbraCalData>(vutest::cal::canonicalFactoryBlob(),
                                                          vutest::cal::canonicalExternalBlob(),
                                                          vutest::cal::selfBlob(self));
}

// The primitive over the recording commit, the 1 GS/s capabilities and the
// canonical calibration (DAC code 100 + 10 x phase in seconds, so 100).
class AdjustmentPrimitiveTest : public vutest::SyncBlockTest {
  protected:
    // healthy() has to come last, since it builds the primitive over the commit made just before
    // it.
    void SetUp() override {
        build();
        vuifw::Context& board = *subsystems->getContext(0, status)->findSubsystem(2000, 0, status);
        commit = fakes.installed().makeCommit(bus, board, "", 0);
        healthy();
    }
    // A committed onboard clock with the PXI reference, the canonical
    // calibration and an empty log.
    void healthy() {
        fakes.log.clear();
        fakes.state.clockCommitted = true;
        fakes.state.clockCode = 2;
        fakes.state.clockType = 0;
        use(*calibration);
    }
    // Replaces only the primitive. The commit and its recorded state carry over, so a test can
    // change the calibration after arranging the clock.
    void use(const vuUmbraCalData::UmbraCalData& data) {
        primitive = std::make_unique<KestrelAdjustmentPrimitive>(*commit, data, *capabilities);
    }

    // The start values differ from what a successful adjustment leaves here, above all the flag,
    // which success sets to false. Finding 99 and true afterwards shows that the call never wrote
    // them.
    struct Outs {
        double a = 99.0;
        double b = 99.0;
        bool flag = true;
    };
    Outs fine(bool absolute, double value) {
        Outs outs;
        primitive->applyFineAdjustment(absolute, &outs.a, &outs.b, &outs.flag, value);
        return outs;
    }
    struct CoarseOuts {
        int32_t a = 99;
        int32_t b = 99;
        bool flag = true;
    };
    CoarseOuts coarse(int32_t steps, bool absolute = false) {
        CoarseOuts outs;
        primitive->applyCoarseAdjustment(steps, absolute, &outs.a, &outs.b, &outs.flag);
        return outs;
    }
    Calls calls() const { return fakes.log.entries; }

    // Members are destroyed in reverse order, so the primitive goes before the commit, calibration
    // and capabilities it was built from, and the commit goes before these fakes.
    vutest::umbra::RecordingParts fakes;
    std::unique_ptr<vu3710API::HighLevelCommit> commit;
    std::unique_ptr<vuUmbraCalData::UmbraCalData> calibration =
        calibrationWithPhase(vutest::cal::kPhaseCoefficients);
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
    std::unique_ptr<KestrelAdjustmentPrimitive> primitive;
};

TEST_F(AdjustmentPrimitiveTest, FineAdjustmentsWrapIntoOnePeriod) {
    struct Case {
        const char* what;
        bool absolute;
        double stored;
        double value;
        double applied;
    };
    const Case cases[] = {
        {"relative 0", false, 0.0, 0.0, 0.0},
        {"relative +0.7 ns wraps", false, 0.0, 0.7e-9, -0.3e-9},
        {"relative from a stored phase", false, 0.2e-9, 0.1e-9, 0.1e-9},
        {"absolute +0.5 ns", true, 0.1e-9, 0.5e-9, 0.5e-9},
        {"absolute -0.5 ns", true, 0.1e-9, -0.5e-9, -0.5e-9},
        {"absolute +1.2 ns wraps", true, 0.0, 1.2e-9, 0.2e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.state.phaseValue = c.stored;
        const Outs outs = fine(c.absolute, c.value);
        EXPECT_NEAR(outs.a, c.applied, 1e-18);
        EXPECT_EQ(outs.a, outs.b);
        EXPECT_FALSE(outs.flag);
        // The out value is the change for a relative adjustment but the new phase itself for an
        // absolute one, so the stored phase is added only in the relative case.
        const double phase = (c.absolute ? 0.0 : c.stored) + outs.a;
        EXPECT_EQ(fakes.state.phaseValue, phase);
    }
}

// A relative adjustment reads the stored phase once to add to it and once more before storing the
// result. When the two phases are equal the DAC and the stored phase are still written, but the
// settling wait and the link check are left out.
TEST_F(AdjustmentPrimitiveTest, NoChangeRewritesTheDacButNeitherSettlesNorChecks) {
    fine(false, 0.0);
    EXPECT_EQ(calls(), (Calls{"commit.readClockCommitState()", "commit.readFpgaPhaseValue()",
                              "commit.writePhaseDacA(100,750000,1)", "commit.readFpgaPhaseValue()",
                              "commit.writeFpgaPhaseValue(0)"}));
    // An absolute adjustment onto the stored phase is no change either.
    fakes.state.phaseValue = 0.5e-9;
    fakes.log.clear();
    fine(true, 0.5e-9);
    EXPECT_EQ(fakes.log.count("commit.settleThenReadIoc"), 0u);
}

// An absolute adjustment needs no first read of the phase. The DAC moves before the new phase is
// stored, and the link is checked only after settling. The code stays 100 because 10 x 5e-10 adds
// far less than one step.
TEST_F(AdjustmentPrimitiveTest, AChangeSettlesThenChecksTheLink) {
    fine(true, 0.5e-9);
    EXPECT_EQ(calls(),
              (Calls{"commit.readClockCommitState()", "commit.writePhaseDacA(100,750000,1)",
                     "commit.readFpgaPhaseValue()", "commit.writeFpgaPhaseValue(5e-10)",
                     "commit.settleThenReadIoc(1000)", "commit.checkJesdSync()"}));
}

// The link check is the last step, so its failure comes after the DAC and stored phase have
// changed, and neither is put back. The out values are filled in only once the check has passed.
TEST_F(AdjustmentPrimitiveTest, AFailedLinkCheckLeavesThePhaseMovedAndTheOutValuesUnwritten) {
    fakes.state.failingCall = "commit.checkJesdSync";
    fakes.state.failCode = static_cast<int32_t>(0xBFFA8305);
    Outs outs;
    EXPECT_EQ(raisedBy([&] {
                  primitive->applyFineAdjustment(true, &outs.a, &outs.b, &outs.flag, 0.3e-9);
              }).code,
              static_cast<int32_t>(0xBFFA8305));
    EXPECT_EQ(fakes.log.count("commit.writePhaseDacA"), 1u);
    EXPECT_EQ(fakes.state.phaseValue, 0.3e-9);
    EXPECT_EQ(outs.a, 99.0);
    EXPECT_EQ(outs.b, 99.0);
    EXPECT_TRUE(outs.flag);
}

// Each case breaks one condition of an otherwise valid setup. All of them must be detected before
// the first write, so the DAC, the stored phase and the out values stay as they were. The DAC code
// has twelve bits, which makes 4096 the first value refused.
TEST_F(AdjustmentPrimitiveTest, RefusalsWriteNothing) {
    const auto noPhase = calibrationWithPhase({}, false);
    const auto beyondTwelveBits = calibrationWithPhase({4096.0});
    const auto nanCode = calibrationWithPhase({std::nan("")});
    struct Case {
        const char* what;
        uint32_t code;
        std::function<void()> arrange;
        // A valid value by default, so that cases which break something else are refused for that
        // reason alone.
        double value = 0.1e-9;
    };
    const Case cases[] = {
        {"no reference clock", 0xBFFA835B, [&] { fakes.state.clockCode = 0; }},
        {"external sample clock", 0xBFFA835B, [&] { fakes.state.clockType = 1; }},
        {"clock not committed", 0xBFFA835B, [&] { fakes.state.clockCommitted = false; }},
        {"no phase calibration", 0xBFFA8310, [&] { use(*noPhase); }},
        {"code above 4095", 0xBFFA9178, [&] { use(*beyondTwelveBits); }},
        {"code not a number", 0xBFFA9178, [&] { use(*nanCode); }},
        {"value not a number", 0xBFFA9178, [] {}, std::nan("")},
        {"value infinite", 0xBFFA9178, [] {}, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        healthy();
        // Must follow healthy(), which would otherwise undo the arranged clock state or
        // calibration.
        c.arrange();
        fakes.state.phaseValue = 0.125e-9;
        Outs outs;
        const Raised raised = raisedBy(
            [&] { primitive->applyFineAdjustment(false, &outs.a, &outs.b, &outs.flag, c.value); });
        EXPECT_EQ(raised.code, static_cast<int32_t>(c.code)) << raised.json;
        // The log entries of both the DAC write and the stored phase write begin with this text.
        EXPECT_EQ(fakes.log.count("commit.write"), 0u);
        EXPECT_EQ(fakes.state.phaseValue, 0.125e-9);
        EXPECT_EQ(outs.a, 99.0);
        EXPECT_TRUE(outs.flag);
    }
}

// The pulse count is twice the steps, kept to 16 bits: 3 gives 6, -1 gives 65534, and 32768 gives
// 65536, which wraps to 0 but is still issued and checked. Zero steps make no calls at all, even
// when absolute. The out values return the steps as requested, not the wrapped count.
TEST_F(AdjustmentPrimitiveTest, CoarseStepsAreTwoPulsesEach) {
    struct Case {
        int32_t steps;
        bool absolute;
        Calls calls;
    };
    const Case cases[] = {
        {3, false, {"commit.issueClockPulses(6)", "commit.checkJesdSync()"}},
        {-1, false, {"commit.issueClockPulses(65534)", "commit.checkJesdSync()"}},
        {32768, false, {"commit.issueClockPulses(0)", "commit.checkJesdSync()"}},
        {0, false, {}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        fakes.log.clear();
        const CoarseOuts outs = coarse(c.steps, c.absolute);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(outs.a, c.steps);
        EXPECT_EQ(outs.b, c.steps);
        EXPECT_FALSE(outs.flag);
    }
}

// A nonzero absolute step is refused before any commit call, so nothing is logged and the out
// values stay unwritten. The error must also carry its source name, status name and message.
TEST_F(AdjustmentPrimitiveTest, AbsoluteCoarseStepsAreRefused) {
    CoarseOuts outs;
    const Raised raised =
        raisedBy([&] { primitive->applyCoarseAdjustment(1, true, &outs.a, &outs.b, &outs.flag); });
    EXPECT_EQ(raised.code, -52002);
    EXPECT_TRUE(raised.has("\"file\":\"vuHsaiKestrelSync/KestrelAdjustmentPrimitive\""))
        << raised.json;
    EXPECT_TRUE(raised.has("nVUAPALS100_tStatus_kFeatureUnsupported")) << raised.json;
    EXPECT_TRUE(raised.has("mxlator_vu3710API")) << raised.json;
    EXPECT_TRUE(raised.has("\"Absolute coarse sample clock timebase adjustments not supported.\""))
        << raised.json;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(outs.a, 99);
    EXPECT_TRUE(outs.flag);
}

}  // namespace
