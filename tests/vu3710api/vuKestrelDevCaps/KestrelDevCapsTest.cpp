// The device capabilities: the factory over the product codes, the tables of
// both model kinds, every verify operation with its message, and the table
// lookups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "vu3710api/vuKestrelDevCaps/CapabilityTesting.h"
#include "vuKestrelDevCaps/HsaiVerifier.h"

namespace {

using namespace devcaps_test;
using ::testing::ElementsAre;

// Checks the capability object the factory makes for a product code, for the two model kinds it
// supports. Tests get an object from the factory or from kind7() and kind8(), call getters and
// verify operations and compare the results with literal numbers. A call that should fail goes
// through captureRaised, which hands back the raised code, message entries and source fields.
// Verify failures are listed as VerifyCase rows that runVerifyCases plays against one object, so a
// new failure case needs a row and no new code.
TEST(DevCapsFactory, OnlyModelKindsSevenAndEightAreSupported) {
    std::set<uint32_t> codes;
    for (const auto& model : vuumbraconfig::kProductModels) {
        EXPECT_TRUE(codes.insert(model.productCode).second) << "duplicate " << model.productCode;
        EXPECT_EQ(vuumbraconfig::modelKindFromProductId(model.productCode), model.modelKind);
        if (model.modelKind == 7 || model.modelKind == 8) {
            // The object has to report the same kind as the table row that gave its code. The
            // continue then skips the failure checks, which hold for the unsupported kinds.
            EXPECT_EQ(hsaiKestrel::makeKestrelDevCaps(model.productCode)->getModelKind(),
                      model.modelKind);
            continue;
        }
        const auto raised =
            captureRaised([&] { hsaiKestrel::makeKestrelDevCaps(model.productCode); });
        EXPECT_EQ(raised.code, kDeviceNotSupported) << model.productCode;
        EXPECT_EQ(raised.errorConstant, "vumxl::kErrorSupportForDeviceNotInstalled");
        EXPECT_EQ(raised.file, "vuKestrelDevCaps/3710/UmbraDevCapsFactory");
        EXPECT_TRUE(raised.entries.empty());
    }
    // Kinds 1 and 3 have two codes each, every other kind one.
    std::map<int32_t, int> perKind;
    // operator[] starts a missing kind at 0, so this counts product codes per kind. The expected
    // map holds two for each of kinds 1, 2 and 3 and one for each of 4 to 8; a code added to the
    // table fails here until its count is raised.
    for (const auto& model : vuumbraconfig::kProductModels) ++perKind[model.modelKind];
    EXPECT_EQ(perKind, (std::map<int32_t, int>{
                           {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}));
    EXPECT_EQ(vuumbraconfig::kProductCodeUmbra1GSps, 0x7820u);
    // Kind 0 means that no model matched. The factory answers such a code with the same error as a
    // known code of an unsupported kind.
    for (uint32_t unknown : {0u, 0x7822u, 0xFFFFFFFFu}) {
        EXPECT_EQ(vuumbraconfig::modelKindFromProductId(unknown), 0);
        EXPECT_EQ(captureRaised([&] { hsaiKestrel::makeKestrelDevCaps(unknown); }).code,
                  kDeviceNotSupported);
    }
}

// Values that differ between kinds 7 and 8 are checked first, one by one; the loop then holds both
// objects to the same numbers. A value that stops being shared has to move out of the loop.
TEST(DevCaps, TablesOfBothModelKinds) {
    const auto caps = kind7();
    const auto lowBandwidth = kind8();
    EXPECT_EQ(caps->getFullBandwidth(1), 400e6);
    EXPECT_EQ(caps->getFullBandwidth(2), 300e6);
    EXPECT_EQ(caps->getFullBandwidth(0), 300e6);
    EXPECT_EQ(lowBandwidth->getFullBandwidth(1), 200e6);
    EXPECT_EQ(lowBandwidth->getFullBandwidth(2), 200e6);
    EXPECT_EQ(caps->getImpedanceSettlingParameter(2), 100000);
    EXPECT_EQ(lowBandwidth->getImpedanceSettlingParameter(2), 75000);
    EXPECT_EQ(lowBandwidth->getImpedanceSettlingParameter(1), 50000);
    // These are exact comparisons of doubles, so a delay computed at run time could differ in its
    // last bit and fail.
    EXPECT_EQ(caps->getIoConnectorAnalogDelay(), 1.2372e-6);
    EXPECT_EQ(lowBandwidth->getIoConnectorAnalogDelay(), 1.2387976e-6);
    for (const auto* device : {caps.get(), lowBandwidth.get()}) {
        EXPECT_EQ(device->getNumberOfChannels(), 2);
        EXPECT_EQ(device->getAdcResolutionBits(), 14);
        EXPECT_EQ(device->getOnboardSampleClockRate(), 1e9);
        EXPECT_EQ(device->getFpgaClockRate(), 125e6);
        EXPECT_EQ(device->getOverloadResetWait(), 10);
        EXPECT_EQ(device->getCommitTimeout(), 100);
        EXPECT_EQ(device->getIntegerParameter(), 50);
        EXPECT_EQ(device->getClockSettleTime(), 750000);
        EXPECT_EQ(device->getSettlingParameter0(), 100000);
        EXPECT_EQ(device->getSettlingParameter1(), 75000);
        EXPECT_EQ(device->getSettlingParameter2(), 1);
        EXPECT_EQ(device->getMaximumSampleRate(), 1e9);
        EXPECT_EQ(device->getTdcClockPeriod(), 4e-9);
        EXPECT_EQ(device->getTimebaseAdjustmentResolution(), 1e-9);
        EXPECT_THAT(device->getAllowedBandwidthTypes(), ElementsAre(3, 1));
        EXPECT_THAT(device->getAllowedCouplings(), ElementsAre(1, 2));
        EXPECT_THAT(device->getAllowedImpedances(), ElementsAre(1, 2));
        EXPECT_THAT(device->getSelectionList0(), ElementsAre(0, 1));
        // Argument 1 narrows this list to the single value 0, while 0 gives both values. In
        // getSelectionList2, 1 also gives one value and 7 gives three.
        EXPECT_THAT(device->getSelectionList1(1), ElementsAre(0));
        EXPECT_THAT(device->getSelectionList1(0), ElementsAre(0, 1));
        EXPECT_THAT(device->getSelectionList2(1), ElementsAre(0));
        EXPECT_THAT(device->getSelectionList2(7), ElementsAre(0, 1, 2));
        EXPECT_EQ(device->getSettlingStartValue(), 500000);
        EXPECT_EQ(device->getOnboardRefPhaseDacSettleTime(), 10000);
        EXPECT_EQ(device->getHardwareInitParameter(), 50000);
        EXPECT_FALSE(device->getFrontEndControlFlag());
        EXPECT_EQ(device->getOnboardSampleClockParameter(), 0);
        EXPECT_EQ(device->getTimebaseAdjustmentScale(), 2);
        EXPECT_EQ(device->getClockSettingsTailParameter(), 8);
        EXPECT_EQ(device->getExternalRefClockParameter(), 3000);
        EXPECT_EQ(device->getOnboardRefClockParameter(), 25);
        EXPECT_EQ(device->getExternalSampleClockParameter(), 1);
        EXPECT_EQ(device->getExternalRefPhaseDacCode(), 2048);
        EXPECT_EQ(device->getDefaultOnboardPhaseDacCode(), 2703);
    }
    EXPECT_THAT(caps->getAllowedVerticalRanges(1), ElementsAre(0.25, 0.5, 1.0, 2.5, 5.0));
    // 7 is not an impedance, yet the lookup raises nothing and returns the nine-range list.
    // getImpedanceSettlingParameter below does raise for 3, so a caller cannot rely on the range
    // lookup to catch a bad impedance.
    EXPECT_THAT(caps->getAllowedVerticalRanges(7),
                ElementsAre(0.25, 0.5, 1.0, 2.5, 5.0, 10.0, 25.0, 50.0, 100.0));
    EXPECT_EQ(captureRaised([&] { caps->getImpedanceSettlingParameter(3); }).code, kInvalidValue);
}

// The first argument of getBandwidth is the bandwidth type and the second the impedance. Type 0 at
// 50 ohm gives 400e6 and type 1 at 1 Mohm 300e6, the same as getFullBandwidth; type 3 at 1 Mohm
// gives 150e6 and type 2 is refused.
TEST(DevCaps, BandwidthLookups) {
    const auto caps = kind7();
    EXPECT_EQ(caps->getBandwidth(3, 2), 150e6);
    EXPECT_EQ(caps->getBandwidth(0, 1), 400e6);
    EXPECT_EQ(caps->getBandwidth(1, 2), 300e6);
    EXPECT_EQ(captureRaised([&] { caps->getBandwidth(2, 1); }).code, kInvalidBandwidth);
    // The same bad impedance 3 raises kInvalidValue here but kInvalidImpedance from
    // getFullBandwidth, so the code depends on which lookup was called.
    EXPECT_EQ(captureRaised([&] { caps->getBandwidth(1, 3); }).code, kInvalidValue);
    EXPECT_EQ(captureRaised([&] { caps->getFullBandwidth(3); }).code, kInvalidImpedance);
}

// One row per call: the expected code (0 for success) and message pieces.
struct VerifyCase {
    const char* name;
    std::function<void(const hsaiKestrel::KestrelDevCaps&)> call;
    int32_t code;
    // Expected message entries in order. Fixed words are wrapped in text(), while inserted limits
    // stand as bare number strings.
    std::vector<std::string> pieces;
};

// Keeps going after a mismatch, because it uses EXPECT and not ASSERT. A row with a nonzero code
// must raise; its code, its entries and the fixed source fields are then compared.
void runVerifyCases(const hsaiKestrel::KestrelDevCaps& caps, const std::vector<VerifyCase>& cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.code == 0) {
            EXPECT_NO_THROW(row.call(caps));
            continue;
        }
        const auto raised = captureRaised([&] { row.call(caps); });
        EXPECT_EQ(raised.code, row.code);
        EXPECT_EQ(raised.entries, row.pieces);
        EXPECT_EQ(raised.component, "vu3710api");
        EXPECT_EQ(raised.translator, "mxlator_vu3710API");
        EXPECT_EQ(raised.file, "vuKestrelDevCaps/KestrelDevCaps");
    }
}

// Verify operations return the value to use, which can differ from the one passed in. The calls
// before the table are accepted ones, several of them right on a limit; the table holds the
// refused ones.
TEST(DevCaps, VerifyOperations) {
    const auto caps = kind7();
    // 0 asks for the default: coupling 0 becomes 1 and impedance 0 becomes 2. For the clock
    // sources below, 0 is a value of its own and comes back unchanged.
    EXPECT_EQ(caps->verifyCoupling(0), 1);
    EXPECT_EQ(caps->verifyCoupling(2), 2);
    EXPECT_EQ(caps->verifyImpedance(0), 2);
    EXPECT_EQ(caps->verifyImpedance(1), 1);
    EXPECT_EQ(caps->verifyExternalClockSource(0), 0);
    EXPECT_EQ(caps->verifyReferenceClockSource(0), 0);
    EXPECT_EQ(caps->verifyReferenceClockSource(3), 3);
    EXPECT_EQ(caps->verifyExportedClock(2), 2);
    EXPECT_EQ(caps->verifyOutputTerminal(2), 2);
    EXPECT_EQ(caps->verifyChannel(1), 1u);
    EXPECT_EQ(caps->verifyVerticalRange(1, 5.0), 5.0);
    EXPECT_EQ(caps->verifyVerticalRange(2, 100.0), 100.0);
    // The offset limit depends on the range. At 2.5 V and 1 Mohm, 248.75 is accepted, the same
    // number as getOffsetLimit(1, 4); at 1.0 V the table below refuses 5.5 with limits of -5 and
    // 5.
    EXPECT_EQ(caps->verifyVerticalOffset(2, 248.75, 2.5), 248.75);
    EXPECT_EQ(caps->verifyVerticalOffset(1, 0.0, 1.0), 0.0);
    // Lower and upper limit are both 10 MHz, so one rate is left; the external clock is held to 1
    // GHz in the same way.
    EXPECT_EQ(caps->verifyReferenceClockRate(10e6), 10e6);
    EXPECT_EQ(caps->verifyExternalClockRate(1e9), 1e9);
    EXPECT_EQ(caps->verifyRangeAdjust(-1.0), -1.0);
    EXPECT_EQ(caps->verifyTimeout(0), 0);
    EXPECT_EQ(caps->verifyBandwidth(1, 400e6), 400e6);

    // The std::function signature makes c a const reference, so a row can call const operations
    // and nothing else. Many rows sit just past a limit accepted above, such as 5.000001 V against
    // 5.0 V. Lists of valid names have a comma and a space after the last name too, and limits are
    // written as plain digits, 10000000 and not 1e+07.
    const std::vector<VerifyCase> cases{
        {"coupling 3",
         [](auto& c) { c.verifyCoupling(3); },
         kInvalidCoupling,
         {text("Valid Couplings: "), text("DC, AC, ")}},
        {"impedance 3",
         [](auto& c) { c.verifyImpedance(3); },
         kInvalidImpedance,
         {text("Valid Impedances: "), text("50 ohm, 1M ohm, ")}},
        {"channel 2",
         [](auto& c) { c.verifyChannel(2); },
         kInvalidChannel,
         {text("Channel number must be between "), "0", text(" and "), "1"}},
        {"range 5.000001 at 50 ohm",
         [](auto& c) { c.verifyVerticalRange(1, 5.000001); },
         kInvalidRange,
         {text("The vertical range for 50 ohm impedance must be between 0V and "), "5",
          text("V.")}},
        {"range -0.1",
         [](auto& c) { c.verifyVerticalRange(1, -0.1); },
         kInvalidRange,
         {text("The vertical range for 50 ohm impedance must be between 0V and "), "5",
          text("V.")}},
        {"range 100.5 at 1 Mohm",
         [](auto& c) { c.verifyVerticalRange(2, 100.5); },
         kInvalidRange,
         {text("The vertical range for 1M ohm impedance must be between 0V and "), "100",
          text("V.")}},
        {"range at impedance 0",
         [](auto& c) { c.verifyVerticalRange(0, 1.0); },
         kInvalidRange,
         {text("An invalid impedance was passed into this function")}},
        {"offset 0.001 at 50 ohm",
         [](auto& c) { c.verifyVerticalOffset(1, 0.001, 1.0); },
         kInvalidOffset,
         {text("The vertical offset for 50 ohm impedance must be between "), "0", text(" V and "),
          "0", text(" V.")}},
        {"offset 5.5 at 1 Mohm",
         [](auto& c) { c.verifyVerticalOffset(2, 5.5, 1.0); },
         kInvalidOffset,
         {text("The vertical offset for 1M ohm impedance must be between "), "-5", text(" V and "),
          "5", text(" V.")}},
        {"offset with a bad range",
         [](auto& c) { c.verifyVerticalOffset(1, 0.0, 6.0); },
         kInvalidRange,
         {text("The vertical range for 50 ohm impedance must be between 0V and "), "5",
          text("V.")}},
        {"reference rate 10e6 + 1",
         [](auto& c) { c.verifyReferenceClockRate(10e6 + 1); },
         kInvalidReferenceRate,
         {text("Reference clock rate must be between "), "10000000", text("Hz and "), "10000000",
          text("Hz.")}},
        {"external rate 1e9 + 1",
         [](auto& c) { c.verifyExternalClockRate(1e9 + 1); },
         kInvalidExternalRate,
         {text("External clock rate must be between "), "1000000000", text("Hz and "), "1000000000",
          text("Hz.")}},
        {"exported clock 1",
         [](auto& c) { c.verifyExportedClock(1); },
         kInvalidExportedClock,
         {text("Valid Exported Clocks: "), text("None, PLL Reference Clock, ")}},
        {"output terminal 3",
         [](auto& c) { c.verifyOutputTerminal(3); },
         kInvalidOutputTerminal,
         {text("Valid Output Terminals: "), text("Do Not Export, Clock Out, AUX 0/Clock Out, ")}},
        {"external source 2",
         [](auto& c) { c.verifyExternalClockSource(2); },
         kInvalidExternalSource,
         {text("Valid External Clock Sources: "), text("Clock In, PXIe_DStarA, ")}},
        {"reference source 4",
         [](auto& c) { c.verifyReferenceClockSource(4); },
         kInvalidReferenceSource,
         {text("Valid Reference Clocks: "), text("None, Clock In, PXI Clock, AUX 0/Clock In, ")}},
        {"range adjust 1.5",
         [](auto& c) { c.verifyRangeAdjust(1.5); },
         kInvalidRangeAdjust,
         {text("Range Adjust must be between -1 and 1")}},
        {"timeout -1",
         [](auto& c) { c.verifyTimeout(-1); },
         kInvalidValue,
         {text("Invalid timeout value for Wait Until Settled")}},
        {"bandwidth at impedance 3",
         [](auto& c) { c.verifyBandwidth(3, 1e6); },
         kInvalidValue,
         {text("invalid impedance")}},
        {"bandwidth above 1 Mohm limit",
         [](auto& c) { c.verifyBandwidth(2, 300e6 + 1); },
         kInvalidBandwidth,
         {text("Minimum bandwidth must be less than "), "300000000"}},
    };
    // Two rows show how the operations depend on each other. The offset row with range 6.0 passes
    // an acceptable offset of 0.0 and still expects kInvalidRange, because the offset check
    // verifies the range as well. The range row with impedance 0 is refused, so a 0 has to go
    // through verifyImpedance first to become 2.
    runVerifyCases(*caps, cases);
    // The temporary object lives until the end of this full expression, so the reference stays
    // valid during the run. 400e6 passed on kind 7 above; kind 8 stops at 200e6 and names that
    // limit.
    runVerifyCases(*kind8(), {{"400e6 on the low-bandwidth kind",
                               [](auto& c) { c.verifyBandwidth(1, 400e6); },
                               kInvalidBandwidth,
                               {text("Minimum bandwidth must be less than "), "200000000"}}});
}

TEST(DevCaps, ErrorContextNamesTheRaiseSite) {
    const auto raised = captureRaised([] { kind7()->verifyExportedClock(1); });
    EXPECT_EQ(raised.errorConstant, "hsaiDevCapsErrors::kErrorInvalidExportedClock");
    EXPECT_EQ(raised.file, "vuKestrelDevCaps/KestrelDevCaps");
    EXPECT_EQ(raised.component, "vu3710api");
    EXPECT_EQ(raised.translator, "mxlator_vu3710API");
    EXPECT_GT(raised.line, 0);
}

TEST(DevCaps, VerifierViewReachesTheSameChecks) {
    const auto caps = kind7();
    // Binding to the base type needs no cast, as KestrelDevCaps is an HsaiVerifier. Calls through
    // it have to give the same default and the same error codes as calls on the full type.
    const hsaiCommon::HsaiVerifier& verifier = *caps;
    EXPECT_EQ(verifier.verifyCoupling(0), 1);
    EXPECT_EQ(captureRaised([&] { verifier.verifyChannel(2); }).code, kInvalidChannel);
    EXPECT_EQ(captureRaised([&] { verifier.unsupportedOperation15(); }).code, kNotImplemented);
}

// The first argument picks an offset path and the second a range setting. Setting 9 is limited to
// 200.0 on path 1 and 25.0 on path 0, so a caller needs both to know the limit.
TEST(DevCaps, OffsetLimitsAndStages) {
    const auto caps = kind7();
    EXPECT_EQ(caps->getOffsetLimit(1, 4), 248.75);
    EXPECT_EQ(caps->getOffsetLimit(1, 9), 200.0);
    EXPECT_EQ(caps->getOffsetLimit(0, 9), 25.0);
    EXPECT_EQ(caps->getOffsetLimit(0, 1), 5.0);
    // The first element is spelled as a pair because it fixes the element type for the bare braces
    // after it. Setting 2 fails on path 1 though 4 and 9 work there; on path 0, settings 0 and 10
    // are just outside. 0x80000001 would look like the valid setting 1 if its top bit were
    // dropped.
    for (auto [path, setting] :
         {std::pair{1, 2u}, {0, 0u}, {1, 0u}, {0, 10u}, {2, 4u}, {-1, 4u}, {0, 0x80000001u}}) {
        EXPECT_EQ(captureRaised([&] { caps->getOffsetLimit(path, setting); }).code, kInvalidValue)
            << path << "," << setting;
    }
    // Stages 0, 1 and 2 end at settings 3, 6 and 9, three settings after one another, and a stage
    // 3 is refused.
    EXPECT_EQ(caps->getStageMaximumRangeSetting(0), 3);
    EXPECT_EQ(caps->getStageMaximumRangeSetting(1), 6);
    EXPECT_EQ(caps->getStageMaximumRangeSetting(2), 9);
    EXPECT_EQ(captureRaised([&] { caps->getStageMaximumRangeSetting(3); }).code, kInvalidValue);
}

TEST(DevCaps, UnsupportedOperationsAlwaysFail) {
    const auto caps = kind7();
    const std::vector<void (hsaiKestrel::KestrelDevCaps::*)() const> operations{
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation1,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation2,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation3,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation4,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation5,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation6,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation7,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation8,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation9,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation10,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation11,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation12,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation13,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation14,
        &hsaiKestrel::KestrelDevCaps::unsupportedOperation15,
    };
    for (auto operation : operations) {
        // The inner parentheses are required, since a call binds tighter than .* does.
        const auto raised = captureRaised([&] { ((*caps).*operation)(); });
        EXPECT_EQ(raised.code, kNotImplemented);
        EXPECT_EQ(raised.errorConstant, "hsaiConfigErrors::kErrorMethodNotImplemented");
        EXPECT_EQ(raised.entries, std::vector<std::string>{text("")});
    }
}

}  // namespace
