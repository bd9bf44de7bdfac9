// The scope expert over a real attribute set and the recording hardware: the
// roots and the channel-aggregation and terminal-name builders it wires, the
// order of a commit (hardware query, reinitialisation, routes, gate, commit
// builders), a forced recommit, the fetch parameters and the tree text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/ptr_container/exception.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;
using ::testing::ElementsAreArray;
using DavuvExpertTest = ScopeExpertTest;

// Construction wires the tree but resolves nothing: the gate is already installed, the verify root
// is still unresolved and the hardware log is empty. Hardware access has to wait for the commit.
TEST_F(DavuvExpertTest, ConstructionBuildsGroupsRoutesAndRoots) {
    auto expert = makeExpert(2);
    EXPECT_EQ(expert->verifyRoot.getDependency().getName(), "Verify Root Node");
    EXPECT_EQ(expert->commitRoot.getDependency().getName(), "Commit Root Node");
    EXPECT_EQ(expert->fetchRoot.getDependency().getName(), "Fetch Root Node");
    EXPECT_EQ(expert->acquisition.channels.size(), 2u);
    EXPECT_EQ(expert->capabilities.channels.size(), 2u);
    EXPECT_EQ(routes.deviceName, "PXI1Slot2");
    EXPECT_EQ(routes.destinationsMadeOn, 1);
    ASSERT_NE(expert->commitRoot.getGate(), nullptr);
    EXPECT_EQ(expert->commitRoot.getGate()->getName(), "Clocking Commit Builder");
    EXPECT_FALSE(expert->verifyRoot.isResolved());
    EXPECT_TRUE(hardware.calls().empty());
}

// The constructor is called directly so that just its own hardware pointer is null; the attribute
// set still gets the recording hardware. The refusal is a thrown std::invalid_argument, so no
// expert exists afterwards.
TEST_F(DavuvExpertTest, NullHardwareIsRefused) {
    attributes = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies, 2,
                                                             defaults, &hardware);
    EXPECT_THROW(vusdo::DavuvExpert(*attributes, nullptr, nullptr, "Dev1", "Dev1", 0,
                                    vusdo::TerminalNameMapper()),
                 std::invalid_argument);
}

// The working recording factory is kept except for its destination routes, whose maker throws, so
// the constructor fails partway through its wiring.
TEST_F(DavuvExpertTest, ConstructionFailureDestroysWhatWasBuilt) {
    attributes = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies, 2,
                                                             defaults, &hardware);
    routes.hardware = &hardware;
    vusdo::RouteGroupFactory factory = recordingRoutes(routes);
    factory.makeDestinationRoutes =
        [](const vusdo::RouteGroupContext&, vusdo::ExportedTerminalAttributes&,
           midt::Dependency&) -> std::unique_ptr<vusdo::DestinationRouteGroup> {
        throw std::runtime_error("no routes");
    };
    // A constructor that throws never gets its destructor run; C++ destroys just the members and
    // bases already completed. Those alone must undo whatever was linked to the attribute set,
    // since the set outlives the failed expert and is used again below.
    EXPECT_THROW(vusdo::DavuvExpert(*attributes, &hardware, nullptr, "Dev1", "Dev1", 0,
                                    vusdo::TerminalNameMapper(), factory),
                 std::runtime_error);
    // The attribute set is intact and a new expert can be built on it.
    EXPECT_NO_THROW(vusdo::DavuvExpert(*attributes, &hardware, nullptr, "Dev1", "Dev1", 0,
                                       vusdo::TerminalNameMapper()));
}

TEST_F(DavuvExpertTest, VerifyAggregatesChannelsAndNamesTerminals) {
    auto expert = makeSuppliedExpert(2);
    setDesired(attributes->channels[0].channelEnabled, false);
    // With channel 1 as the sole enabled one, the count (1) and the mask (0b10) differ, so mixing
    // up a count, an index and a bit set would show.
    setDesired(attributes->channels[1].channelEnabled, true);
    // The source names no channel, so the trigger channel is channel 0.
    setDesired(attributes->trigger.triggerSource, std::string("dev1 / PFI0"));
    // Range and resolution are set on channel 0, which is disabled: the trigger values must follow
    // the trigger channel and not the enabled set. A range of 10.0 gives the interval -5.0 to 5.0.
    setDesired(attributes->channels[0].verticalRange, 10.0);
    writeNode(expert->capabilities.channels[0].channelDatapathResolution, 18u);

    expert->verify();
    EXPECT_TRUE(expert->verifyRoot.isResolved());
    auto& acquisition = expert->acquisition;
    EXPECT_EQ(acquisition.enabledChannels.recruitCoercedReader().getCoerced(), 1u);
    // Bit n stands for channel n, so channel 1 alone is 0b10.
    EXPECT_EQ(acquisition.enabledChannelMask.recruitCoercedReader().getCoerced(),
              vusdo::ChannelSet(0b10));
    EXPECT_EQ(acquisition.trigger.nominalTriggerChannelRange.recruitCoercedReader().getCoerced(),
              (vusdo::Interval{-5.0, 5.0}));
    EXPECT_EQ(expert->capabilities.triggerLevelResolution.recruitCoercedReader().getCoerced(), 18u);
    // The device prefix is removed regardless of case and of the spaces around the slash: "dev1 /
    // PFI0" on device "Dev1" leaves "PFI0".
    EXPECT_EQ(expert->capabilities.unqualifiedTriggerSource.recruitCoercedReader().getCoerced(),
              "PFI0");
    auto& names = attributes->terminalNames;
    EXPECT_EQ(coerced(names.endOfAcquisitionEventTerminalName), "/Dev1/Done");
    EXPECT_EQ(coerced(names.readyForRefEventTerminalName), "/Dev1/ReadyForReference");
    EXPECT_EQ(coerced(names.startTriggerTerminalName), "/Dev1/ExportedStartTrigger");
    // The topography's names use the route-device name.
    auto& topography = attributes->syncLibraryClock;
    EXPECT_EQ(coerced(topography.qualifiedSyncPulseTerminalName), "/PXI1Slot2/ExportedSyncPulse");
    EXPECT_EQ(coerced(topography.qualifiedStartTriggerTerminalName),
              "/PXI1Slot2/ExportedStartTrigger");
    EXPECT_EQ(coerced(topography.qualifiedReferenceTriggerTerminalName),
              "/PXI1Slot2/ExportedReferenceTrigger");
}

TEST_F(DavuvExpertTest, TriggerChannelIndexBeyondTheChannelsFailsAndRetries) {
    auto expert = makeSuppliedExpert(2);
    // Two channels have the indices 0 and 1, so 2 is the first index out of range.
    setDesired(attributes->trigger.triggerSource, std::string("2"));
    // The second attempt shows that a failed verify is not remembered as done. If the root were
    // marked resolved despite the exception, the next verify would return quietly and the bad
    // source would go unnoticed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            expert->verify();
            ADD_FAILURE() << "verify accepted trigger channel 2";
        } catch (const boost::bad_index& error) {
            EXPECT_STREQ(error.what(), "'at()' out of bounds");
        }
        EXPECT_FALSE(expert->verifyRoot.isResolved());
    }
    // Correcting the attribute is enough to recover; the same expert verifies without being
    // rebuilt or invalidated.
    setDesired(attributes->trigger.triggerSource, std::string("1"));
    EXPECT_NO_THROW(expert->verify());
    EXPECT_TRUE(expert->verifyRoot.isResolved());
}

// The hardware calls of a full commit of the default settings at decimation
// 4: the gate, then the commit builders in registration order (the reference
// clock export and the sample clock offset make no call by rule).
std::vector<std::string> fullCommit(bool reinitialised) {
    std::vector<std::string> calls{"isHardwareConfigured()"};
    // Reinitialisation comes after the query that asks for it and before the gate, since settings
    // written earlier would not count on freshly initialised hardware.
    if (reinitialised) calls.push_back("reinitialize()");
    // The order is part of the expectation. The list holds 13 calls: one from the gate and 12 from
    // commit builders, which with the two silent builders make 14. In configureAcquisition the
    // fifth value is the channel set; no channel is enabled here, so it falls back to channel 0,
    // which is 1. The decimation is 1e9 / 2.5e8 = 4.
    for (const char* call :
         {"commitClockSettings(1,1,1e8,1e9)", "setTriggerDelay(0)",
          "configureAcquisition(1,1000,0,true,1,0)",
          "configureAnalogTrigger(0,6,0,0,0,1,1,250000000,37500000,1)", "setCalibrationSignal(5)",
          "configureFetchFifo(16777216)", "configureTriggerSource0(6,1)",
          "configureTriggerSource1(6,1)", "configureTriggerSource2(6,1)", "setDecimationFactor(4)",
          "setTriggerTiming(0,40)", "configureLockstepGenerator(0,1)",
          "configureTriggerSync(false,false,false,false)"}) {
        calls.emplace_back(call);
    }
    return calls;
}

TEST_F(DavuvExpertTest, CommitOrderAndForcedRecommit) {
    auto expert = makeSuppliedExpert(2);
    // 2.5e8 samples per second of the 1e9 ADC: decimation 4.
    setDesired(attributes->horizontal.minSampleRate, 2.5e8);
    expert->verify();
    hardware.clear();

    // First commit: everything is due, the gate first.
    expert->commit();
    EXPECT_THAT(hardware.calls(), ElementsAreArray(fullCommit(false)));
    // The number after @ is the count of hardware calls logged when the route step ran. At 1, just
    // the configuration query has been made, so routes are updated before the gate, destinations
    // ahead of sources.
    EXPECT_THAT(routes.steps, ElementsAre("destinations.update@1", "sources.connect@1"));
    EXPECT_TRUE(expert->commitRoot.isResolved());

    // Nothing changed: no commit builder runs, but the routes are revisited.
    hardware.clear();
    routes.steps.clear();
    expert->commit();
    EXPECT_THAT(hardware.calls(), ElementsAre("isHardwareConfigured()"));
    EXPECT_THAT(routes.steps, ElementsAre("destinations.update@1", "sources.connect@1"));

    // A forced recommit runs the gate, then every commit builder.
    hardware.clear();
    routes.steps.clear();
    expert->invalidateCommit();
    // Invalidating takes the routes down at once, without waiting for the commit; the count is 0
    // because the log was just cleared. The teardown runs in the reverse order of the setup:
    // sources first, then destinations.
    EXPECT_THAT(routes.steps, ElementsAre("sources.disconnect@0", "destinations.release@0"));
    expert->commit();
    // No reinitialize() is expected: a forced recommit rewrites the settings, but the hardware
    // still reports itself as configured.
    EXPECT_THAT(hardware.calls(), ElementsAreArray(fullCommit(false)));
}

TEST_F(DavuvExpertTest, UnconfiguredHardwareIsReinitialisedAndFullyCommitted) {
    auto expert = makeSuppliedExpert(2);
    setDesired(attributes->horizontal.minSampleRate, 2.5e8);
    expert->verify();
    expert->commit();
    // The first commit resolved everything, so calls logged from here on come from the lost
    // configuration and not from changed attributes.
    hardware.clear();
    routes.steps.clear();

    hardware.answers.hardwareConfigured = false;
    expert->commit();
    EXPECT_THAT(hardware.calls(), ElementsAreArray(fullCommit(true)));
    // The counts place the steps around the reinitialisation: at 1 the query is done and the old
    // routes are taken down, at 2 reinitialize() has run as well and the routes are built again,
    // still before the gate.
    EXPECT_THAT(routes.steps, ElementsAre("sources.disconnect@1", "destinations.release@1",
                                          "destinations.update@2", "sources.connect@2"));
}

TEST_F(DavuvExpertTest, HardwareFailuresStopTheCommitBeforeRoutesAndBuilders) {
    auto expert = makeExpert(2);
    // A failing query ends the commit before any route is touched, so this attempt adds no route
    // step.
    hardware.failOnce("isHardwareConfigured");
    EXPECT_THROW(expert->commit(), vuerr::Exception);
    hardware.answers.hardwareConfigured = false;
    hardware.failOnce("reinitialize");
    EXPECT_THROW(expert->commit(), vuerr::Exception);
    EXPECT_EQ(hardware.count("commitClockSettings"), 0u);
    // Both steps belong to the second attempt. The count is 2 because the failed query of the
    // first attempt is logged too. The routes come down before reinitialize() fails, and they are
    // not rebuilt after it.
    EXPECT_THAT(routes.steps, ElementsAre("sources.disconnect@2", "destinations.release@2"));
    // The root stays unresolved, so a later commit still has the builders to run.
    EXPECT_FALSE(expert->commitRoot.isResolved());
}

TEST_F(DavuvExpertTest, FetchParametersFromTheFetchFlags) {
    auto expert = makeSuppliedExpert(2);
    setDesired(attributes->channels[0].fetchChannelSelected, true);
    setDesired(attributes->channels[1].fetchChannelSelected, true);
    writeNode(expert->capabilities.channels[1].actualRange, vusdo::Interval{-1.0, 1.0});
    // No verify comes first: the call resolves the fetch root by itself.
    const vusdo::FetchParameters parameters = expert->resolveFetchParameters();
    EXPECT_TRUE(expert->fetchRoot.isResolved());
    EXPECT_EQ(parameters.channels, vusdo::ChannelSet(0b11));
    EXPECT_EQ(parameters.numberOfChannels, 2u);
    ASSERT_EQ(parameters.scaling.size(), 2u);
    // The gain is the width of the channel's range over the 65536 codes of a 16-bit sample: -1.0
    // to 1.0 is 2.0 wide, giving about 3.05e-5 per code.
    EXPECT_EQ(parameters.scaling[1].gain, 2.0 / 65536.0);
}

TEST_F(DavuvExpertTest, ZeroChannelsStillRegisterTheSessionBuilders) {
    auto expert = makeSuppliedExpert(0);
    EXPECT_TRUE(expert->acquisition.channels.empty());
    EXPECT_FALSE(expert->verifyRoot.getBuilders().empty());
    EXPECT_FALSE(expert->fetchRoot.getBuilders().empty());
    // Fetching nothing is valid and gives an empty scaling list, whereas verify needs a trigger
    // channel and fails.
    EXPECT_NO_THROW(expert->resolveFetchParameters());
    EXPECT_TRUE(expert->resolveFetchParameters().scaling.empty());
    // Any trigger channel is beyond an empty channel list.
    EXPECT_THROW(expert->verify(), boost::bad_index);
}

TEST_F(DavuvExpertTest, DependencyTreeTextIsBuiltOnce) {
    auto expert = makeExpert(2);
    const std::string first = expert->dependencyTreeText();
    EXPECT_THAT(first, StartsWith("digraph dependency_tree {"));
    EXPECT_THAT(first, HasSubstr("Verify Root Node"));
    EXPECT_THAT(first, HasSubstr("Commit Root Node"));
    EXPECT_THAT(first, HasSubstr("Fetch Root Node"));
    EXPECT_THAT(first, HasSubstr("Clocking Commit Builder"));
    EXPECT_EQ(expert->dependencyTreeText(), first);
}

// A builder that logs its name when it runs.
class LoggingBuilder : public midt::BuilderBase {
  public:
    // The log is held by reference and must outlive the builder. The tests declare it before the
    // root, so it is destroyed after the root and the builders the root owns.
    LoggingBuilder(midt::Dependency& root, const std::string& name, std::vector<std::string>& log)
        : BuilderBase(root, name), log(log) {}
    void resolve() override { log.push_back(getName()); }

  private:
    std::vector<std::string>& log;
};

TEST(RootNode, GateRunsFirstAndMarkingItRerunsEveryBuilder) {
    std::vector<std::string> log;
    vusdo::RootNode root("Commit Root Node");
    auto& dependency = root.getDependency();
    root.addBuilder(std::make_unique<LoggingBuilder>(dependency, "before", log));
    auto& gate = root.installGate(std::make_unique<LoggingBuilder>(dependency, "gate", log));
    // One builder is registered before the gate and one after it, because both must be tied to it:
    // the first when the gate is installed, the second when it is added.
    root.addBuilder(std::make_unique<LoggingBuilder>(dependency, "after", log));
    EXPECT_EQ(root.getGate(), &gate);
    // The gate is kept apart from the builder list, so it is not counted here.
    EXPECT_EQ(root.getBuilders().size(), 2u);

    root.resolve();
    EXPECT_TRUE(root.isResolved());
    EXPECT_THAT(log, ElementsAre("gate", "before", "after"));
    log.clear();
    root.resolve();
    EXPECT_TRUE(log.empty());
    // Just the gate is marked, yet the other builders run again, because they depend on the gate's
    // enabled dependency.
    gate.getDependencyEnabled().getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(log, ElementsAre("gate", "before", "after"));
}

TEST(RootNode, ReplacingTheGateUnlinksTheOldOne) {
    std::vector<std::string> log;
    vusdo::RootNode root("Commit Root Node");
    auto& dependency = root.getDependency();
    root.addBuilder(std::make_unique<LoggingBuilder>(dependency, "before", log));
    root.installGate(std::make_unique<LoggingBuilder>(dependency, "old gate", log));
    root.addBuilder(std::make_unique<LoggingBuilder>(dependency, "after", log));
    // Replacement has to move both existing builders to the new gate. The name "old gate" must not
    // appear in the log, even though that gate never ran and was still due.
    auto& gate = root.installGate(std::make_unique<LoggingBuilder>(dependency, "gate", log));
    root.resolve();
    EXPECT_THAT(log, ElementsAre("gate", "before", "after"));
    log.clear();
    // The first resolve would run everything anyway; marking the new gate afterwards is what
    // proves that the builders now follow it.
    gate.getDependencyEnabled().getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(log, ElementsAre("gate", "before", "after"));
}

TEST(RootNode, NullBuilderIsRefused) {
    vusdo::RootNode root("Verify Root Node");
    try {
        root.addBuilder(std::unique_ptr<midt::BuilderBase>());
        ADD_FAILURE() << "a null builder was accepted";
    } catch (const boost::bad_pointer& error) {
        EXPECT_STREQ(error.what(), "Null pointer in 'push_back()'");
    }
    EXPECT_TRUE(root.getBuilders().empty());
    // A null gate is refused with the same exception type, and no gate is left installed.
    EXPECT_THROW(root.installGate(std::unique_ptr<midt::BuilderBase>()), boost::bad_pointer);
    EXPECT_EQ(root.getGate(), nullptr);
}

}  // namespace
