// The device's own rules and builders: maximum offset, vertical ranges and
// datapath resolution by impedance and calibration, reference clock
// destinations, the analog delay, the bandwidth capabilities from the device
// capabilities, and the two commit builders with their hardware calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/status/Exception.h"
#include "vu3710API/expert/BandwidthCapabilityBuilders.h"
#include "vu3710API/expert/DeviceCoercions.h"
#include "vu3710API/expert/UmbraAdcInterleavingEngineFreezeCommitBuilder.h"
#include "vu3710API/expert/UmbraChannelCommitBuilder.h"
#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vusdo/expert/AcquisitionNodes.h"

namespace {

using builders_test::RuleBench;
using builders_test::TestNode;
using hardware_test::RecordingHardware;
using ::testing::ElementsAre;
using vusdo::ClockingTerminal;

// This lies 1e-13 above 50, about 14 steps of a double, so it is a different number and counts as
// 50 ohm only through a tolerance.
constexpr double kNearlyFifty = 50.0000000000001;

TEST(ImpedanceCode, FiftyOhmsWithinTheToleranceIsCodeOneAnythingElseTwo) {
    EXPECT_EQ(vu3710API::impedanceCode(50.0), 1);
    EXPECT_EQ(vu3710API::impedanceCode(kNearlyFifty), 1);
    EXPECT_EQ(vu3710API::impedanceCode(1000000.0), 2);
    // Outside the tolerance, which therefore lies somewhere from 1e-13 up to below 0.001 ohm. Even
    // 0 ohm gets a code here, unlike in the vertical limit rules below, which leave their outputs
    // alone for it.
    EXPECT_EQ(vu3710API::impedanceCode(50.001), 2);
    EXPECT_EQ(vu3710API::impedanceCode(0.0), 2);
}

// Calls the two vertical limit rules directly through accessors, without resolving a dependency
// graph. The outputs start at -7.0 and {-1.0}, which are not among the expected limits, so a rule
// that writes nothing is noticed.
class VerticalLimitRules : public ::testing::Test {
  protected:
    // Must stay the first member: the nodes and accessors below are references obtained from it,
    // and members are initialised in the order of declaration.
    RuleBench bench;
    TestNode<double>& range = bench.node<double>(2.5);
    TestNode<double>& impedance = bench.node<double>(50.0);
    TestNode<double>& maximumOffset = bench.node<double>(-7.0);
    TestNode<std::vector<double>>& ranges = bench.node<std::vector<double>>({-1.0});
    midt::CoercedReaderAccessor<double>& rangeIn = bench.cr(range);
    midt::CoercedReaderAccessor<double>& impedanceIn = bench.cr(impedance);
    midt::CoercedWriterAccessor<double>& offsetOut = bench.cw(maximumOffset);
    midt::CoercedWriterAccessor<std::vector<double>>& rangesOut = bench.cw(ranges);

    void run(double ohms, double volts) {
        impedance.put(ohms);
        range.put(volts);
        vu3710API::computeMaximumOffset(rangeIn, impedanceIn, offsetOut);
        vu3710API::computeAllowedVerticalRanges(impedanceIn, rangesOut);
    }
};

TEST_F(VerticalLimitRules, FollowTheImpedance) {
    const std::vector<double> megaohmRanges{0.25, 0.5, 1.0, 2.5, 5.0, 10.0, 25.0, 50.0, 100.0};
    const std::vector<double> fiftyOhmRanges{0.25, 0.5, 1.0, 2.5, 5.0};
    struct Case {
        double ohms;
        double volts;
        double maximumOffset;
        std::vector<double> ranges;
    };
    // At 50 ohm no offset is allowed. At 1 megaohm the expected offsets for 2.5 V and 100 V fit
    // 250 minus half the range: 250 - 1.25 = 248.75 and 250 - 50 = 200. The small ranges 0.25 V
    // and 1.0 V both give 5.0 instead.
    for (const Case& c : std::vector<Case>{{50.0, 2.5, 0.0, fiftyOhmRanges},
                                           {kNearlyFifty, 2.5, 0.0, fiftyOhmRanges},
                                           {1000000.0, 2.5, 248.75, megaohmRanges},
                                           {1000000.0, 1.0, 5.0, megaohmRanges},
                                           {1000000.0, 100.0, 200.0, megaohmRanges},
                                           {1000000.0, 0.25, 5.0, megaohmRanges}}) {
        run(c.ohms, c.volts);
        EXPECT_EQ(maximumOffset.value(), c.maximumOffset) << c.ohms << " " << c.volts;
        EXPECT_EQ(ranges.value(), c.ranges) << c.ohms << " " << c.volts;
    }
}

TEST_F(VerticalLimitRules, AnyOtherImpedanceLeavesTheNodesAlone) {
    for (double ohms : {75.0, 0.0, -50.0, 1000001.0}) {
        // Put back before every run, so that a write for one impedance cannot be mistaken for the
        // result of another. 1000001.0 shows that being one ohm off is already no match.
        maximumOffset.put(-7.0);
        ranges.put({-1.0});
        run(ohms, 2.5);
        EXPECT_EQ(maximumOffset.value(), -7.0) << ohms;
        EXPECT_THAT(ranges.value(), ElementsAre(-1.0)) << ohms;
    }
}

TEST(DeviceRules, DatapathResolutionDestinationsAndAnalogDelay) {
    RuleBench bench;
    auto& calibration = bench.node<bool>(false);
    // The outputs start at values the rules do not give (0 bits, no destinations, a delay of
    // -1.0), so the checks below prove that something was written.
    auto& resolution = bench.node<unsigned int>(0u);
    auto& source = bench.node<ClockingTerminal>(ClockingTerminal::PxiClk);
    auto& destinations = bench.node<std::vector<ClockingTerminal>>();
    auto& delay = bench.node<double>(-1.0);
    auto& calibrationIn = bench.cr(calibration);
    auto& resolutionOut = bench.cw(resolution);
    auto& sourceIn = bench.cr(source);
    auto& destinationsOut = bench.cw(destinations);
    auto& delayOut = bench.cw(delay);

    vu3710API::computeDatapathResolution(calibrationIn, resolutionOut);
    EXPECT_EQ(resolution.value(), 14u);
    calibration.put(true);
    vu3710API::computeDatapathResolution(calibrationIn, resolutionOut);
    EXPECT_EQ(resolution.value(), 18u);

    vu3710API::computeAllowedReferenceClockDestinations(sourceIn, destinationsOut);
    EXPECT_THAT(destinations.value(),
                ElementsAre(ClockingTerminal::NoSource, ClockingTerminal::ClkOut,
                            ClockingTerminal::Aux0ClkOut));
    for (ClockingTerminal other :
         {ClockingTerminal::NoSource, ClockingTerminal::ClkIn, ClockingTerminal::Aux0ClkIn}) {
        source.put(other);
        // On the first pass the node still holds the three destinations of PxiClk, so the single
        // NoSource shows that the rule replaces the list and does not add to it.
        vu3710API::computeAllowedReferenceClockDestinations(sourceIn, destinationsOut);
        EXPECT_THAT(destinations.value(), ElementsAre(ClockingTerminal::NoSource));
    }

    vu3710API::computeAnalogDelayForBandwidth(delayOut);
    EXPECT_EQ(delay.value(), 0.0);
}

TEST(BandwidthCapabilityBuilders, GiveTheFiltersAndTheFullBandwidthOfTheImpedance) {
    const auto capabilities = hsaiKestrel::makeKestrelDevCaps(0x7820);
    midt::Dependency root("Verify Root Node");
    TestNode<double> impedance("impedance setting", 50.0);
    TestNode<std::vector<double>> allowed("Allowed Bandwidths");
    TestNode<double> fallback("Default Bandwidth");
    // Passing root to the constructors is what ties both builders to it: root.resolve() below runs
    // them with no further call.
    vu3710API::AllowedBandwidthsBuilder allowedBuilder(root, *capabilities, impedance, allowed);
    vu3710API::DefaultBandwidthBuilder defaultBuilder(root, *capabilities, impedance, fallback);
    EXPECT_EQ(allowedBuilder.getName(), "AllowedBandwidthsBuilder");
    EXPECT_EQ(defaultBuilder.getName(), "DefaultBandwidthBuilder");

    root.resolve();
    // The three filter bandwidths are the same for both impedances. The last entry is the full
    // bandwidth, 400 MHz at 50 ohm and 300 MHz at 1 megaohm, and it is also the default.
    EXPECT_THAT(allowed.value(), ElementsAre(20e6, 30e6, 150e6, 400e6));
    EXPECT_EQ(fallback.value(), 400e6);

    impedance.put(1000000.0);
    // Marks the impedance's dependency as out of date, so that the next root.resolve() runs the
    // builders that read it again.
    impedance.recruitCoercedDependency().getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(allowed.value(), ElementsAre(20e6, 30e6, 150e6, 300e6));
    EXPECT_EQ(fallback.value(), 300e6);
}

// One channel's coerced front-end settings: 50 ohm, 2.5 V range, -0.5 V
// offset, 150 MHz, AC coupling, digital correction on, range adjust 1.
void fillFrontEnd(vusdo::ChannelAcquisitionNodes& settings) {
    // No coercion builder is attached in the test that uses this helper, so the coerced values are
    // written here directly.
    settings.impedance.recruitCoercedWriter().setCoerced(50.0);
    settings.verticalRange.recruitCoercedWriter().setCoerced(2.5);
    settings.verticalOffset.recruitCoercedWriter().setCoerced(-0.5);
    settings.bandwidth.recruitCoercedWriter().setCoerced(150e6);
    settings.coupling.recruitCoercedWriter().setCoerced(vusdo::VerticalCoupling::AC);
    settings.digitalCorrectionEnabled.recruitCoercedWriter().setCoerced(true);
    settings.digitalRangeAdjust.recruitCoercedWriter().setCoerced(1.0);
}

TEST(UmbraChannelCommitBuilder, CommitsTheChannelsSettingsInOneCall) {
    RecordingHardware hardware;
    midt::Dependency root("Commit Root Node");
    vusdo::ChannelAcquisitionNodes settings;
    fillFrontEnd(settings);
    TestNode<bool> skipSettling("skip settling", true);
    TestNode<bool> frozen("isAdcInterleavingEngineFrozen", false);
    vu3710API::UmbraChannelCommitBuilder builder(root, 1, hardware, settings, skipSettling, frozen);
    root.resolve();
    // The arguments start with channel 1. The 0 is the AC coupling, the two true values are
    // digital correction and skipped settling, then come impedance, range, offset and bandwidth
    // (150 MHz as 1.5e8), and the range adjust of 1 ends the call.
    EXPECT_THAT(hardware.calls(),
                ElementsAre("setBandwidthLimit(1,0,true,true,50,2.5,-0.5,1.5e8,1)"));

    // The engine state is only a prerequisite: its change commits the channel again.
    hardware.clear();
    // The frozen state is no argument of the call, so the repeated commit gives the same text as
    // before. Without clear() the list would hold both calls.
    frozen.put(true);
    frozen.recruitCoercedDependency().getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(hardware.calls(),
                ElementsAre("setBandwidthLimit(1,0,true,true,50,2.5,-0.5,1.5e8,1)"));
}

TEST(UmbraAdcInterleavingEngineFreezeCommitBuilder, WritesTheStateOnlyAfterTheHardwareTookIt) {
    RecordingHardware hardware;
    midt::Dependency root("Commit Root Node");
    TestNode<bool> freeze("freeze", true);
    TestNode<bool> frozen("isAdcInterleavingEngineFrozen", false);
    vu3710API::UmbraAdcInterleavingEngineFreezeCommitBuilder builder(root, hardware, freeze,
                                                                     frozen);
    hardware.failOnce("setAdcInterleavingEngineFrozen");
    // The hardware's error passes through resolve(), and the builder has not touched the state
    // node. Builders that depend on it, such as the channel commit above, thus never see a freeze
    // that did not happen.
    EXPECT_THROW(root.resolve(), vuerr::Exception);
    EXPECT_FALSE(frozen.value());

    // Nothing is marked again before this call: a builder that failed is still due and runs at the
    // next resolve().
    root.resolve();
    // The recorder notes the failed call too, hence two equal entries for one successful freeze.
    EXPECT_THAT(hardware.calls(), ElementsAre("setAdcInterleavingEngineFrozen(true)",
                                              "setAdcInterleavingEngineFrozen(true)"));
    EXPECT_TRUE(frozen.value());
}

}  // namespace
