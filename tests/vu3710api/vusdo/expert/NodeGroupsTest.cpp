// The scope expert's node groups: the constants, the capability, acquisition,
// fetch and trigger nodes with their names and initial state, the per-channel
// lists, and collecting one member of every channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "midt/CoercedReaderAccessor.h"
#include "vusdo/expert/AcquisitionNodes.h"
#include "vusdo/expert/CapabilityNodes.h"
#include "vusdo/expert/ChannelReaders.h"
#include "vusdo/expert/DefaultNodes.h"

namespace {

using ::testing::ElementsAre;
using vusdo::FetchRelativeTo;

// Builds the default, capability and acquisition node groups on their own, without an expert or a
// session, and checks node names, initial values and the per-channel lists. Values go in and out
// through the accessors that the nodes recruit, wrapped in two small helpers: this one returns a
// copy, because the auto return type drops references, and its partner sets a value. Other tests
// check that writes to fetch nodes land in the fetch parameter record, that bad channel counts are
// refused, and that a failure half way through building a channel list cleans up.
template <typename Node>
auto valueOf(Node& node) {
    return node.recruitCoercedReader().getCoerced();
}

// Recruiting a writer also changes the node's state: afterwards hasNoWriterYet is false and, with
// the value set, isValid is true. The value is passed on with its own type, which is why callers
// write 1000ul or -5l.
template <typename Node, typename T>
void write(Node& node, const T& value) {
    node.recruitCoercedWriter().setCoerced(value);
}

TEST(DefaultNodes, ValuesAndNames) {
    vusdo::DefaultNodes defaults;
    EXPECT_THAT(valueOf(defaults.allowedCouplings),
                ElementsAre(vusdo::VerticalCoupling::AC, vusdo::VerticalCoupling::DC));
    // ElementsAre compares position by position, so the order of the list is checked as well as
    // its content. The values are cast from plain numbers, and the list is not in numeric order.
    EXPECT_THAT(valueOf(defaults.allowedFetchRelativeTo),
                ElementsAre(static_cast<FetchRelativeTo>(482), static_cast<FetchRelativeTo>(477),
                            static_cast<FetchRelativeTo>(388), static_cast<FetchRelativeTo>(481),
                            static_cast<FetchRelativeTo>(483)));
    EXPECT_THAT(valueOf(defaults.allowedFetchDataTypes),
                ElementsAre(vusdo::FetchDataType::Int8, vusdo::FetchDataType::Int16,
                            vusdo::FetchDataType::Int32, vusdo::FetchDataType::Scaled));
    EXPECT_THAT(valueOf(defaults.allowedTriggerModifiers),
                ElementsAre(vusdo::TriggerModifier::None, vusdo::TriggerModifier::AutoTrigger));
    EXPECT_THAT(valueOf(defaults.allowedAcquisitionTypes),
                ElementsAre(vusdo::AcquisitionType::Normal));
    // The order matters here too: 5 comes before 2.
    EXPECT_THAT(valueOf(defaults.allowedCalSignals),
                ElementsAre(static_cast<vusdo::CalSignal>(5), static_cast<vusdo::CalSignal>(2)));
    EXPECT_EQ(valueOf(defaults.defaultTriggerSlope), vusdo::TriggerSlope::Positive);
    EXPECT_EQ(valueOf(defaults.maximumAllowableDecimation), 65535);
    EXPECT_EQ(valueOf(defaults.autoTriggerLongWaitTime), 1.0);
    // Exact comparison works because the node holds a constant and not a computed result; both
    // sides come from the same decimal literal.
    EXPECT_EQ(valueOf(defaults.autoTriggerShortWaitTime), 0.15);
    EXPECT_EQ(valueOf(defaults.numberOfPipelinedStages), 0u);
    EXPECT_EQ(valueOf(defaults.syncPulseTerminal), "ExportedSyncPulse");
    // This and the reference trigger's string are the event names that the destination routes use
    // as route names, so the spelling must agree on both sides.
    EXPECT_EQ(valueOf(defaults.startTriggerEventInTopography), "ExportedStartTrigger");
    EXPECT_EQ(valueOf(defaults.referenceTriggerEventInTopography), "ExportedReferenceTrigger");
    EXPECT_EQ(valueOf(defaults.pipelineDelay), 0.0);

    // Gathers the names in a fixed order so that one comparison covers all fifteen nodes and
    // exchanged names show up as a mismatch.
    const std::vector<std::string> names{
        defaults.allowedCouplings.getName(),
        defaults.allowedFetchRelativeTo.getName(),
        defaults.allowedFetchDataTypes.getName(),
        defaults.allowedTriggerModifiers.getName(),
        defaults.allowedAcquisitionTypes.getName(),
        defaults.allowedCalSignals.getName(),
        defaults.defaultTriggerSlope.getName(),
        defaults.maximumAllowableDecimation.getName(),
        defaults.autoTriggerLongWaitTime.getName(),
        defaults.autoTriggerShortWaitTime.getName(),
        defaults.numberOfPipelinedStages.getName(),
        defaults.syncPulseTerminal.getName(),
        defaults.startTriggerEventInTopography.getName(),
        defaults.referenceTriggerEventInTopography.getName(),
        defaults.pipelineDelay.getName(),
    };
    // Names are compared character by character, so changing a node's name string has to be
    // matched here.
    EXPECT_THAT(names,
                ElementsAre("Allowed Couplings", "Allowed FetchRelativeTo", "Allowed FetchDataType",
                            "Allowed TriggerModifiers", "Allowed AcquisitionTypes",
                            "Allowed CalSignals", "Default Trigger Slope",
                            "Maximum Allowable Decimation", "Auto Trigger Long Wait Time (seconds)",
                            "Auto Trigger Short Wait Time (seconds)", "Number of Piplelined Stages",
                            "Sync Pulse Pulse Terminal", "Start Trigger Event In Topography",
                            "Reference Trigger Event In Topography", "Pipeline delay"));
}

// The capability group's shared nodes in member order.
std::vector<midt::internal::NodeBase*> sharedNodes(vusdo::CapabilityNodes& c) {
    // The nodes hold different value types, so they are listed through their common base. The
    // pointers are borrowed and valid as long as the group lives. The positions matter: the test
    // below looks up names by index, so inserting a node in the middle shifts those indices.
    return {&c.unqualifiedTriggerSource,
            &c.allowedTriggerSources,
            &c.allowedTriggerCouplings,
            &c.allowedSampleClockSources,
            &c.allowedSampleClockDestinations,
            &c.allowedReferenceClockSources,
            &c.allowedReferenceClockDestinations,
            &c.allowedCableSenseModes,
            &c.pretriggerSamples,
            &c.posttriggerSamples,
            &c.triggerLowLevel,
            &c.triggerHighLevel,
            &c.triggerLevelResolution,
            &c.triggerHysteresis,
            &c.startTriggerType,
            &c.advanceTriggerType,
            &c.armReferenceTriggerType,
            &c.bitsInFetch,
            &c.userRequestedSampleRate,
            &c.externalSampleClockInUse,
            &c.validExternalSampleClockRange,
            &c.sampleClockExportTerminal,
            &c.referenceClockExportTerminal,
            &c.referenceClockSource,
            &c.sampleClockSource,
            &c.internalDecimationFactor,
            &c.minimumRefToRefHoldoffTime,
            &c.fetchFifoDepthInBytes,
            &c.recordPaddingInSamples,
            &c.analogDelayForBandwidth,
            &c.ioConnectorAnalogDelay,
            &c.triggerInterpolatorRearmTime,
            &c.minimumRefToRefHoldoffCycles,
            &c.lastPretriggerSampleToReadyForRef,
            &c.deadTimeBetweenRecords,
            &c.minimumStartToRefHoldoff,
            &c.lockstepPretriggerSamples,
            &c.lockstepPosttriggerSamples,
            &c.sampleClockToFpgaClockRatio,
            &c.onboardSampleClockRate,
            &c.externalClockRateRange,
            &c.samplesPerFpgaClockCyclePerChannel,
            &c.adcSampleRate,
            &c.defaultTriggerHysteresisFraction,
            &c.tisFactor};
}

std::vector<std::string> namesOf(const std::vector<midt::internal::NodeBase*>& nodes) {
    std::vector<std::string> names;
    for (auto* node : nodes) names.push_back(node->getName());
    return names;
}

TEST(CapabilityNodes, SharedAndPerChannelNodes) {
    vusdo::CapabilityNodes capabilities(2);
    const auto shared = sharedNodes(capabilities);
    const auto names = namesOf(shared);
    // A fatal check, because the fixed indices below, up to 30, would read past the end of a
    // shorter list.
    ASSERT_EQ(names.size(), 45u);
    EXPECT_EQ(names.front(), "Unqualified Trigger Source");
    // Index 12 is triggerLevelResolution and index 30 is ioConnectorAnalogDelay in sharedNodes.
    // With the first and last names they act as spot checks that the list lines up with the
    // members.
    EXPECT_EQ(names[12], "Resolution of trigger level in bits");
    EXPECT_EQ(names[30], "IO Connector Analog Delay In Seconds");
    EXPECT_EQ(names.back(), "TIS Factor");
    // Two distinct nodes share the name "Advance Trigger Type".
    EXPECT_EQ(capabilities.advanceTriggerType.getName(), "Advance Trigger Type");
    // A name does not identify a node here, so code that looks nodes up by name could not tell
    // these two apart.
    EXPECT_EQ(capabilities.armReferenceTriggerType.getName(), "Advance Trigger Type");
    // Writing one and finding the other without the value proves that they do not share storage.
    write(capabilities.advanceTriggerType, vusdo::TriggerType::Edge);
    EXPECT_NE(valueOf(capabilities.armReferenceTriggerType), vusdo::TriggerType::Edge);

    ASSERT_EQ(capabilities.channels.size(), 2u);
    for (size_t channel = 0; channel < 2; ++channel) {
        // Both channels are expected to give the same ten names: a node's name carries no channel
        // number, so a message built from the name alone does not say which channel it concerns.
        auto& c = capabilities.channels[channel];
        EXPECT_THAT(
            namesOf({&c.nominalRange, &c.maximumOffset, &c.allowedVerticalRanges,
                     &c.allowedImpedances, &c.allowedBandwidths, &c.defaultBandwidth,
                     &c.nominalUserRange, &c.probeAttenuation, &c.actualRange,
                     &c.channelDatapathResolution}),
            ElementsAre("Nominal Range Inode", "Maximum Offset Inode", "Allowed vertical ranges",
                        "Allowed Impedances", "Allowed Bandwidths", "Default Bandwidth",
                        "Nominal User Range Inode", "Probe Attenuation Inode", "Actual Range Inode",
                        "Channel Datapath Resolution Inode"));
    }
    EXPECT_NE(&capabilities.channels[0], &capabilities.channels[1]);
}

TEST(CapabilityNodes, IntermediateNodeBeforeAndAfterItsWrite) {
    vusdo::CapabilityNodes capabilities(1);
    auto& range = capabilities.channels[0].actualRange;
    // Before the first write a node is invalid but still readable. It gives an empty default, here
    // {0, 0}, an empty list or an empty string, so a reader who needs a real result has to look at
    // the validity and not at the value.
    EXPECT_FALSE(range.isValid());
    EXPECT_TRUE(range.hasNoWriterYet());
    EXPECT_EQ(valueOf(range), (vusdo::Interval{0.0, 0.0}));
    EXPECT_TRUE(valueOf(capabilities.allowedTriggerSources).empty());
    EXPECT_EQ(valueOf(capabilities.unqualifiedTriggerSource), "");
    write(range, vusdo::Interval{-1.0, 1.0});
    // One write changes both states together: the node now has a writer and counts as valid.
    EXPECT_FALSE(range.hasNoWriterYet());
    EXPECT_TRUE(range.isValid());
    EXPECT_EQ(valueOf(range), (vusdo::Interval{-1.0, 1.0}));
}

TEST(AcquisitionNodes, TwoChannelsFetchScalingWritesThrough) {
    vusdo::AcquisitionNodes acquisition(2);
    ASSERT_EQ(acquisition.channels.size(), 2u);
    EXPECT_EQ(acquisition.channels[1].verticalRange.getName(), "VerticalRangeSetting");
    EXPECT_EQ(acquisition.channels[1].digitalRangeAdjust.getName(), "digitalRangeAdjust");
    // A reference, so the checks below see later writes to the nodes without fetching the record
    // again.
    auto& parameters = acquisition.fetch.parameters;
    ASSERT_EQ(parameters.scaling.size(), 2u);
    for (const auto& pair : parameters.scaling) {
        EXPECT_EQ(pair.gain, 0.0);
        EXPECT_EQ(pair.offset, 0.0);
    }
    // A new record selects no channel, and its scaling starts at gain 0 and not at a neutral gain
    // of 1.
    EXPECT_TRUE(parameters.channels.none());
    ASSERT_EQ(acquisition.fetchNodes.scaling.size(), 2u);
    // The node for channel 1's gain. It is bound to the matching field of the parameter record, so
    // writing the node changes the record.
    auto& secondGain = acquisition.fetchNodes.scaling[1].gain;
    EXPECT_EQ(secondGain.getName(), "Gain");
    EXPECT_EQ(acquisition.fetchNodes.scaling[1].offset.getName(), "Offset");
    EXPECT_FALSE(secondGain.isValid());
    write(secondGain, 2.5);
    EXPECT_TRUE(secondGain.isValid());
    // Channel 0's gain and channel 1's offset must stay at 0, which shows that the node is bound
    // to exactly one field of one channel.
    EXPECT_EQ(parameters.scaling[0].gain, 0.0);
    EXPECT_EQ(parameters.scaling[1].gain, 2.5);
    EXPECT_EQ(parameters.scaling[1].offset, 0.0);

    // Every field's node writes into the record.
    write(acquisition.fetchNodes.numberOfSamples, 1000ul);
    write(acquisition.fetchNodes.offset, -5l);
    write(acquisition.fetchNodes.channels, vusdo::ChannelSet(0b10));
    write(acquisition.fetchNodes.relativeTo, FetchRelativeTo::Trigger);
    write(acquisition.fetchNodes.dmaTimeoutMs, 7);
    // The member names differ on the two sides: the node numberOfSamples writes the field
    // samplesPerRecord.
    EXPECT_EQ(parameters.samplesPerRecord, 1000u);
    EXPECT_EQ(parameters.offset, -5);
    EXPECT_EQ(parameters.channels, vusdo::ChannelSet(0b10));
    EXPECT_EQ(parameters.relativeTo, FetchRelativeTo::Trigger);
    EXPECT_EQ(parameters.dmaTimeoutMs, 7);
    EXPECT_EQ(acquisition.fetchNodes.binarySampleWidth.getName(), "Binary sample width");
    EXPECT_EQ(acquisition.trigger.triggerType.getName(), "Trigger Type");
    EXPECT_EQ(acquisition.trigger.timeQualifierMaximumSamples.getName(),
              "Data trigger time qualifier maximum samples");
    // The slope node holds an optional value, so "not set" can be told apart from every real
    // slope.
    EXPECT_FALSE(valueOf(acquisition.trigger.triggerSlope).has_value());
    EXPECT_EQ(acquisition.absoluteSampleClockOffset.getName(),
              "Absolute Sample Clock Offset in Seconds");
}

// Zero is an accepted channel count and gives empty lists, while a negative count is refused with
// std::invalid_argument in the constructor.
TEST(NodeGroups, ZeroChannelsLeaveEveryListEmpty) {
    vusdo::AcquisitionNodes acquisition(0);
    vusdo::CapabilityNodes capabilities(0);
    EXPECT_TRUE(acquisition.channels.empty());
    EXPECT_TRUE(acquisition.fetch.parameters.scaling.empty());
    EXPECT_TRUE(acquisition.fetchNodes.scaling.empty());
    EXPECT_TRUE(capabilities.channels.empty());
    EXPECT_THROW(vusdo::CapabilityNodes(-1), std::invalid_argument);
    EXPECT_THROW(vusdo::AcquisitionNodes(-1), std::invalid_argument);
}

TEST(NodeGroups, FailureWhileBuildingTheSecondChannelLeavesNothingBehind) {
    // The records built before the failure are destroyed with the list;
    // LeakSanitizer reports anything left.
    EXPECT_THROW(
        {
            vusdo::ChannelRecordList<vusdo::ChannelCapabilityNodes> list;
            list.build(2, [](size_t position) {
                // At position 1 the new record is already allocated when the exception is thrown.
                // Its unique_ptr frees it during unwinding, while the record from position 0
                // belongs to the list and goes with it. The exception has to leave build() with
                // its type unchanged.
                auto record = std::make_unique<vusdo::ChannelCapabilityNodes>();
                if (position == 1) throw std::bad_alloc();
                return record;
            });
        },
        std::bad_alloc);
}

TEST(ChannelReaders, OneRecruiterPerChannelInChannelOrder) {
    vusdo::CapabilityNodes capabilities(2);
    // Different ranges for the two channels, so that exchanged or repeated readers would give a
    // wrong value below.
    write(capabilities.channels[0].nominalUserRange, vusdo::Interval{-1.0, 1.0});
    write(capabilities.channels[1].nominalUserRange, vusdo::Interval{-2.0, 2.0});
    // The pointer to member picks which node to take from each channel's record, so one function
    // serves the different per-channel nodes.
    const auto readers = vusdo::collectChannelNodeReaders(
        capabilities.channels, &vusdo::ChannelCapabilityNodes::nominalUserRange);
    // Fatal, because the next lines index the list. Reader n belongs to channel n.
    ASSERT_EQ(readers.size(), 2u);
    // An entry refers to the node instead of holding its value; the value is read when a reader is
    // recruited from it. The group must therefore outlive the collected list.
    EXPECT_EQ(readers[0].get().recruitCoercedReader().getCoerced(), (vusdo::Interval{-1.0, 1.0}));
    EXPECT_EQ(readers[1].get().recruitCoercedReader().getCoerced(), (vusdo::Interval{-2.0, 2.0}));
    // Without channels the result is an empty list and not an error.
    vusdo::CapabilityNodes none(0);
    EXPECT_TRUE(
        vusdo::collectChannelNodeReaders(none.channels, &vusdo::ChannelCapabilityNodes::actualRange)
            .empty());
}

}  // namespace
