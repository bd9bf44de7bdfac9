// The capability coercions (range and bandwidth settings, the offset-path
// test, the phase-DAC precondition), the range-setting conversions and the
// text tables; and a table of hostile values (NaN, infinities, negative and
// kHuge numbers) through every verify and coercion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "vu3710api/vuKestrelDevCaps/CapabilityTesting.h"
#include "vuKestrelDevCaps/CapabilityLookups.h"
#include "vuKestrelUtilities/UmbraUtilities.h"
#include "vuumbraconfig/ConfigurationTexts.h"

namespace {

using namespace devcaps_test;

// NaN makes every ordered comparison false, so a check written as "refuse if above the maximum"
// would let it through. The rows using it catch that form.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Finite but close to the largest double, about 1.8e308, so multiplying it by 2 already overflows
// to infinity.
constexpr double kHuge = 1e308;

// A request is rounded up to a setting that covers it. Setting 1 is 0.25 V, so 0.25 stays at 1
// while 0.26 moves to 2; 99 V and 100 V both land on setting 9, the 100 V range. Zero and negative
// requests take the smallest range instead of failing.
TEST(CapabilityCoercions, VerticalRangeSetting) {
    const auto caps = kind7();
    for (auto [range, setting] : {std::pair{0.0, 1},
                                  {-3.0, 1},
                                  {0.25, 1},
                                  {0.26, 2},
                                  {1.00000000005, 3},
                                  {2.5, 4},
                                  {99.0, 9},
                                  {100.0, 9}}) {
        EXPECT_EQ(caps->getVerticalRangeSetting(range), setting) << range;
    }
    // Past the top range there is nothing to round up to, so the call raises. The message arrives
    // in three pieces, and the limit is a bare number without quotes because it was added as a
    // number.
    const auto raised = captureRaised([&] { caps->getVerticalRangeSetting(100.5); });
    EXPECT_EQ(raised.code, kInvalidRange);
    EXPECT_EQ(raised.entries,
              (std::vector<std::string>{text("Vertical Range must be between 0V and "), "100",
                                        text(" V.")}));
}

TEST(CapabilityCoercions, BandwidthSetting) {
    const auto caps = kind7();
    // Setting 0 is 150 MHz and includes its limit; a single hertz more moves the request to
    // setting 1, full bandwidth.
    EXPECT_EQ(caps->getBandwidthSetting(1, 150e6), 0);
    EXPECT_EQ(caps->getBandwidthSetting(1, 150e6 + 1), 1);
    EXPECT_EQ(caps->getBandwidthSetting(1, 1e6), 0);
    EXPECT_EQ(caps->getBandwidthSetting(1, 400e6), 1);
    // The upper limit depends on the first argument: 300 MHz is accepted with 2 and 350 MHz is
    // refused, while 400 MHz is still accepted with 1.
    EXPECT_EQ(caps->getBandwidthSetting(2, 3e8), 1);
    auto raised = captureRaised([&] { caps->getBandwidthSetting(2, 3.5e8); });
    EXPECT_EQ(raised.code, kInvalidBandwidth);
    // The names are joined with a comma and a space after each one, the last included, and the
    // comparison is exact.
    EXPECT_EQ(raised.entries, (std::vector<std::string>{text("Valid Bandwidthds: "),
                                                        text("150 MHz, Full Bandwidth, ")}));
    // A first argument of 5 matches no bandwidth list. The message keeps its two pieces, the
    // second one empty, and even a request as low as 1 MHz is refused.
    raised = captureRaised([&] { caps->getBandwidthSetting(5, 1e6); });
    EXPECT_EQ(raised.code, kInvalidBandwidth);
    EXPECT_EQ(raised.entries, (std::vector<std::string>{text("Valid Bandwidthds: "), text("")}));
    // The other model kind has a lower limit: 300 MHz is refused here with the same first argument
    // that lets kind7 accept 400 MHz.
    EXPECT_EQ(captureRaised([] { kind8()->getBandwidthSetting(1, 300e6); }).code,
              kInvalidBandwidth);
}

TEST(CapabilityCoercions, OffsetBeyondRangeLimit) {
    const auto caps = kind7();
    // The magnitude of the offset is compared, so both signs are covered. With setting 3, -5.0 is
    // still within the limit and 5.01 is beyond it.
    EXPECT_EQ(caps->isOffsetBeyondRangeLimit(3, -5.0), 0);
    EXPECT_EQ(caps->isOffsetBeyondRangeLimit(3, 5.01), 1);
    // The comparison has a small tolerance: an offset a billionth of a volt above 25 V counts as
    // within the limit.
    EXPECT_EQ(caps->isOffsetBeyondRangeLimit(9, 25.000000001), 0);
    EXPECT_EQ(caps->isOffsetBeyondRangeLimit(6, -10.5), 1);
    // Settings start at 1, so 0 raises instead of returning 0 or 1. The message is one empty
    // piece, which differs from having no pieces.
    const auto raised = captureRaised([&] { caps->isOffsetBeyondRangeLimit(0, 1.0); });
    EXPECT_EQ(raised.code, kInvalidValue);
    EXPECT_EQ(raised.entries, std::vector<std::string>{text("")});
}

TEST(CapabilityCoercions, PhaseDacPrecondition) {
    const auto caps = kind7();
    EXPECT_NO_THROW(caps->checkPhaseDacUsable(1, 2, true));
    // Each row breaks exactly one of the three conditions that hold in the accepted call above:
    // the sample clock, the reference source, then the enable flag. A check that dropped one
    // condition would fail on its row.
    for (auto [sampleClock, referenceSource, enabled] :
         {std::tuple{0, 2, true}, {1, 1, true}, {1, 2, false}}) {
        const auto raised = captureRaised(
            [&] { caps->checkPhaseDacUsable(sampleClock, referenceSource, enabled); });
        EXPECT_EQ(raised.code, kInvalidPhaseDacClocking);
        EXPECT_EQ(raised.errorConstant, "hsaiConfigErrors::kErrorInvalidClockConfigForPhaseDac");
        EXPECT_EQ(raised.entries,
                  std::vector<std::string>{
                      text("Must be configured for onboard sample clock with external or PXI "
                           "reference clock in order to use phase DAC")});
    }
}

// At 1.0 the tolerance lies between 1e-9, which counts as equal, and 1e-7, which does not.
TEST(CapabilityCoercions, Closeness) {
    EXPECT_TRUE(hsaiKestrel::approximatelyEqual(1.0, 1.0 + 1e-9));
    EXPECT_FALSE(hsaiKestrel::approximatelyEqual(1.0, 1.0 + 1e-7));
    // The difference of two equal infinities is NaN, so a test on the difference alone would call
    // them unequal.
    EXPECT_TRUE(hsaiKestrel::approximatelyEqual(kInf, kInf));
    EXPECT_FALSE(hsaiKestrel::approximatelyEqual(kInf, -kInf));
    // The difference here is infinite, and a tolerance scaled by the larger operand would be
    // infinite too, so infinity needs handling of its own.
    EXPECT_FALSE(hsaiKestrel::approximatelyEqual(DBL_MAX, kInf));
    EXPECT_FALSE(hsaiKestrel::approximatelyEqual(kNaN, kNaN));
}

TEST(UmbraUtilities, RangeSettingConversions) {
    EXPECT_EQ(UmbraUtilities::verticalRangeSettingToVolts(1), 0.25);
    EXPECT_EQ(UmbraUtilities::verticalRangeSettingToVolts(9), 100.0);
    // The nine settings fall into three front-end stages. Setting 3 is the last of stage 0 and
    // setting 4 the first of stage 1.
    EXPECT_EQ(UmbraUtilities::verticalRangeSettingToFrontEndStage(3), 0);
    EXPECT_EQ(UmbraUtilities::verticalRangeSettingToFrontEndStage(4), 1);
    EXPECT_EQ(UmbraUtilities::verticalRangeSettingToFrontEndStage(9), 2);
    // A valid stage is returned unchanged.
    for (int32_t stage : {0, 1, 2}) EXPECT_EQ(UmbraUtilities::checkFrontEndStage(stage), stage);

    struct Case {
        const char* name;
        std::function<void()> call;
        // The source named in the raised status, which shows which layer refused the value.
        const char* file;
    };
    // The inputs sit just outside the valid intervals: 0 and 10 around settings 1 to 9, and -1 and
    // 3 around stages 0 to 2.
    const std::vector<Case> failures{
        {"volts of 0", [] { UmbraUtilities::verticalRangeSettingToVolts(0); },
         "vuKestrelUtilities/UmbraUtilities"},
        {"volts of 10", [] { UmbraUtilities::verticalRangeSettingToVolts(10); },
         "vuKestrelUtilities/UmbraUtilities"},
        {"stage of 0", [] { UmbraUtilities::verticalRangeSettingToFrontEndStage(0); },
         "vuKestrelUtilities/UmbraUtilities"},
        {"stage of 10", [] { UmbraUtilities::verticalRangeSettingToFrontEndStage(10); },
         "vuKestrelUtilities/UmbraUtilities"},
        {"stage 3", [] { UmbraUtilities::checkFrontEndStage(3); },
         "vuKestrelUtilities/Enum2BasicTypeConversion"},
        {"stage -1", [] { UmbraUtilities::checkFrontEndStage(-1); },
         "vuKestrelUtilities/Enum2BasicTypeConversion"},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.name);
        const auto raised = captureRaised(row.call);
        EXPECT_EQ(raised.code, kInvalidValue);
        EXPECT_EQ(raised.file, row.file);
        // Stage failures carry the same range-setting text, so only the file tells the two kinds
        // of failure apart.
        EXPECT_EQ(raised.entries, std::vector<std::string>{text("Invalid Vertical Range Setting")});
    }
}

TEST(ConfigurationTexts, EveryTableAndUnknownCodes) {
    EXPECT_EQ(vuumbraconfig::couplingToText(1), "DC");
    EXPECT_EQ(vuumbraconfig::couplingToText(2), "AC");
    EXPECT_EQ(vuumbraconfig::impedanceToText(1), "50 ohm");
    EXPECT_EQ(vuumbraconfig::impedanceToText(2), "1M ohm");
    EXPECT_EQ(vuumbraconfig::externalClockSourceToText(2), "AUX 0/Clock In");
    EXPECT_EQ(vuumbraconfig::referenceClockSourceToText(2), "PXI Clock");
    EXPECT_EQ(vuumbraconfig::clockTypeToText(1), "ADC Clock");
    EXPECT_EQ(vuumbraconfig::exportedClockToText(0), "Do Not Export");
    EXPECT_EQ(UmbraUtilities::bandwidthSettingToText(0), "150 MHz");
    EXPECT_EQ(UmbraUtilities::bandwidthSettingToText(1), "Full Bandwidth");
    // The braced list deduces one function pointer type, so a function added here must have the
    // same signature as the others.
    for (auto toText :
         {vuumbraconfig::couplingToText, vuumbraconfig::impedanceToText,
          vuumbraconfig::externalClockSourceToText, vuumbraconfig::referenceClockSourceToText,
          vuumbraconfig::clockTypeToText, vuumbraconfig::exportedClockToText,
          UmbraUtilities::bandwidthSettingToText}) {
        // An unknown code yields empty text and raises nothing, unlike the range conversions, so a
        // caller that needs a valid code has to test for the empty result.
        EXPECT_EQ(toText(99), "");
        EXPECT_EQ(toText(-1), "");
    }
    // Checked apart from the loop because 0 is a real code in some of the tables, such as "Do Not
    // Export" and "150 MHz".
    EXPECT_EQ(vuumbraconfig::couplingToText(0), "");
}

// Hostile values through every verify and coercion: the result when the
// value is accepted, or the code of its refusal (never a crash, never a NaN
// accepted).
struct HostileCase {
    const char* name;
    // Returning double lets integer and floating-point calls share one table. A 32-bit integer
    // converts to double exactly, so comparing for equality is still sound.
    std::function<double(const hsaiKestrel::KestrelDevCaps&)> call;
    int32_t code;  // 0: accepted
    // Compared only when code is 0; rows that expect a refusal put 0 here as a filler.
    double result;
};

// Accepted values are not the same as clamped ones. Verifying a bandwidth of -infinity passes and
// returns -infinity itself, while the coercion of the same value returns setting 0. The offset
// limit test refuses nothing here: NaN gives 1, meaning beyond the limit.
TEST(CapabilityHostileInput, EveryVerifyAndCoercion) {
    const std::vector<HostileCase> cases{
        // Vertical range checks: 0 <= range <= maximum.
        {"range NaN", [](auto& c) { return c.verifyVerticalRange(2, kNaN); }, kInvalidRange, 0},
        {"range +inf", [](auto& c) { return c.verifyVerticalRange(2, kInf); }, kInvalidRange, 0},
        {"range -inf", [](auto& c) { return c.verifyVerticalRange(1, -kInf); }, kInvalidRange, 0},
        {"range negative", [](auto& c) { return c.verifyVerticalRange(2, -1.0); }, kInvalidRange,
         0},
        {"range kHuge", [](auto& c) { return c.verifyVerticalRange(2, kHuge); }, kInvalidRange, 0},
        // Range coercion: at or below the smallest gives setting 1.
        {"range setting NaN", [](auto& c) { return c.getVerticalRangeSetting(kNaN); },
         kInvalidRange, 0},
        {"range setting +inf", [](auto& c) { return c.getVerticalRangeSetting(kInf); },
         kInvalidRange, 0},
        {"range setting -inf", [](auto& c) { return c.getVerticalRangeSetting(-kInf); }, 0, 1},
        {"range setting negative", [](auto& c) { return c.getVerticalRangeSetting(-5.0); }, 0, 1},
        {"range setting kHuge", [](auto& c) { return c.getVerticalRangeSetting(kHuge); },
         kInvalidRange, 0},
        // Offset checks at both impedances: min <= offset <= max.
        {"offset NaN 1 Mohm", [](auto& c) { return c.verifyVerticalOffset(2, kNaN, 1.0); },
         kInvalidOffset, 0},
        {"offset NaN 50 ohm", [](auto& c) { return c.verifyVerticalOffset(1, kNaN, 1.0); },
         kInvalidOffset, 0},
        {"offset +inf", [](auto& c) { return c.verifyVerticalOffset(2, kInf, 100.0); },
         kInvalidOffset, 0},
        {"offset -inf", [](auto& c) { return c.verifyVerticalOffset(2, -kInf, 100.0); },
         kInvalidOffset, 0},
        {"offset negative in range", [](auto& c) { return c.verifyVerticalOffset(2, -4.0, 1.0); },
         0, -4.0},
        {"offset kHuge", [](auto& c) { return c.verifyVerticalOffset(2, -kHuge, 1.0); },
         kInvalidOffset, 0},
        {"offset with NaN range", [](auto& c) { return c.verifyVerticalOffset(2, 0.0, kNaN); },
         kInvalidRange, 0},
        {"offset limit test NaN", [](auto& c) { return c.isOffsetBeyondRangeLimit(3, kNaN); }, 0,
         1},
        {"offset limit test -inf", [](auto& c) { return c.isOffsetBeyondRangeLimit(9, -kInf); }, 0,
         1},
        // Bandwidth check: above the limit or NaN is refused; a negative
        // request is below the limit and passes.
        {"bandwidth NaN 50 ohm", [](auto& c) { return c.verifyBandwidth(1, kNaN); },
         kInvalidBandwidth, 0},
        {"bandwidth NaN 1 Mohm", [](auto& c) { return c.verifyBandwidth(2, kNaN); },
         kInvalidBandwidth, 0},
        {"bandwidth +inf", [](auto& c) { return c.verifyBandwidth(2, kInf); }, kInvalidBandwidth,
         0},
        {"bandwidth -inf", [](auto& c) { return c.verifyBandwidth(2, -kInf); }, 0, -kInf},
        {"bandwidth negative", [](auto& c) { return c.verifyBandwidth(1, -1.0); }, 0, -1.0},
        {"bandwidth kHuge", [](auto& c) { return c.verifyBandwidth(1, kHuge); }, kInvalidBandwidth,
         0},
        // Bandwidth coercion: below the first bandwidth gives setting 0.
        {"bandwidth setting NaN", [](auto& c) { return c.getBandwidthSetting(1, kNaN); },
         kInvalidBandwidth, 0},
        {"bandwidth setting +inf", [](auto& c) { return c.getBandwidthSetting(2, kInf); },
         kInvalidBandwidth, 0},
        {"bandwidth setting -inf", [](auto& c) { return c.getBandwidthSetting(2, -kInf); }, 0, 0},
        {"bandwidth setting negative", [](auto& c) { return c.getBandwidthSetting(1, -1e6); }, 0,
         0},
        {"bandwidth setting kHuge", [](auto& c) { return c.getBandwidthSetting(1, kHuge); },
         kInvalidBandwidth, 0},
        // Clock rates: exactly the one allowed rate.
        {"reference rate NaN", [](auto& c) { return c.verifyReferenceClockRate(kNaN); },
         kInvalidReferenceRate, 0},
        {"reference rate +inf", [](auto& c) { return c.verifyReferenceClockRate(kInf); },
         kInvalidReferenceRate, 0},
        {"reference rate -inf", [](auto& c) { return c.verifyReferenceClockRate(-kInf); },
         kInvalidReferenceRate, 0},
        {"reference rate negative", [](auto& c) { return c.verifyReferenceClockRate(-10e6); },
         kInvalidReferenceRate, 0},
        {"reference rate kHuge", [](auto& c) { return c.verifyReferenceClockRate(kHuge); },
         kInvalidReferenceRate, 0},
        {"external rate NaN", [](auto& c) { return c.verifyExternalClockRate(kNaN); },
         kInvalidExternalRate, 0},
        {"external rate -inf", [](auto& c) { return c.verifyExternalClockRate(-kInf); },
         kInvalidExternalRate, 0},
        {"external rate kHuge", [](auto& c) { return c.verifyExternalClockRate(kHuge); },
         kInvalidExternalRate, 0},
        // Range adjust: -1 <= x <= 1.
        {"range adjust NaN", [](auto& c) { return c.verifyRangeAdjust(kNaN); }, kInvalidRangeAdjust,
         0},
        {"range adjust +inf", [](auto& c) { return c.verifyRangeAdjust(kInf); },
         kInvalidRangeAdjust, 0},
        {"range adjust -inf", [](auto& c) { return c.verifyRangeAdjust(-kInf); },
         kInvalidRangeAdjust, 0},
        // Channel and code checks with the extremes of their integer types.
        {"channel max", [](auto& c) { return c.verifyChannel(0xFFFFFFFFu); }, kInvalidChannel, 0},
        {"channel negative as unsigned",
         [](auto& c) { return c.verifyChannel(static_cast<uint32_t>(-1)); }, kInvalidChannel, 0},
        {"impedance max", [](auto& c) { return c.verifyImpedance(0xFFFFFFFFu); }, kInvalidImpedance,
         0},
        {"coupling max", [](auto& c) { return c.verifyCoupling(0x80000001u); }, kInvalidCoupling,
         0},
        {"reference source max", [](auto& c) { return c.verifyReferenceClockSource(0xFFFFFFFFu); },
         kInvalidReferenceSource, 0},
        {"timeout min", [](auto& c) { return c.verifyTimeout(INT32_MIN); }, kInvalidValue, 0},
        {"range at impedance min", [](auto& c) { return c.verifyVerticalRange(INT32_MIN, 1.0); },
         kInvalidRange, 0},
        {"offset limit setting max", [](auto& c) { return c.getOffsetLimit(0, 0xFFFFFFFFu); },
         kInvalidValue, 0},
    };
    // Each row runs against both model kinds, so a row may only state what holds for both. Limits
    // that differ between them belong in the separate tests above.
    for (const auto& caps : {kind7(), kind8()}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(row.name);
            if (row.code == 0) {
                // Starting from NaN means a call that throws leaves a value that fails the checks
                // below, since EXPECT_NO_THROW records the failure but lets the test go on.
                double result = kNaN;
                EXPECT_NO_THROW(result = row.call(*caps));
                EXPECT_FALSE(std::isnan(result));
                // Exact equality is intended: it also matches -infinity with itself, which a test
                // on the difference would not.
                EXPECT_EQ(result, row.result);
                // An accepted row has no raised status to inspect.
                continue;
            }
            const auto raised = captureRaised([&] { row.call(*caps); });
            EXPECT_EQ(raised.code, row.code);
            EXPECT_EQ(raised.component, "vu3710api");
        }
    }
}

}  // namespace
