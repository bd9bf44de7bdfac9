// Commit builders and the clocking gate: each builder's one hardware call and
// its arguments, the gate running first and rerunning every commit builder
// when marked, the reference clock export staying silent until first used,
// and a failing hardware call being retried at the next commit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/optional.hpp>
#include <memory>
#include <string>
#include <vector>

#include "midt/DependencyOwner.h"
#include "support/status/Exception.h"
#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vusdo/builders/AbsoluteSampleClockOffsetCommitBuilder.h"
#include "vusdo/builders/ClockingCommitBuilder.h"
#include "vusdo/builders/ExportedReferenceClockBuilder.h"
#include "vusdo/builders/LockstepTriggerCommitBuilder.h"
#include "vusdo/builders/RecordsCommitBuilder.h"
#include "vusdo/builders/ReferenceTriggerCommitBuilder.h"
#include "vusdo/builders/SimulationBuilder.h"
#include "vusdo/expert/TriggerNodes.h"

namespace {

using builders_test::TestAttribute;
using builders_test::TestNode;
using hardware_test::RecordingHardware;
using ::testing::ElementsAre;
using vusdo::ChannelSet;
using vusdo::ClockingTerminal;
using vusdo::TriggerCoupling;
using vusdo::TriggerSlope;
using vusdo::TriggerType;
using vusdo::TriggerWindowMode;

// Runs commit builders against a RecordingHardware, which keeps its calls as text, and compares
// that text. CommitTree wires the gate and three builders under one root, with the gate as a
// dependency of the three; a commit resolves the root, which runs what is marked, the gate first.
// Nodes are set with put before the first commit, when the builders still have to run, and with
// change afterwards, because change also marks the node. The trigger and simulation builders are
// tested apart from the tree, under roots of their own.
constexpr auto kNoSource = static_cast<ClockingTerminal>(1);
constexpr auto kClkIn = static_cast<ClockingTerminal>(4);
constexpr auto kClkOut = static_cast<ClockingTerminal>(5);
constexpr auto kOnboardClock = static_cast<ClockingTerminal>(9);

// Stores a new value in a node and marks it changed, as a verify does.
// Writes a node of a node group.
template <typename T>
void set(midt::CoercedWriterRecruiterInterface<T>& node, const T& value) {
    // T is deduced from the node and from the value, so the two must agree exactly. That is why
    // ReferenceTriggerBench casts its int to TriggerModifier before calling.
    node.recruitCoercedWriter().setCoerced(value);
}

// The mark makes the builders that read the node run at the next commit, while the others stay
// idle.
template <typename T>
void change(TestNode<T>& node, const T& value) {
    node.put(value);
    node.recruitCoercedDependency().getDependency().markResolveRequired();
}

// The scope expert's commit wiring in small: nodes, the commit root, the
// clocking gate and the builders, each depending on the gate.
class CommitTree {
  public:
    // The nodes stand before root and the builders because the builders receive them in their
    // constructors, and members are initialised in declaration order.
    TestNode<ClockingTerminal> referenceSource{"Reference Clock Source", kNoSource};
    TestNode<double> referenceRate{"Reference Clock Rate (Hz)", 1e7};
    TestNode<ClockingTerminal> sampleSource{"Sample Clock Source", kOnboardClock};
    TestNode<double> sampleRate{"Sample Clock Rate (Hz)", 1e9};
    TestNode<unsigned long> records{"Number of records", 1};
    TestNode<unsigned long> pretrigger{"Number of pretrig samples", 100};
    // Pre-trigger and post-trigger samples are added for the hardware: 100 + 900 gives the 1000 in
    // configureAcquisition.
    TestNode<unsigned long> posttrigger{"Number of posttrig samples", 900};
    // Reaches the hardware inverted: false here appears as true in the call.
    TestNode<bool> allowMoreRecords{"Allow more records than memory", false};
    TestNode<ChannelSet> channels{"Bitmask of enabled channels", ChannelSet(0b11)};
    TestNode<unsigned long> padding{"Record Padding in Samples", 0};
    TestNode<ClockingTerminal> exportTerminal{"Reference Clock Export Terminal", kNoSource};
    TestNode<double> offsetSeconds{"Absolute Sample Clock Offset in Seconds", 2.5e-9};
    TestNode<bool> externalSampleClock{"External Sample Clock In Use", false};

    RecordingHardware hardware;
    midt::Dependency root{"Commit Root Node"};
    // Registered before the gate, as the expert does.
    vusdo::RecordsCommitBuilder recordsBuilder{root,        hardware,         records,  pretrigger,
                                               posttrigger, allowMoreRecords, channels, padding};
    // Being registered after the records builder does not make the gate run after it; the links
    // added in the constructor put it first.
    vusdo::ClockingCommitBuilder gate{root,          hardware,     referenceSource,
                                      referenceRate, sampleSource, sampleRate};
    vusdo::ExportedReferenceClockBuilder exportBuilder{root, hardware, exportTerminal};
    vusdo::AbsoluteSampleClockOffsetCommitBuilder offsetBuilder{
        root, hardware, offsetSeconds, referenceSource, externalSampleClock};
    midt::DependencyOwner gateLinks;

    // Makes the gate a dependency of the three builders. The tests rely on both effects: the gate
    // is resolved before them, and marking it makes them run again.
    CommitTree() {
        for (midt::BuilderBase* builder :
             std::vector<midt::BuilderBase*>{&recordsBuilder, &exportBuilder, &offsetBuilder}) {
            // The dependent builder is the first argument and the gate it waits for the second.
            // Swapped, the gate would wait for the builders.
            gateLinks.addDependency(builder->getDependencyEnabled(), gate.getDependencyEnabled());
        }
    }

    void commit() { root.resolve(); }
};

// The hardware takes both sources and then both rates, while the gate's constructor takes source
// and rate in pairs. A reference source is set because adjustTimebase is not called without one.
// No export call appears, as the export terminal is still kNoSource.
TEST(CommitBuilders, ACommitCallsCommitClockSettingsFirst) {
    CommitTree tree;
    tree.referenceSource.put(kClkIn);
    tree.commit();
    EXPECT_THAT(tree.hardware.calls(), ElementsAre("commitClockSettings(4,9,1e7,1e9)",
                                                   "configureAcquisition(1,1000,100,true,3,0)",
                                                   "adjustTimebase(true,2.5e-9)"));
}

// With a reference source and an export terminal set, the gate and the three builders each have a
// call to make, so one that did not rerun would be missing from the list.
TEST(CommitBuilders, MarkingTheGateRerunsEveryCommitBuilderGateFirst) {
    CommitTree tree;
    tree.referenceSource.put(kClkIn);
    tree.exportTerminal.put(kClkOut);
    tree.commit();
    tree.hardware.clear();

    // Nothing is marked now, so this commit must stay silent. It also proves that the calls after
    // invalidate() come from that mark.
    tree.commit();
    EXPECT_TRUE(tree.hardware.calls().empty()) << "nothing changed, nothing committed";

    tree.gate.invalidate();
    tree.commit();
    EXPECT_THAT(
        tree.hardware.calls(),
        ElementsAre("commitClockSettings(4,9,1e7,1e9)", "configureAcquisition(1,1000,100,true,3,0)",
                    "setReferenceClockExport(5)", "adjustTimebase(true,2.5e-9)"));
}

// The dependency runs one way: a changed padding reruns the records builder but not the gate it
// depends on.
TEST(CommitBuilders, AChangedInputRerunsOnlyItsBuilder) {
    CommitTree tree;
    tree.commit();
    tree.hardware.clear();
    change(tree.padding, 64ul);
    tree.commit();
    EXPECT_THAT(tree.hardware.calls(), ElementsAre("configureAcquisition(1,1000,100,true,3,64)"));
}

// One tree serves the whole table because the builder's answer depends on earlier commits, so the
// order of the steps matters. kNoSource is silent until terminal 5 has been sent; from then on it
// is sent as 1, the second time as well.
TEST(CommitBuilders, ReferenceClockExportStaysSilentUntilARealTerminalWasCommitted) {
    CommitTree tree;
    const struct {
        ClockingTerminal terminal;
        std::vector<std::string> calls;
    } steps[] = {
        {kNoSource, {}},
        {kNoSource, {}},
        {kClkOut, {"setReferenceClockExport(5)"}},
        {kNoSource, {"setReferenceClockExport(1)"}},
        {kNoSource, {"setReferenceClockExport(1)"}},
    };
    // A first commit with kNoSource, so that the steps start from builders that have already run.
    tree.commit();
    for (const auto& step : steps) {
        tree.hardware.clear();
        // Needed even when the terminal stays the same: the mark, not a differing value, makes the
        // builder run again.
        change(tree.exportTerminal, step.terminal);
        tree.commit();
        EXPECT_EQ(tree.hardware.callsTo("setReferenceClockExport"), step.calls)
            << "terminal " << static_cast<int>(step.terminal);
    }
}

// The first row alone has both a reference source and no external sample clock. The other rows
// fail one condition or both and must make no adjustTimebase call at all, not even one with false.
TEST(CommitBuilders, TheSampleClockOffsetIsAdjustedOnlyWithAReferenceAndNoExternalClock) {
    const struct {
        bool external;
        ClockingTerminal reference;
        std::vector<std::string> calls;
    } cases[] = {
        {false, kClkIn, {"adjustTimebase(true,2.5e-9)"}},
        {true, kClkIn, {}},
        {false, kNoSource, {}},
        {true, kNoSource, {}},
    };
    for (const auto& c : cases) {
        CommitTree tree;
        tree.externalSampleClock.put(c.external);
        tree.referenceSource.put(c.reference);
        tree.commit();
        EXPECT_EQ(tree.hardware.callsTo("adjustTimebase"), c.calls)
            << "external " << c.external << ", reference " << static_cast<int>(c.reference);
    }
}

// The call reads: records, total samples, pre-trigger samples, inverted allowMore, channel mask,
// padding. The second row gives 0 + 64 = 64 samples, false for allowMore and mask 2.
TEST(CommitBuilders, RecordsPassTheRecordLayout) {
    // The last row uses channel 31, whose mask 2^31 = 2147483648 must not come out negative. It
    // also shows that zero samples are passed on as they are.
    const struct {
        unsigned long records, pretrigger, posttrigger;
        bool allowMore;
        ChannelSet channels;
        unsigned long padding;
        const char* call;
    } cases[] = {
        {1, 100, 900, false, ChannelSet(0b11), 0, "configureAcquisition(1,1000,100,true,3,0)"},
        {5, 0, 64, true, ChannelSet(0b10), 16, "configureAcquisition(5,64,0,false,2,16)"},
        // No channel enabled: channel 0 is acquired.
        {1, 10, 10, false, ChannelSet(), 0, "configureAcquisition(1,20,10,true,1,0)"},
        {1, 0, 0, false, ChannelSet(1u << 31), 0, "configureAcquisition(1,0,0,true,2147483648,0)"},
    };
    for (const auto& c : cases) {
        CommitTree tree;
        tree.records.put(c.records);
        tree.pretrigger.put(c.pretrigger);
        tree.posttrigger.put(c.posttrigger);
        tree.allowMoreRecords.put(c.allowMore);
        tree.channels.put(c.channels);
        tree.padding.put(c.padding);
        tree.commit();
        EXPECT_THAT(tree.hardware.callsTo("configureAcquisition"), ElementsAre(c.call));
    }
}

TEST(CommitBuilders, AFailingHardwareCallIsRetriedAtTheNextCommit) {
    CommitTree tree;
    // The records builder runs after the gate, so commitClockSettings has already succeeded when
    // this failure strikes.
    tree.hardware.failOnce("configureAcquisition", static_cast<int32_t>(0xBFFA8101u));
    try {
        tree.commit();
        ADD_FAILURE() << "the commit succeeded";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA8101u));
    }
    // The builder that threw stays marked, while the gate, already done, does not. That is why the
    // retry repeats configureAcquisition without commitClockSettings.
    EXPECT_TRUE(tree.recordsBuilder.getDependencyEnabled().getDependency().isResolveRequired());
    EXPECT_FALSE(tree.gate.getDependencyEnabled().getDependency().isResolveRequired());

    tree.hardware.clear();
    // The failure was armed for one call, so this one goes through. No adjustTimebase or export
    // call follows, because the reference source and the export terminal are both at their default
    // kNoSource.
    tree.commit();
    EXPECT_THAT(tree.hardware.calls(), ElementsAre("configureAcquisition(1,1000,100,true,3,0)"));
}

// The inputs of the reference-trigger commit builder, its hardware and root.
struct ReferenceTriggerBench {
    // Fills the node group after the builder has been constructed on it, which works because the
    // values are read at resolve. The coupling is fixed at HfReject, the closing 3 in the expected
    // calls.
    ReferenceTriggerBench(TriggerType typeValue, boost::optional<TriggerSlope> slopeValue,
                          boost::optional<TriggerWindowMode> windowValue, int lowValue,
                          int highValue, bool highResolutionValue, unsigned int channelValue,
                          int autoTriggerValue, unsigned int longWaitValue,
                          unsigned int shortWaitValue) {
        set(trigger.triggerType, typeValue);
        set(trigger.triggerSlope, slopeValue);
        set(trigger.windowMode, windowValue);
        set(trigger.triggerLowLevel, lowValue);
        set(trigger.triggerHighLevel, highValue);
        set(trigger.highResolutionTrigger, highResolutionValue);
        set(trigger.analogTriggerChannel, channelValue);
        set(trigger.autoTrigger, static_cast<vusdo::TriggerModifier>(autoTriggerValue));
        set(trigger.autoTriggerLongWaitTime, longWaitValue);
        set(trigger.autoTriggerShortWaitTime, shortWaitValue);
        set(trigger.triggerCoupling, TriggerCoupling::HfReject);
    }

    // trigger, hardware and root must stay ahead of builder, whose constructor takes all three.
    vusdo::TriggerNodes trigger;
    RecordingHardware hardware;
    midt::Dependency root{"Commit Root Node"};
    vusdo::ReferenceTriggerCommitBuilder builder{root, hardware, trigger};
};

// The arguments read: channel, type, high level, low level, high resolution, slope or window code,
// auto trigger, long wait, short wait, coupling. High comes before low, although the bench takes
// low first. A level is multiplied by 4294967295, so 2 becomes 8589934590, which needs more than
// 32 bits.
TEST(CommitBuilders, ReferenceTriggerPassesLevelWordsAndTheSlopeOrWindowCode) {
    using Slope = boost::optional<TriggerSlope>;
    using Window = boost::optional<TriggerWindowMode>;
    // In the window rows the slope's own code, 1 for Positive and 0 for Negative, differs from the
    // expected window code, so passing the slope by mistake would show. An unset mode and Entering
    // give 0, Leaving gives 1 and the value 2 gives 3.
    const struct {
        TriggerType type;
        Slope slope;
        Window window;
        int low, high;
        const char* call;
    } cases[] = {
        {TriggerType::Edge, TriggerSlope::Negative, boost::none, 0, 1,
         "configureAnalogTrigger(1,1,4294967295,0,1,0,2,100,10,3)"},
        // An unset slope passes 1; a level of -1 is the word -4294967295.
        {TriggerType::Hysteresis, boost::none, boost::none, -1, 2,
         "configureAnalogTrigger(1,1001,8589934590,-4294967295,1,1,2,100,10,3)"},
        // A window trigger passes its window code in place of the slope.
        {TriggerType::Window, TriggerSlope::Positive, boost::none, -2, 2,
         "configureAnalogTrigger(1,1003,8589934590,-8589934590,1,0,2,100,10,3)"},
        {TriggerType::Window, TriggerSlope::Positive, TriggerWindowMode::Entering, 0, 0,
         "configureAnalogTrigger(1,1003,0,0,1,0,2,100,10,3)"},
        {TriggerType::Window, TriggerSlope::Negative, TriggerWindowMode::Leaving, 0, 0,
         "configureAnalogTrigger(1,1003,0,0,1,1,2,100,10,3)"},
        {TriggerType::Window, TriggerSlope::Negative, static_cast<TriggerWindowMode>(2), 0, 0,
         "configureAnalogTrigger(1,1003,0,0,1,3,2,100,10,3)"},
        // The window mode only counts for a window trigger.
        {TriggerType::Edge, TriggerSlope::Negative, TriggerWindowMode::Leaving, 0, 0,
         "configureAnalogTrigger(1,1,0,0,1,0,2,100,10,3)"},
    };
    for (const auto& c : cases) {
        ReferenceTriggerBench bench(c.type, c.slope, c.window, c.low, c.high, true, 1, 2, 100, 10);
        bench.root.resolve();
        EXPECT_THAT(bench.hardware.calls(), ElementsAre(c.call));
    }
}

// The channel reaches the hardware's 8-bit parameter only when it fits.
TEST(CommitBuilders, AnalogTriggerChannelBeyondEightBitsIsRefused) {
    // 255 is the largest channel that fits. Cut to 8 bits, 256 would become channel 0 and
    // 0xFFFFFFFF channel 255, and the trigger would quietly use another channel.
    for (unsigned int value : {255u, 256u, 0xFFFFFFFFu}) {
        ReferenceTriggerBench bench(TriggerType::Edge, TriggerSlope::Positive, boost::none, 0, 0,
                                    false, value, 0, 0, 0);
        auto& root = bench.root;
        auto& hardware = bench.hardware;
        if (value <= 255u) {
            root.resolve();
            EXPECT_THAT(hardware.calls(), ElementsAre("configureAnalogTrigger(255,1,0,0,0,1,0,0,0,3)"));
            continue;
        }
        try {
            root.resolve();
            ADD_FAILURE() << value << " reached the hardware";
        } catch (const vuerr::ExceptionBase& error) {
            EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u)) << value;
        }
        // The refusal comes before the hardware call, so no trigger with a wrong channel is
        // recorded.
        EXPECT_THAT(hardware.calls(), ::testing::IsEmpty()) << value;
    }
}

// Constructor order and call order agree: start lockstepped, start master, reference lockstepped,
// reference master. Within each trigger the two flags differ, so swapping them would show.
TEST(CommitBuilders, LockstepTriggerSyncPassesTheFourFlagsInOrder) {
    TestNode<bool> startLockstepped{"Start Trigger is Lockstepy", true};
    TestNode<bool> startMaster{"Device is Start Trigger Master", false};
    TestNode<bool> referenceLockstepped{"Reference Trigger is Lockstepy", false};
    TestNode<bool> referenceMaster{"Device is Reference Trigger Master", true};
    RecordingHardware hardware;
    midt::Dependency root{"Commit Root Node"};
    vusdo::LockstepTriggerCommitBuilder builder{
        root, hardware, startLockstepped, startMaster, referenceLockstepped, referenceMaster};
    root.resolve();
    EXPECT_THAT(hardware.calls(), ElementsAre("configureTriggerSync(true,false,false,true)"));
    EXPECT_EQ(builder.getName(), "Lockstep Trigger Commit Builder");
}

// The constructor takes resolution, noise and memory, but the hardware call has memory before
// noise. The memory size 0x60000000 is recorded in decimal as 1610612736.
TEST(CommitBuilders, SimulationSettingsReachTheHardwareAtVerify) {
    midt_test::SessionRegistry registry;
    TestAttribute<int> resolution(registry, 1150102, 14);
    TestAttribute<double> noise(registry, 1100124, 0.04);
    TestAttribute<long> memory(registry, 1100143, 0x60000000L);
    RecordingHardware hardware;
    midt::Dependency root{"Verify Root Node"};
    vusdo::SimulationBuilder builder{root, hardware, resolution, noise, memory};
    root.resolve();
    EXPECT_THAT(hardware.calls(), ElementsAre("setSimulationParameters(14,1610612736,0.04)"));
}

// Two of the names are spaced words and two are written like their types, so neither form can be
// assumed for a builder.
TEST(CommitBuilders, BuildersCarryTheirDisplayNames) {
    CommitTree tree;
    EXPECT_EQ(tree.gate.getName(), "Clocking Commit Builder");
    EXPECT_EQ(tree.recordsBuilder.getName(), "RecordsCommitBuilder");
    EXPECT_EQ(tree.exportBuilder.getName(), "ExportedReferenceClockBuilder");
    EXPECT_EQ(tree.offsetBuilder.getName(), "Absolute Sample Clock Offset Commit Builder");
}

}  // namespace
