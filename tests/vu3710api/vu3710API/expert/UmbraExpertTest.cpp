// The device expert over a real attribute set, the recording hardware and the
// device capabilities: what it adds to the scope expert's roots and in which
// order, the values its builders give at the first verify, its checks and
// their errors, the commit calls of its channel and freeze builders, the
// terminal-name mapper, and refusal of missing collaborators.
#include "vu3710API/expert/UmbraExpert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vu3710API/expert/TerminalNameMapping.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"

namespace {

using namespace expert_test;
using builders_test::captureRaised;
using builders_test::channelUsage;
using builders_test::enumType;
using builders_test::identifierUsage;
using builders_test::usage;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Republishes the expert's inherited constructors and the nodes and roots the tests read, so a
// test can look at them directly. It adds no behaviour, which means whatever a test sees is done
// by UmbraExpert itself.
class OpenUmbraExpert : public vu3710API::UmbraExpert {
  public:
    using UmbraExpert::acquisition;
    using UmbraExpert::allowedHighPassFrequencies;
    using UmbraExpert::capabilities;
    using UmbraExpert::commitRoot;
    using UmbraExpert::highPassFrequencies;
    using UmbraExpert::interleavingEngineFrozen;
    using UmbraExpert::UmbraExpert;
    using UmbraExpert::verifyRoot;
};

// Walks the builders in the order getBuilders() gives them, so the result can be compared position
// by position with an expected list.
std::vector<std::string> builderNames(const vusdo::RootNode& root) {
    std::vector<std::string> names;
    for (const auto& builder : root.getBuilders()) names.push_back(builder->getName());
    return names;
}

// The last count names of a root, in registration order.
std::vector<std::string> lastNames(const vusdo::RootNode& root, size_t count) {
    // The count must not exceed the number of builders in the root, because end minus count would
    // otherwise point before the first name. The tail is enough for these tests: the device's
    // builders come after those of the scope expert.
    const std::vector<std::string> names = builderNames(root);
    return {names.end() - static_cast<std::ptrdiff_t>(count), names.end()};
}

// The eleven names one channel adds to the verify root. Several names occur twice, so position
// matters, and the length of this list is the 11 in the size check for two channels.
const std::vector<std::string> kChannelVerifyNames{"BuilderAdapter3",
                                                   "BuilderAdapter2",
                                                   "ConstBuilder",
                                                   "AllowedBandwidthsBuilder",
                                                   "DefaultBandwidthBuilder",
                                                   "VectorChoiceBuilder",
                                                   "DefaultEnforcerBuilder",
                                                   "BuilderAdapter2",
                                                   "ActualRangeBuilder",
                                                   "ConstBuilder",
                                                   "DefaultEnforcerBuilder"};

// The twenty names added once per device, whatever the channel count. They follow the last
// channel's group, and their number is the 20 in both verify root size checks.
const std::vector<std::string> kDeviceWideNames{
    "ConstBuilder",    "Unary Function Builder", "Unary Function Builder", "ConstBuilder",
    "ConstBuilder",    "BuilderAdapter1",        "ConstBuilder",           "ConstBuilder",
    "ConstBuilder",    "ConstBuilder",           "ConstBuilder",           "ConstBuilder",
    "BuilderAdapter2", "ConstBuilder",           "ConstBuilder",           "ConstBuilder",
    "ConstBuilder",    "ConstBuilder",           "ConstBuilder",           "ConstBuilder"};

// Holds what the experts are built over: the attribute set, the recording hardware and the
// capabilities. An expert is a local of the test body and so is destroyed before these members.
// The helpers replace or drop the attribute set, so no expert from an earlier helper call may
// still be in use when the next one runs.
class UmbraExpertTest : public ScopeExpertTest {
  protected:
    // Builds a fresh attribute set for the channel count, then the expert over it. The caller owns
    // the expert, while the hardware and capabilities are passed as plain pointers and stay with
    // the fixture.
    std::unique_ptr<OpenUmbraExpert> makeUmbraExpert(int32_t channelCount) {
        attributes = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies,
                                                                 channelCount, defaults, &hardware);
        routes.hardware = &hardware;
        // The two limits are set before the expert exists, so a query made as early as its
        // constructor would already find them.
        hardware.answers.maxSamplesPerChannel = 1000000;
        hardware.answers.maxRecords = 1000;
        return std::make_unique<OpenUmbraExpert>(*attributes, &hardware, capabilities.get(),
                                                 nullptr, "Dev1", "PXI1Slot2", 7,
                                                 recordingRoutes(routes));
    }

    // The sizes of the scope expert's own verify and commit roots.
    std::pair<size_t, size_t> scopeRootSizes(int32_t channelCount) {
        // Measures a plain scope expert with the same channel count, so the tests can check what
        // the device adds and need no absolute sizes. Call it before makeUmbraExpert: it ends by
        // dropping the attribute set, which would pull it from under a living device expert.
        auto scope = makeExpert(channelCount);
        const std::pair<size_t, size_t> sizes{scope->verifyRoot.getBuilders().size(),
                                              scope->commitRoot.getBuilders().size()};
        // The expert goes first and the attribute set it was built over second; the other order
        // would leave the expert without its attributes during its own destruction.
        scope.reset();
        attributes.reset();
        return sizes;
    }

    // Verifies, empties the log and only then commits, so the result holds the calls of this
    // commit and none from the verify or an earlier commit. It is returned by value, so a test can
    // keep one list while later commits refill the log.
    std::vector<std::string> commitCalls(OpenUmbraExpert& expert) {
        expert.verify();
        hardware.clear();
        expert.commit();
        return hardware.calls();
    }

    // Created anew for each test along with the fixture and held here because the experts receive
    // only the raw pointer.
    const boost::shared_ptr<hsaiKestrel::KestrelDevCaps> capabilities =
        hsaiKestrel::makeKestrelDevCaps(0x7820);
};

TEST_F(UmbraExpertTest, WithNoChannelOnlyTheDeviceWideBuildersAreAdded) {
    // The scope sizes have to be taken first, since taking them discards the attribute set that
    // the device expert needs.
    const auto [scopeVerify, scopeCommit] = scopeRootSizes(0);
    auto expert = makeUmbraExpert(0);
    EXPECT_EQ(expert->highPassFrequencies.size(), 0u);
    EXPECT_EQ(expert->verifyRoot.getBuilders().size(), scopeVerify + 20);
    // With no channel, the only addition to the commit root is the freeze builder; the three
    // commit builders per channel are absent.
    EXPECT_EQ(expert->commitRoot.getBuilders().size(), scopeCommit + 1);
    EXPECT_EQ(lastNames(expert->verifyRoot, 20), kDeviceWideNames);
    EXPECT_THAT(lastNames(expert->commitRoot, 1),
                ElementsAre("UmbraAdcInterleavingEngineFreezeCommitBuilder"));

    // The scope expert's trigger-channel selection has no channel to pick
    // from, so only the device's own node is resolved here.
    expert->allowedHighPassFrequencies.getDependency().resolve();
    // The list of allowed frequencies belongs to the device, so it is filled even though there is
    // no channel to apply it to.
    EXPECT_THAT(read(expert->allowedHighPassFrequencies), ElementsAre(0.0, 90.0, 450.0));
}

TEST_F(UmbraExpertTest, TwoChannelsAddTheirBuildersInChannelOrder) {
    const auto [scopeVerify, scopeCommit] = scopeRootSizes(2);
    auto expert = makeUmbraExpert(2);
    EXPECT_EQ(expert->highPassFrequencies.size(), 2u);
    // Two channels give 2 * 11 + 20 = 42 more verify builders. The commit root grows by three
    // builders per channel and the freeze builder, 2 * 3 + 1 = 7.
    EXPECT_EQ(expert->verifyRoot.getBuilders().size(), scopeVerify + 2 * 11 + 20);
    EXPECT_EQ(expert->commitRoot.getBuilders().size(), scopeCommit + 7);

    // The expected tail is one whole channel group, the second whole group, then the device-wide
    // names. The names carry no channel number, so the comparison pins that the builders are
    // grouped by channel and not by kind.
    std::vector<std::string> verifyTail = kChannelVerifyNames;
    verifyTail.insert(verifyTail.end(), kChannelVerifyNames.begin(), kChannelVerifyNames.end());
    verifyTail.insert(verifyTail.end(), kDeviceWideNames.begin(), kDeviceWideNames.end());
    EXPECT_EQ(lastNames(expert->verifyRoot, verifyTail.size()), verifyTail);
    // The freeze builder is registered last, although its call reaches the hardware before the
    // channels' front-end calls. Registration order here is therefore not the order of commit.
    EXPECT_THAT(
        lastNames(expert->commitRoot, 7),
        ElementsAre("Unary Action Builder", "Unary Action Builder", "UmbraChannelCommitBuilder",
                    "Unary Action Builder", "Unary Action Builder", "UmbraChannelCommitBuilder",
                    "UmbraAdcInterleavingEngineFreezeCommitBuilder"));
    // Every device commit builder hangs under the clocking gate.
    ASSERT_NE(expert->commitRoot.getGate(), nullptr);
    EXPECT_EQ(expert->commitRoot.getGate()->getName(), "Clocking Commit Builder");
}

TEST_F(UmbraExpertTest, TheFirstVerifyFillsTheCapabilityNodes) {
    auto expert = makeUmbraExpert(2);
    // Only channel 1 is changed; channel 0 keeps its defaults and serves as the megaohm case. The
    // expectations for channel 1 hold for these three settings together.
    setDesired(attributes->channels[1].inputImpedance, 50.0);
    setDesired(attributes->channels[1].verticalRange, 2.5);
    setDesired(attributes->channels[1].hwCalibrationEnabled, true);
    expert->verify();

    // These results are the same for both channels, so they do not depend on the impedance chosen
    // above.
    for (size_t position = 0; position < 2; ++position) {
        auto& channel = expert->capabilities.channels[position];
        EXPECT_THAT(read(channel.allowedImpedances), ElementsAre(50.0, 1000000.0));
        EXPECT_EQ(coerced(attributes->channels[position].cableSenseVoltage), 0.0);
        EXPECT_EQ(read(expert->highPassFrequencies[position]), 0.0);
    }
    // In both cases the default bandwidth is the highest allowed one: 300e6 for this channel and
    // 400e6 for the 50 ohm channel. The largest vertical range drops from 100.0 to 5.0 and the
    // maximum offset from 200.0 to 0.0 with the settings of channel 1.
    auto& megaohm = expert->capabilities.channels[0];
    EXPECT_EQ(read(megaohm.maximumOffset), 200.0);
    EXPECT_EQ(read(megaohm.allowedVerticalRanges).back(), 100.0);
    EXPECT_THAT(read(megaohm.allowedBandwidths), ElementsAre(20e6, 30e6, 150e6, 300e6));
    EXPECT_EQ(read(megaohm.defaultBandwidth), 300e6);
    EXPECT_EQ(read(megaohm.channelDatapathResolution), 14u);
    auto& fiftyOhm = expert->capabilities.channels[1];
    EXPECT_EQ(read(fiftyOhm.maximumOffset), 0.0);
    EXPECT_EQ(read(fiftyOhm.allowedVerticalRanges).back(), 5.0);
    EXPECT_THAT(read(fiftyOhm.allowedBandwidths), ElementsAre(20e6, 30e6, 150e6, 400e6));
    EXPECT_EQ(read(fiftyOhm.defaultBandwidth), 400e6);
    EXPECT_EQ(read(fiftyOhm.channelDatapathResolution), 18u);

    vusdo::CapabilityNodes& device = expert->capabilities;
    EXPECT_EQ(read(device.tisFactor), 1u);
    EXPECT_EQ(read(device.sampleClockToFpgaClockRatio), 8);
    EXPECT_EQ(read(device.samplesPerFpgaClockCyclePerChannel), 8);
    // Compared with the acquisition node and not with a number, so the check follows whatever
    // sample clock rate the verify settled on.
    EXPECT_EQ(read(device.adcSampleRate), read(expert->acquisition.sampleClockRate));
    EXPECT_EQ(read(device.onboardSampleClockRate), 1.0e9);
    EXPECT_EQ(read(device.externalClockRateRange).minimum, 1.0e9);
    EXPECT_EQ(read(device.ioConnectorAnalogDelay), capabilities->getIoConnectorAnalogDelay());
    EXPECT_EQ(read(device.triggerInterpolatorRearmTime), 39u);
    EXPECT_EQ(read(device.minimumRefToRefHoldoffCycles), 57u);
    EXPECT_EQ(read(device.lastPretriggerSampleToReadyForRef), 5u);
    EXPECT_EQ(read(device.deadTimeBetweenRecords), 10u);
    EXPECT_EQ(read(device.defaultTriggerHysteresisFraction), 0.0025);
    using vusdo::ClockingTerminal;
    // ElementsAre checks order as well as content, so rearranging a list of allowed clock sources
    // breaks these expectations even when the same terminals remain in it.
    EXPECT_THAT(read(device.allowedReferenceClockSources),
                ElementsAre(ClockingTerminal::NoSource, ClockingTerminal::PxiClk,
                            ClockingTerminal::Aux0ClkIn, ClockingTerminal::ClkIn));
    EXPECT_THAT(read(device.allowedSampleClockSources),
                ElementsAre(ClockingTerminal::NoSource, ClockingTerminal::InternalTimebase,
                            ClockingTerminal::ClkIn, ClockingTerminal::PxieDstarA));
    EXPECT_THAT(read(device.allowedReferenceClockDestinations),
                ElementsAre(ClockingTerminal::NoSource));
    EXPECT_THAT(read(device.allowedTriggerCouplings),
                ElementsAre(vusdo::TriggerCoupling::DC, vusdo::TriggerCoupling::HfReject,
                            vusdo::TriggerCoupling::LfReject));
}

TEST_F(UmbraExpertTest, TheActualRangeCarriesTheProbeAttenuation) {
    auto expert = makeUmbraExpert(1);
    // The hardware's scaling answers must be set before the verify that reads them. The requested
    // range of 1000.0 is 100.0, the largest range of a megaohm channel, times the attenuation of
    // 10.
    hardware.answers.scalingGain = 0.5;
    hardware.answers.scalingOffset = 0.1;
    setDesired(attributes->channels[0].probeAttenuation, 10.0);
    setDesired(attributes->channels[0].verticalRange, 1000.0);
    expert->verify();
    const vusdo::Interval range = read(expert->capabilities.channels[0].actualRange);
    // The bounds fit offset plus or minus gain, times the attenuation: (0.1 - 0.5) * 10 = -4 and
    // (0.1 + 0.5) * 10 = 6. The span of 10 thus reflects the hardware's scaling and not the 1000.0
    // asked for. Since 0.1 has no exact binary form, the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(range.minimum, -4.0);
    EXPECT_DOUBLE_EQ(range.maximum, 6.0);
}

TEST_F(UmbraExpertTest, AHighPassFrequencyOutsideTheListFailsWithTheValidOnes) {
    auto expert = makeUmbraExpert(2);
    // This verify passes with the defaults, so the failure below can only come from the frequency
    // changed after it.
    expert->verify();
    setDesired(attributes->channels[1].highPassFilterFrequency, 100.0);
    const auto error = captureRaised([&] { expert->verify(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
    EXPECT_EQ(error.file, "dsi/builders/VectorChoiceBuilder");
    EXPECT_EQ(error.line, 62);
    // The text is the same number as the code above: -2147483648 + 0x3FFA0000 + 0x10, read as 32
    // unsigned bits, is 0xBFFA0010.
    EXPECT_EQ(error.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)");
    EXPECT_THAT(
        error.entries,
        ElementsAre(identifierUsage(1150377), channelUsage("1"),
                    usage("kUsageTypeInvalidValue", R"("100.0")", R"("float")"),
                    usage("kUsageTypeValidValues", R"(["0.0","90.0","450.0"])", R"("float")")));

    // Each listed frequency verifies again after the refusal and reaches the hardware. Even 0.0
    // produces a call, because nothing has been committed in this test yet; the next two differ
    // from the value committed just before.
    for (double frequency : {0.0, 90.0, 450.0}) {
        setDesired(attributes->channels[1].highPassFilterFrequency, frequency);
        EXPECT_THAT(commitCalls(*expert), Contains("setChannelFilterMode(1," +
                                                   hardware_test::doubleText(frequency) + ")"));
    }
}

TEST_F(UmbraExpertTest, SettingsHeldAtTheirDefaultsRefuseOtherValues) {
    auto expert = makeUmbraExpert(1);
    expert->verify();
    vusdo::ChannelAttributes& channel = attributes->channels[0];
    // Sets the attribute to other, expects the refusal, then goes back to the
    // default, which verifies again.
    const auto refused = [&](auto& attribute, auto other, auto initial, int64_t line,
                             const std::vector<std::string>& entries) {
        // The attribute is taken by reference so that the same one can be changed and restored.
        // Both refusals share one error code, so the line number is what tells the two checks
        // apart.
        setDesired(attribute, other);
        const auto error = captureRaised([&] { expert->verify(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
        EXPECT_EQ(error.line, line);
        EXPECT_EQ(error.entries, entries);
        // Going back to the default matters for the next use of this lambda: a leftover bad value
        // could raise its own error in place of the one expected there.
        setDesired(attribute, initial);
        EXPECT_NO_THROW(expert->verify());
    };
    refused(channel.enableTimeInterleavedSampling, true, false, 24,
            {identifierUsage(1150128), channelUsage("0"),
             usage("kUsageTypeInvalidValue", "true", R"("bool")"),
             usage("kUsageTypeValidValues", "false", R"("bool")")});
    // Enum values appear in the entries as their numbers, 1 for OnDemand and 0 for Disabled,
    // together with a type text made from the attribute's identifier.
    refused(channel.cableSenseMode, vusdo::CableSenseMode::OnDemand,
            vusdo::CableSenseMode::Disabled, 40,
            {identifierUsage(1150138), channelUsage("0"),
             usage("kUsageTypeInvalidValue", "1", enumType(1150138)),
             usage("kUsageTypeValidValues", "0", enumType(1150138))});
}

TEST_F(UmbraExpertTest, TheFreezeCommitsBeforeTheChannelsAndAChangeRecommitsOnlyThem) {
    auto expert = makeUmbraExpert(2);
    const std::vector<std::string> first = commitCalls(*expert);
    // Gives the index of an exact call text, or the size of the list when the call is absent.
    const auto position = [&](const std::string& call) {
        return std::find(first.begin(), first.end(), call) - first.begin();
    };
    const auto frontEnd = [&](int channel) {
        for (size_t i = 0; i < first.size(); ++i) {
            // Matches only the start of the call, since the bandwidth argument is not fixed here.
            // The comma after the channel keeps channel 1 from matching channel 10.
            if (first[i].rfind("setBandwidthLimit(" + std::to_string(channel) + ",", 0) == 0) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return static_cast<std::ptrdiff_t>(first.size());
    };
    // This proves presence as well as order: were the freeze call missing, its position would be
    // the list size, which frontEnd can never exceed.
    ASSERT_LT(position("setAdcInterleavingEngineFrozen(false)"), frontEnd(0));
    // These two must stop the test on failure, because the results are used below as indexes into
    // the list and the list size would be out of range.
    ASSERT_LT(frontEnd(0), static_cast<std::ptrdiff_t>(first.size()));
    ASSERT_LT(frontEnd(1), static_cast<std::ptrdiff_t>(first.size()));
    for (const char* call : {"setChannelFilterMode(0,0)", "setChannelFilterMode(1,0)",
                             "setInterleavingOffsetCorrectionEnabled(0,false)",
                             "setInterleavingOffsetCorrectionEnabled(1,false)"}) {
        EXPECT_THAT(first, Contains(call));
    }

    setDesired(attributes->miscellaneous.freezeAdcInterleavingEngine, true);
    // The match is exact, so it also shows that the filter mode and offset correction calls are
    // not repeated. The two front-end calls come back with the same text as in the first commit.
    EXPECT_THAT(commitCalls(*expert),
                ElementsAre("isHardwareConfigured()", "setAdcInterleavingEngineFrozen(true)",
                            first[frontEnd(0)], first[frontEnd(1)]));
    EXPECT_TRUE(read(expert->interleavingEngineFrozen));
    // With nothing changed since the last commit, the only call left is the query for the
    // hardware's state.
    EXPECT_THAT(commitCalls(*expert), ElementsAre("isHardwareConfigured()"));

    // A forced recommit runs the device's commit builders behind the gate too.
    expert->invalidateCommit();
    // No attribute changed here either, so these calls are due to the invalidation alone. The
    // freeze is written as true, the value that was last set.
    const std::vector<std::string> again = commitCalls(*expert);
    for (const std::string& call :
         {std::string("setAdcInterleavingEngineFrozen(true)"),
          std::string("setChannelFilterMode(1,0)"),
          std::string("setInterleavingOffsetCorrectionEnabled(1,false)"), first[frontEnd(1)]}) {
        EXPECT_THAT(again, Contains(call));
    }
}

TEST_F(UmbraExpertTest, MissingHardwareOrCapabilitiesAreRefused) {
    // The attribute set is built by hand because makeUmbraExpert cannot leave out the hardware or
    // the capabilities. All three constructions below share this one set.
    attributes = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies, 2,
                                                             defaults, &hardware);
    EXPECT_THROW(OpenUmbraExpert(*attributes, nullptr, capabilities.get(), nullptr, "Dev1",
                                 "PXI1Slot2", 7, recordingRoutes(routes)),
                 std::invalid_argument);
    EXPECT_THROW(OpenUmbraExpert(*attributes, &hardware, nullptr, nullptr, "Dev1", "PXI1Slot2", 7,
                                 recordingRoutes(routes)),
                 std::invalid_argument);
    // Nothing of the failed experts stays linked: a full expert builds and verifies.
    routes.hardware = &hardware;
    hardware.answers.maxSamplesPerChannel = 1000000;
    hardware.answers.maxRecords = 1000;
    // Using the same attribute set again is the point: links left behind by the two failed
    // constructors would disturb this build or its verify.
    OpenUmbraExpert expert(*attributes, &hardware, capabilities.get(), nullptr, "Dev1", "PXI1Slot2",
                           7, recordingRoutes(routes));
    EXPECT_NO_THROW(expert.verify());
}

TEST(MapTerminalName, MapsTheSevenPfiLinesToTheAuxConnectorOnly) {
    for (int line = 1; line <= 7; ++line) {
        EXPECT_EQ(vu3710API::mapTerminalName("VAL_PFI_" + std::to_string(line)),
                  "VAL_AUX_0_PFI_" + std::to_string(line));
    }
    // Covers the numbers just outside 1 to 7, other letter cases, surrounding spaces, an empty
    // name and a longer number. "VAL_PFI_44" shows that the whole name has to match, not just its
    // beginning.
    for (const char* unchanged : {"VAL_PFI_0", "VAL_PFI_8", "PFI1", "val_pfi_4", "VAL_Pfi_4",
                                  "VAL_PFI_4 ", " VAL_PFI_4", "VAL_PFI_44", "", "VAL_RTSI_0"}) {
        EXPECT_EQ(vu3710API::mapTerminalName(unchanged), unchanged);
    }
}

}  // namespace
