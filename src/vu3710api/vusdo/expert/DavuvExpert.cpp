/*
 * Wires a scope session's attributes, device limits and settings into three dependency roots and
 * drives the hardware from them. Builders on the verify root turn the user's attribute values into
 * coerced settings, those on the commit root hand the settings to the hardware, and those on the
 * fetch root work out the parameters of a fetch. The roots share the node groups acquisition and
 * capabilities, so a value written under one root is read under another. The constructor registers
 * the builders in one fixed sequence; after that verify(), commit() and resolveFetchParameters()
 * each resolve their own root and do not call one another. commit() also brings the signal routes
 * up before it resolves its root.
 */
#include "vusdo/expert/DavuvExpert.h"

#include <stdexcept>

#include "dsi/builders/BandwidthBuilder.h"
#include "dsi/builders/NonAttributeVectorChoiceBuilder.h"
#include "dsi/builders/VectorChoiceBuilder.h"
#include "dsi/builders/VerticalOffsetBuilder.h"
#include "dsi/builders/VerticalRangeBuilder.h"
#include "midt/Serializer.h"
#include "vuDavuv3710Attributes.h"
#include "vusdo/builders/AbsoluteSampleClockOffsetCommitBuilder.h"
#include "vusdo/builders/AllowedTriggerSourcesBuilder.h"
#include "vusdo/builders/AnalogTriggerLevelBuilder.h"
#include "vusdo/builders/BooleanMuxBuilder.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/ClockingBuilders.h"
#include "vusdo/builders/ClockingCommitBuilder.h"
#include "vusdo/builders/ClockingTerminalCoercion.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/EnabledChannelMask.h"
#include "vusdo/builders/EnabledChannelsBuilder.h"
#include "vusdo/builders/ExportedReferenceClockBuilder.h"
#include "vusdo/builders/FetchBuilders.h"
#include "vusdo/builders/GreaterThanZeroBuilder.h"
#include "vusdo/builders/HoldoffBuilder.h"
#include "vusdo/builders/HorizontalBuilders.h"
#include "vusdo/builders/LockstepBuilder.h"
#include "vusdo/builders/LockstepRefToRefHoldoffBuilder.h"
#include "vusdo/builders/LockstepTriggerBuilder.h"
#include "vusdo/builders/LockstepTriggerCommitBuilder.h"
#include "vusdo/builders/MemoryVerificationBuilder.h"
#include "vusdo/builders/MinLockstepTimebaseAdjustmentBuilder.h"
#include "vusdo/builders/MuxBuilder.h"
#include "vusdo/builders/NumberOfEnabledChannels.h"
#include "vusdo/builders/RangeToInterval.h"
#include "vusdo/builders/RecordsCommitBuilder.h"
#include "vusdo/builders/ReferenceTriggerCommitBuilder.h"
#include "vusdo/builders/SimulationBuilder.h"
#include "vusdo/builders/TimeQualifiedTriggerBuilder.h"
#include "vusdo/builders/TriggerBuilders.h"
#include "vusdo/builders/TriggerSettings.h"
#include "vusdo/builders/TriggerSlopeBuilder.h"
#include "vusdo/builders/TriggerTypeBuilder.h"
#include "vusdo/builders/TriggerWindowModeBuilder.h"
#include "vusdo/expert/ChannelReaders.h"
#include "vusdo/expert/TerminalNameRules.h"
#include "vusdo/session/ClockingTerminalNames.h"
#include "vusdo/session/DeviceAttributeSet.h"

namespace vusdo {

// The attribute set is kept by pointer and the builders link to its nodes, so it must outlive the
// expert. Members are initialised in the order the class declares them, whatever the order written
// here. Two dependencies rest on that: destinationRoutes needs a constructed verifyRoot, and
// routeSources needs sourceRoutes to be filled already.
DavuvExpert::DavuvExpert(DeviceAttributeSet& attributes, HardwareInterface* hardware,
                         rocout::RoCoSessionInterface* routeSession,
                         const std::string& ioResourceDescriptor,
                         const std::string& routeDeviceName, int32_t sessionIdentifier,
                         const TerminalNameMapper& mapper, const RouteGroupFactory& routeFactory)
    : attributes(&attributes),
      acquisition(attributes.channelCount),
      capabilities(attributes.channelCount),
      hardware(checkedHardware(hardware)),
      routeSession(routeSession),
      sourceRoutes(makeSourceRoutes(routeFactory, {routeSession, routeDeviceName, mapper})),
      verifyRoot("Verify Root Node"),
      destinationRoutes(makeDestinationRoutes(routeFactory, {routeSession, routeDeviceName, mapper},
                                              attributes.exportedTerminals,
                                              verifyRoot.getDependency())),
      commitRoot("Commit Root Node"),
      fetchRoot("Fetch Root Node"),
      ioResourceDescriptor("IO Resource Descriptor", ioResourceDescriptor),
      routeSources(*sourceRoutes),
      sessionIdentifier(sessionIdentifier) {
    // A constructor that throws never gets its destructor run; only the members already built are
    // destroyed. The handler therefore has to do the destructor's work on the builders itself
    // before it passes the error on.
    try {
        // The four steps run in the order of the sequence numbers: [1] to [20] per channel, [21]
        // to [159] for the session, the gate [160], then [161] and [162].
        registerChannelBuilders();
        registerSessionBuilders(routeDeviceName);
        installCommitGate();
        registerFinalVerifyBuilders();
    } catch (...) {
        // The builders must go before the members are unwound, because they hold links to nodes in
        // acquisition, capabilities and the other members.
        deleteAllBuilders();
        throw;
    }
}

// Every builder goes before any node it links to (among them the IO resource
// descriptor, which is destroyed before the roots): the fetch root's, the
// commit root's with the gate, then the verify root's.
DavuvExpert::~DavuvExpert() {
    deleteAllBuilders();
}

// Shared by the destructor and the constructor's failure path, so it must cope with roots that
// hold only some of their builders, or none. It is noexcept: an exception escaping from here would
// end the program.
void DavuvExpert::deleteAllBuilders() noexcept {
    fetchRoot.deleteBuilders();
    commitRoot.deleteBuilders();
    verifyRoot.deleteBuilders();
}

// Returns its argument so that the check can stand in the initialiser list. A null pointer thus
// fails before any builder is registered, and the registration methods can dereference hardware
// without testing it again.
HardwareInterface* DavuvExpert::checkedHardware(HardwareInterface* hardware) {
    if (hardware == nullptr) throw std::invalid_argument("the scope expert needs the hardware");
    return hardware;
}

// The factory may have no maker for source routes, or its maker may return null; both cases give a
// NoSourceRoutes object. sourceRoutes is therefore not null after construction, which the
// constructor relies on when it dereferences it for routeSources, as do commit() and
// invalidateCommit(). An exception from the maker passes through.
std::unique_ptr<SourceRouteGroup> DavuvExpert::makeSourceRoutes(const RouteGroupFactory& factory,
                                                                const RouteGroupContext& context) {
    if (!factory.makeSourceRoutes) return std::make_unique<NoSourceRoutes>();
    auto routes = factory.makeSourceRoutes(context);
    if (!routes) return std::make_unique<NoSourceRoutes>();
    return routes;
}

// Falls back to NoDestinationRoutes in the same two cases as makeSourceRoutes(). The maker also
// receives the exported terminal attributes and the verify root's dependency, so the group can tie
// itself to the verify root. That is why verifyRoot must exist before this call.
std::unique_ptr<DestinationRouteGroup> DavuvExpert::makeDestinationRoutes(
    const RouteGroupFactory& factory, const RouteGroupContext& context,
    ExportedTerminalAttributes& exportedTerminals, midt::Dependency& verifyRoot) {
    if (!factory.makeDestinationRoutes) return std::make_unique<NoDestinationRoutes>();
    auto routes = factory.makeDestinationRoutes(context, exportedTerminals, verifyRoot);
    if (!routes) return std::make_unique<NoDestinationRoutes>();
    return routes;
}

// The builders are numbered by their place in the expert's one registration
// sequence across the three roots; the numbers in the comments below are that
// sequence. Per channel: [1] to [20] ([10] on the fetch root).
void DavuvExpert::registerChannelBuilders() {
    // A channel's builders are registered together, so [1] to [20] repeat per channel. Two
    // channels give 40 builders here: 19 each on the verify root and one each on the fetch root.
    for (size_t position = 0; position < attributes->channels.size(); ++position) {
        registerChannelBuilders(position);
    }
}

// Position indexes three parallel lists: the session's channel attributes, the device limits and
// the acquisition settings. The last two were sized from channelCount while the loop runs over
// channels.size(), so the two counts have to agree. ChannelRecordList does not check its index.
void DavuvExpert::registerChannelBuilders(size_t position) {
    auto& verify = verifyRoot.getDependency();
    ChannelAttributes& channel = attributes->channels[position];
    ChannelCapabilityNodes& limits = capabilities.channels[position];
    ChannelAcquisitionNodes& settings = acquisition.channels[position];
    // Several builders only carry a value from one node to another. They use this function, which
    // returns its argument unchanged for whichever type the builder is instantiated with.
    const auto identity = [](auto value) { return value; };

    // [1] probe attenuation
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &checkGreaterThanZero,
                                             channel.probeAttenuation, limits.probeAttenuation));
    // [2] vertical range
    verifyRoot.addBuilder(std::make_unique<dsi::VerticalRangeBuilder>(
        verify, channel.verticalRange, limits.allowedVerticalRanges, limits.probeAttenuation,
        settings.verticalRange));
    // [3] vertical offset
    verifyRoot.addBuilder(std::make_unique<dsi::VerticalOffsetBuilder>(
        verify, channel.verticalOffset, limits.maximumOffset, limits.probeAttenuation,
        settings.verticalOffset));
    // [4] bandwidth, [5] its setting
    verifyRoot.addBuilder(std::make_unique<dsi::BandwidthBuilder>(
        verify, channel.maxInputFrequency, limits.allowedBandwidths, limits.defaultBandwidth));
    // The bandwidth builder above is given no settings node, unlike those for range and offset, so
    // this second builder copies the channel's maximum input frequency into the setting.
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<double, double>(
        verify, identity, channel.maxInputFrequency, settings.bandwidth));
    // [6] coupling, [7] impedance
    verifyRoot.addBuilder(std::make_unique<dsi::VectorChoiceBuilder<VerticalCoupling>>(
        verify, channel.verticalCoupling, defaults.allowedCouplings, settings.coupling));
    // The allowed impedances come from this channel's own limits, whereas the allowed couplings
    // above come from defaults and are the same for all channels.
    verifyRoot.addBuilder(std::make_unique<dsi::VectorChoiceBuilder<double>>(
        verify, channel.inputImpedance, limits.allowedImpedances, settings.impedance));
    // [8] nominal range at the input, [9] nominal range the user sees
    verifyRoot.addBuilder(makeBinaryFunctionBuilder<double, double, Interval>(
        verify, &rangeToInterval, settings.verticalRange, settings.verticalOffset,
        limits.nominalRange));
    // The same function runs on two pairs of values: [8] takes range and offset from the
    // acquisition settings, [9] from the attributes the user sees. Keep them apart: trigger levels
    // are checked against the user range of [9], by way of the mux [63].
    verifyRoot.addBuilder(makeBinaryFunctionBuilder<double, double, Interval>(
        verify, &rangeToInterval, channel.verticalRange, channel.verticalOffset,
        limits.nominalUserRange));
    // [10] the fetch scaling of the channel's codes
    ChannelScalingNodes& scaling = acquisition.fetchNodes.scaling[position];
    // This one belongs to the fetch root because the number of bits depends on the data type of
    // the fetch, which [83] turns into bitsInFetch. Note that [83] is registered later than this
    // reader: a builder's place in the sequence does not tell the direction in which data flows.
    fetchRoot.addBuilder(makeBuilderAdapter(fetchRoot.getDependency(), &computeChannelScaling,
                                            limits.actualRange, capabilities.bitsInFetch,
                                            scaling.gain, scaling.offset));
    // [11] the scaling attributes, [12] the normalisation attributes
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeChannelScaling, limits.actualRange,
                                             attributes->acquisition.binarySampleWidth,
                                             channel.scalingGain, channel.scalingOffset));
    // Unlike [11], which needs the actual range alone, the normalisation compares the nominal user
    // range with the actual one. Both use the acquisition's sample width and not the fetch's, so
    // they can stay on the verify root.
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &computeRangeAdjustment, limits.nominalUserRange,
                           limits.actualRange, attributes->acquisition.binarySampleWidth,
                           channel.normalizationGain, channel.normalizationOffset));
    // [13] digital correction, [14] digital range adjustment
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<bool, bool>(
        verify, identity, channel.hwCalibrationEnabled, settings.digitalCorrectionEnabled));
    // The channel factor is passed on as it is; no check or limit is applied to it at this point.
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<double, double>(
        verify, identity, channel.channelFactor, settings.digitalRangeAdjust));
    // [15] to [20] settings this device does not offer keep their defaults
    verifyRoot.addBuilder(
        makeDefaultEnforcerBuilder(verify, channel.ddcEnabled, kErrorInvalidValue));
    // Each of these builders gets only the attribute and the error code to report. No settings
    // node is attached, so nothing further along reads a value from them.
    verifyRoot.addBuilder(makeDefaultEnforcerBuilder(verify, channel.channelTerminalConfiguration,
                                                     kErrorInvalidValue));
    verifyRoot.addBuilder(
        makeDefaultEnforcerBuilder(verify, channel.ditherEnabled, kErrorInvalidValue));
    verifyRoot.addBuilder(
        makeDefaultEnforcerBuilder(verify, channel.bandpassFilterEnabled, kErrorInvalidValue));
    verifyRoot.addBuilder(
        makeDefaultEnforcerBuilder(verify, channel.signalCondGain, kErrorInvalidValue));
    verifyRoot.addBuilder(
        makeDefaultEnforcerBuilder(verify, channel.signalCondOffset, kErrorInvalidValue));
}

// [21] to [46]: acquisition and horizontal settings ([40] is the commit
// root's trigger-delay action).
void DavuvExpert::registerAcquisitionBuilders() {
    // The main path here runs from reference position and record length to the pretrigger and
    // posttrigger counts, and from the holdoff and delay times to FPGA clock counts. Many inputs,
    // such as the FPGA clock rate, the ADC rate's divisor and the record length, are written by
    // builders that registerClockingBuilders() adds later.
    auto& verify = verifyRoot.getDependency();
    HorizontalAttributes& horizontal = attributes->horizontal;
    TriggerAttributes& triggerAttributes = attributes->trigger;
    MiscellaneousAttributes& miscellaneous = attributes->miscellaneous;
    TriggerNodes& trigger = acquisition.trigger;
    const auto identity = [](auto value) { return value; };
    // The attribute is taken by reference because the builder has to link to the session's own
    // attribute and not to a copy. The parameter is generic since the attributes passed below have
    // different value types.
    const auto enforceDefault = [&](auto& attribute) {
        verifyRoot.addBuilder(makeDefaultEnforcerBuilder(verify, attribute, kErrorInvalidValue));
    };

    // [21] to [26]
    enforceDefault(attributes->acquisition.binarySampleWidth);
    enforceDefault(miscellaneous.dataTransferMaximumBandwidth);
    enforceDefault(miscellaneous.dataTransferPreferredPacketSize);
    enforceDefault(horizontal.numberOfRecordsIsFinite);
    enforceDefault(miscellaneous.onboardMemoryEnabled);
    enforceDefault(attributes->sampleClockOffset.sampClkRelativeDelay);
    // [27] sample clock export terminal
    verifyRoot.addBuilder(makeBuilderAdapter(
        verify, &coerceClockingTerminal, capabilities.allowedSampleClockDestinations,
        attributes->clocking.exportSampClkOutputTerm, capabilities.sampleClockExportTerminal));
    // [28] high-resolution trigger
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeHighResolutionTrigger,
                                             horizontal.refTrigTdcEnable, trigger.triggerType,
                                             trigger.highResolutionTrigger));
    // [29] reference position, [30] its split of the record
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &checkReferencePosition, horizontal.horzRecordRefPosition));
    // Both counts land in capabilities as intermediate results. [32] copies the pretrigger count
    // into the acquisition settings, while [33] first adds the residual delay to the posttrigger
    // count.
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &computePretriggerSamples, horizontal.horzRecordRefPosition,
                           horizontal.horzRecordLength, capabilities.pretriggerSamples,
                           capabilities.posttriggerSamples));
    // [31] device time tick
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeTimestampPeriod,
                                             capabilities.adcSampleRate,
                                             horizontal.deviceTimeTickPeriod));
    // [32] pretrigger samples, [33] posttrigger samples with the residual delay
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<unsigned long, unsigned long>(
        verify, identity, capabilities.pretriggerSamples, acquisition.pretriggerSamples));
    // The trigger delay is programmed in whole FPGA clocks, so [39] leaves a remainder in seconds.
    // That remainder is covered here by extra posttrigger samples at the actual sample rate;
    // without them the end of the wanted window could lie beyond the acquired data.
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &addResidualDelaySamples, capabilities.posttriggerSamples,
                           horizontal.horzSampleRate, acquisition.fetchNodes.residualDelay,
                           acquisition.posttriggerSamples));
    // [34] enabled channel count
    verifyRoot.addBuilder(std::make_unique<NumberOfEnabledChannels>(
        verify,
        collectChannelAttributeReaders(attributes->channels, &ChannelAttributes::channelEnabled),
        acquisition.enabledChannels));
    // [35] minimum reference-to-reference holdoff, [36] and [37] the holdoffs
    verifyRoot.addBuilder(makeBuilderAdapter(
        verify, &computeMinimumRefToRefHoldoff, trigger.highResolutionTrigger,
        acquisition.fpgaClockRate, capabilities.triggerInterpolatorRearmTime,
        capabilities.minimumRefToRefHoldoffCycles, capabilities.minimumRefToRefHoldoffTime));
    // The minimum is the one [35] computes, which depends on whether the high-resolution trigger
    // is in use. The user's time is turned into clocks through the ADC rate and the ratio of
    // sample clock to FPGA clock.
    verifyRoot.addBuilder(std::make_unique<HoldoffBuilder<unsigned long, 64>>(
        verify, capabilities.minimumRefToRefHoldoffTime, capabilities.adcSampleRate,
        capabilities.sampleClockToFpgaClockRatio, triggerAttributes.triggerHoldoff,
        acquisition.refToRefHoldoffClocks));
    // Same conversion as the holdoff above, but with the start-to-reference minimum taken from
    // capabilities instead of one computed by [35]. The two clock counts go to the hardware
    // together in registerClockingCommitBuilders().
    verifyRoot.addBuilder(std::make_unique<HoldoffBuilder<unsigned long, 64>>(
        verify, capabilities.minimumStartToRefHoldoff, capabilities.adcSampleRate,
        capabilities.sampleClockToFpgaClockRatio, triggerAttributes.startToRefTriggerHoldoff,
        acquisition.startToRefHoldoffClocks));
    // [38]
    enforceDefault(triggerAttributes.endOfRecordToAdvanceTriggerHoldoff);
    // [39] trigger delay in FPGA clocks and the residual seconds
    verifyRoot.addBuilder(makeBuilderAdapter(
        verify, &coerceTriggerDelay, triggerAttributes.triggerDelayTime, trigger.triggerDelayClocks,
        acquisition.fpgaClockRate, acquisition.fetchNodes.residualDelay));
    // [40] (commit) the trigger delay
    commitRoot.addBuilder(makeUnaryActionBuilder(commitRoot.getDependency(),
                                                 trigger.triggerDelayClocks, *hardware,
                                                 &HardwareInterface::setTriggerDelay));
    // [41] auto-trigger waits
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &computeAutoTriggerWaits, acquisition.fpgaClockRate,
                           defaults.autoTriggerLongWaitTime, defaults.autoTriggerShortWaitTime,
                           trigger.autoTriggerLongWaitTime, trigger.autoTriggerShortWaitTime));
    // [42] auto triggering needs a single record
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &checkTriggerModifierRecords,
                                             triggerAttributes.triggerModifier,
                                             horizontal.horzNumRecords));
    // Called in the middle of this method to keep [43] to [45] at their place in the sequence.
    // They go on the commit root although the builders around them go on the verify root.
    registerTriggerCommitBuilders();
    // [46] interleave factor
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeInterleaveFactor,
                                             acquisition.enabledChannels,
                                             acquisition.interleaveFactor));
}

// [47] to [79]: the trigger.
void DavuvExpert::registerTriggerBuilders() {
    // The trigger source runs through a chain: the qualified name is stripped, matched against the
    // allowed sources, turned into a channel, and that channel selects the ranges and the
    // resolution used for the levels. A change to one link affects the links after it, so follow
    // the nodes rather than the order of the calls.
    auto& verify = verifyRoot.getDependency();
    TriggerAttributes& settings = attributes->trigger;
    TriggerNodes& trigger = acquisition.trigger;
    // The builder is taken by value and moved on, so ownership ends up with the verify root, which
    // deletes it in deleteBuilders().
    const auto add = [this](auto builder) { verifyRoot.addBuilder(std::move(builder)); };

    // [47] type, [48] slope, [49] window mode
    add(std::make_unique<TriggerTypeBuilder>(verify, *hardware, settings.triggerType,
                                             trigger.triggerType));
    // Slope and window mode take the node trigger.triggerType, the result of [47], and not the
    // attribute the user set, so they follow the type that was accepted.
    add(std::make_unique<TriggerSlopeBuilder>(verify, settings, trigger.triggerType,
                                              trigger.triggerSlope));
    add(std::make_unique<TriggerWindowModeBuilder>(
        verify,
        std::vector<TriggerWindowMode>{TriggerWindowMode::Entering, TriggerWindowMode::Leaving,
                                       TriggerWindowMode::Either},
        settings.triggerWindowMode, trigger.triggerType, trigger.windowMode));
    // [50] to [53] choices among allowed values
    add(std::make_unique<dsi::VectorChoiceBuilder<TriggerCoupling>>(
        verify, settings.triggerCoupling, capabilities.allowedTriggerCouplings,
        trigger.triggerCoupling));
    // The chosen modifier is stored in the node named autoTrigger. Treat that node as holding a
    // TriggerModifier, not a yes or no.
    add(std::make_unique<dsi::VectorChoiceBuilder<TriggerModifier>>(
        verify, settings.triggerModifier, defaults.allowedTriggerModifiers, trigger.autoTrigger));
    // The attribute is passed twice, once as the value asked for and once as the place for the
    // chosen value. The commit builder [45] later reads it from there, so there is no separate
    // settings node. The acquisition type below is handled in the same way.
    add(std::make_unique<dsi::VectorChoiceBuilder<CalSignal>>(
        verify, attributes->miscellaneous.calSignal, defaults.allowedCalSignals,
        attributes->miscellaneous.calSignal));
    add(std::make_unique<dsi::VectorChoiceBuilder<AcquisitionType>>(
        verify, attributes->acquisition.acquisitionType, defaults.allowedAcquisitionTypes,
        attributes->acquisition.acquisitionType));
    // [54] to [57] the trigger source and the reference trigger's route
    add(std::make_unique<AllowedTriggerSourcesBuilder>(verify, attributes->channelCount,
                                                       settings.triggerType,
                                                       capabilities.allowedTriggerSources));
    // The name has to be stripped first because the next builder compares it with the list from
    // [54]. The descriptor is a node of the expert itself, which is one reason the builders must
    // be deleted before the members.
    add(makeBuilderAdapter(verify, &unqualifyTerminalName, settings.triggerSource,
                           ioResourceDescriptor, capabilities.unqualifiedTriggerSource));
    // The unqualified source stands for the trigger source attribute: a
    // refused one names it.
    add(std::make_unique<dsi::NonAttributeVectorChoiceBuilder<std::string>>(
        verify, capabilities.unqualifiedTriggerSource, capabilities.allowedTriggerSources,
        trigger.triggerSource, VUSCOPE_ATTR_TRIGGER_SOURCE));
    // The terminal depends on both the accepted source and the trigger type. It is written into
    // the routeSources node for the reference trigger, so the choice made during verify takes
    // effect when commit() connects the source routes.
    add(makeBuilderAdapter(verify, &selectRouteSourceTerminal, trigger.triggerSource,
                           trigger.triggerType, routeSources.referenceTrigger));
    // [58]
    add(makeDefaultEnforcerBuilder(verify, attributes->miscellaneous.fiveVoltOutputTerminal,
                                   kErrorInvalidValue));
    // [59] window level order, [60] runt threshold order
    add(makeBuilderAdapter(verify, &checkWindowLevelOrder, settings.triggerType,
                           settings.triggerWindowLowLevel, settings.triggerWindowHighLevel));
    // The trigger type is passed along so that the order of the thresholds needs to hold only when
    // the type in use has them.
    add(makeBuilderAdapter(verify, &checkRuntThresholdOrder, settings.triggerType,
                           settings.runtLowThreshold, settings.runtHighThreshold));
    // [61] trigger channel, [62] time qualifiers
    add(makeBuilderAdapter(verify, &triggerSourceToChannel, trigger.triggerSource,
                           trigger.analogTriggerChannel));
    // The limits are set by the user as times but stored as sample counts, so the builder also
    // needs the ADC rate. Both limits and the condition are written by one builder, which keeps
    // them in step.
    add(std::make_unique<TimeQualifiedTriggerBuilder>(
        verify, settings, capabilities.adcSampleRate, trigger.timeQualifierCondition,
        trigger.timeQualifierMinimumSamples, trigger.timeQualifierMaximumSamples));
    // [63] to [65] the trigger channel's ranges and resolution
    add(std::make_unique<MuxBuilder<Interval>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels, &ChannelCapabilityNodes::nominalUserRange),
        trigger.nominalTriggerChannelRange));
    // The readers are collected in channel order, so the entry at index 2 belongs to channel
    // position 2, and reordering the list would pick another channel's range. The list holds
    // references; they stay valid because the channel records are owned through pointers and do
    // not move when their list grows.
    add(std::make_unique<MuxBuilder<Interval>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels, &ChannelCapabilityNodes::actualRange),
        trigger.actualTriggerChannelRange));
    // The resolution belongs to the trigger channel's data path, so it is selected per channel
    // like the ranges. Its result goes to the level quantisation in [78].
    add(std::make_unique<MuxBuilder<unsigned int>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels,
                                  &ChannelCapabilityNodes::channelDatapathResolution),
        capabilities.triggerLevelResolution));
    // [66] to [73] the levels of the trigger type in use lie in the trigger
    // channel's nominal range
    using LevelCheck =
        void (*)(midt::CoercedReaderAccessor<TriggerType>&, midt::CoercedReaderAccessor<Interval>&,
                 midt::AttributeDesiredReaderAccessor<double>&);
    // Each row ties one type-specific check to one level attribute; the eight rows make up [66] to
    // [73]. The plain trigger level appears four times, for edge, hysteresis, glitch and width,
    // while window and runt have two levels each. Since a check is tied to one trigger type, a
    // level left over from another type need not lie in range. A new trigger type with a level
    // needs its own row.
    const std::pair<LevelCheck, midt::DesiredReaderAttributeRecruiterInterface<double>*>
        levelChecks[] = {
            {&checkTriggerLevelIfEdge, &settings.triggerLevel},
            {&checkTriggerLevelIfHysteresis, &settings.triggerLevel},
            {&checkTriggerLevelIfWindow, &settings.triggerWindowLowLevel},
            {&checkTriggerLevelIfWindow, &settings.triggerWindowHighLevel},
            {&checkTriggerLevelIfGlitch, &settings.triggerLevel},
            {&checkTriggerLevelIfWidth, &settings.triggerLevel},
            {&checkTriggerLevelIfRunt, &settings.runtLowThreshold},
            {&checkTriggerLevelIfRunt, &settings.runtHighThreshold},
        };
    // The range passed in is the nominal user range of the selected channel, which is on the same
    // scale as the user's levels. The table may go out of scope afterwards, because the adapter is
    // given the attribute itself and not the pointer to it.
    for (const auto& [check, level] : levelChecks) {
        add(makeBuilderAdapter(verify, check, settings.triggerType,
                               trigger.nominalTriggerChannelRange, *level));
    }
    // [74] hysteresis band, [75] hysteresis in use
    add(makeBuilderAdapter(verify, &checkTriggerHysteresis, settings.triggerType,
                           settings.triggerSlope, trigger.nominalTriggerChannelRange,
                           settings.triggerLevel, settings.triggerHysteresis));
    // The check above works on the user's values alone; this builder settles the hysteresis for
    // the trigger type and leaves it in capabilities, from where it is also wired into [78].
    add(makeBuilderAdapter(verify, &computeTriggerHysteresis, settings.triggerType,
                           trigger.nominalTriggerChannelRange, settings.triggerHysteresis,
                           capabilities.triggerHysteresis,
                           capabilities.defaultTriggerHysteresisFraction));
    // [76], [77] level codes, the user's DAC values where set
    add(makeBuilderAdapter(verify, &applyTriggerDacOverride, settings.trigLowDac,
                           capabilities.triggerLowLevel, trigger.triggerLowLevel));
    // The codes travel in two stages: [78] leaves the computed ones in capabilities, and these two
    // builders pass on either those or the user's DAC value. The commit builder [44] is handed the
    // trigger nodes, so an override takes effect only if it goes through this stage.
    add(makeBuilderAdapter(verify, &applyTriggerDacOverride, settings.trigHighDac,
                           capabilities.triggerHighLevel, trigger.triggerHighLevel));
    // [78] levels quantised to the trigger resolution
    add(std::make_unique<AnalogTriggerLevelBuilder>(
        verify,
        AnalogTriggerLevelBuilder::Wiring{
            settings.triggerType, settings.triggerSlope, capabilities.triggerHysteresis,
            trigger.actualTriggerChannelRange, capabilities.triggerLevelResolution,
            settings.triggerLevel, settings.triggerHysteresis, settings.triggerWindowLowLevel,
            settings.triggerWindowHighLevel, settings.runtLowThreshold, settings.runtHighThreshold,
            capabilities.triggerLowLevel, capabilities.triggerHighLevel}));
    // [79]
    add(std::make_unique<EnabledChannelMask>(
        verify,
        collectChannelAttributeReaders(attributes->channels, &ChannelAttributes::channelEnabled),
        acquisition.enabledChannelMask));
}

// [89] to [139]: memory, clocking and synchronisation ([140] to [153] follow
// in registerSessionBuilders).
void DavuvExpert::registerClockingBuilders() {
    // The core of this method is the rate chain. The requested rate [113] gives the internal
    // decimation [119], the clock source decides between internal and external values [120] and
    // [121], and from those follow the FPGA clock rate, the sample rate and the record length
    // [122] to [124]. The memory check [102] and the fetch parameters then use the results. A few
    // commit builders are registered along the way to keep their sequence numbers.
    auto& verify = verifyRoot.getDependency();
    HorizontalAttributes& horizontal = attributes->horizontal;
    ClockingAttributes& clocking = attributes->clocking;
    SyncLibraryAttributes& sync = attributes->syncLibrary;
    AlignmentAttributes& alignment = attributes->alignment;
    AcquisitionAttributes& acquisitionSettings = attributes->acquisition;
    const auto add = [this](auto builder) { verifyRoot.addBuilder(std::move(builder)); };
    const auto terminalIs = [](ClockingTerminal value) {
        return [value](ClockingTerminal terminal) { return terminal == value; };
    };
    // The returned predicate holds its own copy of the terminal. That matters because the builder
    // keeps the predicate and calls it after this method has returned.
    const auto terminalIsNot = [](ClockingTerminal value) {
        return [value](ClockingTerminal terminal) { return terminal != value; };
    };
    const auto identity = [](auto value) { return value; };

    // [89] fetch FIFO depth
    add(makeBuilderAdapter(
        verify, &coerceDataTransferBlockSize, acquisitionSettings.dataTransferBlockSize,
        acquisitionSettings.binarySampleWidth, capabilities.fetchFifoDepthInBytes));
    // [90] (commit) the fetch FIFO
    commitRoot.addBuilder(makeUnaryActionBuilder(commitRoot.getDependency(),
                                                 capabilities.fetchFifoDepthInBytes, *hardware,
                                                 &HardwareInterface::configureFetchFifo));
    // [97] reference clock source, [98] whether it is "no source"
    add(makeBuilderAdapter(verify, &coerceClockingTerminal,
                           capabilities.allowedReferenceClockSources, clocking.inputClockSource,
                           capabilities.referenceClockSource));
    // The flag is true when there is no reference clock. [130] stores the opposite of the same
    // comparison in another attribute, so the two must change together.
    add(makeUnaryFunctionBuilder<ClockingTerminal, bool>(
        verify, terminalIs(ClockingTerminal::NoSource), capabilities.referenceClockSource,
        sync.synchronizationFlag12240));
    // [99] DMA timeout
    add(makeUnaryFunctionBuilder<unsigned int, int>(verify, &computeDmaTimeout,
                                                    capabilities.fetchFifoDepthInBytes,
                                                    acquisition.fetchNodes.dmaTimeoutMs));
    // [100] reference clock rate, [101] sample clock source
    add(makeBuilderAdapter(verify, &coerceReferenceClockRate, capabilities.referenceClockSource,
                           clocking.refClkRate, acquisition.referenceClockRate));
    // The same coercion serves four terminals: reference clock source, sample clock source and
    // both export terminals. They differ in the list of allowed terminals, and a terminal allowed
    // for one need not be allowed for another.
    add(makeBuilderAdapter(verify, &coerceClockingTerminal, capabilities.allowedSampleClockSources,
                           clocking.sampClkTimebaseSrc, capabilities.sampleClockSource));
    // [102] records against the onboard memory
    add(std::make_unique<MemoryVerificationBuilder>(
        verify, *hardware,
        MemoryVerificationBuilder::Wiring{
            horizontal.horzRecordLength, acquisition.pretriggerSamples,
            horizontal.allowMoreRecordsThanMemory, capabilities.recordPaddingInSamples,
            acquisition.interleaveFactor, acquisitionSettings.binarySampleWidth,
            horizontal.horzNumRecords, acquisition.numberOfRecords,
            capabilities.lockstepPretriggerSamples, capabilities.lockstepPosttriggerSamples}));
    // [106] to [111] start, advance and arm-reference trigger types and routes
    add(makeBuilderAdapter(verify, &mapTriggerSourceToKind,
                           attributes->startTriggerSource.acqArmSource,
                           capabilities.startTriggerType));
    // Each trigger takes a pair of builders: the first maps the source name to a kind, the second
    // uses the name and the kind to find the terminal to route. The kind is kept in a node of its
    // own because the commit builders [103] to [105] read it as well.
    add(makeBuilderAdapter(verify, &selectRouteSourceTerminal,
                           attributes->startTriggerSource.acqArmSource,
                           capabilities.startTriggerType, routeSources.startTrigger));
    add(makeBuilderAdapter(verify, &mapTriggerSourceToKind, attributes->trigger.advTrigSrc,
                           capabilities.advanceTriggerType));
    add(makeBuilderAdapter(verify, &selectRouteSourceTerminal, attributes->trigger.advTrigSrc,
                           capabilities.advanceTriggerType, routeSources.advanceTrigger));
    add(makeBuilderAdapter(verify, &mapTriggerSourceToKind, attributes->trigger.armRefTrigSrc,
                           capabilities.armReferenceTriggerType));
    add(makeBuilderAdapter(verify, &selectRouteSourceTerminal, attributes->trigger.armRefTrigSrc,
                           capabilities.armReferenceTriggerType, routeSources.armTrigger));
    // These go on the commit root and read the three kinds written by the verify builders just
    // above.
    registerTriggerSourceCommitBuilders();
    // [112] absolute sample clock offset
    add(makeBuilderAdapter(verify, &checkAbsoluteSampleClockOffset,
                           capabilities.onboardSampleClockRate,
                           attributes->sampleClockOffset.absoluteSampleClockOffset,
                           acquisition.absoluteSampleClockOffset));
    // [113] requested sample rate
    add(makeBuilderAdapter(verify, &coerceTimePerRecord, horizontal.minSampleRate,
                           horizontal.horzMinNumPts, horizontal.horzTimePerRecord,
                           capabilities.userRequestedSampleRate));
    // [114] external sample clock, [115] and [116] its flags
    add(makeUnaryFunctionBuilder<ClockingTerminal, bool>(
        verify, [](ClockingTerminal terminal) { return isNonDefaultClockingTerminal(terminal); },
        capabilities.sampleClockSource, capabilities.externalSampleClockInUse));
    // The one flag from [114] is copied to two synchronisation attributes. It also steers the
    // muxes [120] and [121] and is an input to the checks [125] to [127], so a change to its
    // condition reaches all of these.
    add(makeUnaryFunctionBuilder<bool, bool>(
        verify, identity, capabilities.externalSampleClockInUse, sync.synchronizationFlag12238));
    add(makeUnaryFunctionBuilder<bool, bool>(
        verify, identity, capabilities.externalSampleClockInUse, sync.synchronizationFlag12239));
    // [117], [118] clock terminals in conflict
    add(makeBuilderAdapter(verify, &checkReferenceClockGivenSampleClock,
                           capabilities.referenceClockSource, capabilities.sampleClockSource));
    // The same function compares a different pair here: the sample clock source, which stood
    // second above, now stands first, and the terminal that exports the reference clock stands
    // second. The order of the arguments is part of the check.
    add(makeBuilderAdapter(verify, &checkReferenceClockGivenSampleClock,
                           capabilities.sampleClockSource,
                           capabilities.referenceClockExportTerminal));
    // [119] internal decimation, [120] decimation, [121] sample clock rate
    add(makeBuilderAdapter(
        verify, &coerceInternalDecimationFactor, capabilities.userRequestedSampleRate,
        defaults.maximumAllowableDecimation, capabilities.externalSampleClockInUse,
        capabilities.adcSampleRate, capabilities.internalDecimationFactor));
    // The operands are the selector, the value for false, the value for true and the result.
    // Without an external sample clock the factor from [119] applies; with one, the user's own
    // divisor does. Both values are ints, so swapping them would still compile.
    add(std::make_unique<BooleanMuxBuilder<int>>(
        verify, capabilities.externalSampleClockInUse, capabilities.internalDecimationFactor,
        clocking.sampClkTimebaseDiv, acquisition.decimationFactor));
    // Selected by the same flag as the decimation, so rate and factor come from the same side:
    // onboard rate with internal factor, or the user's rate with the user's divisor.
    add(std::make_unique<BooleanMuxBuilder<double>>(
        verify, capabilities.externalSampleClockInUse, capabilities.onboardSampleClockRate,
        clocking.sampClkTimebaseRate, acquisition.sampleClockRate));
    // [122] FPGA clock rate, [123] sample rate, [124] record length
    add(makeBuilderAdapter(verify, &divideRate, acquisition.sampleClockRate,
                           capabilities.sampleClockToFpgaClockRatio, acquisition.fpgaClockRate));
    // The sample rate follows from the factor actually chosen and not from the rate the user asked
    // for. With an ADC at 100 MS/s and a decimation factor of 4, it becomes 25 MS/s.
    add(makeBuilderAdapter(verify, &divideRate, capabilities.adcSampleRate,
                           acquisition.decimationFactor, horizontal.horzSampleRate));
    // Both the requested and the actual sample rate are inputs, since decimation by a whole number
    // can make them differ. The resulting length feeds the pretrigger split [30], the memory check
    // [102] and the limit on fetched samples [85].
    add(makeBuilderAdapter(verify, &coerceRecordLength, capabilities.externalSampleClockInUse,
                           capabilities.userRequestedSampleRate, horizontal.horzSampleRate,
                           horizontal.horzMinNumPts, horizontal.horzRecordLength));
    // [125] to [127] the external clock's rate, multiplier and divisor
    add(makeBuilderAdapter(verify, &checkSampleClockTimebaseRate,
                           capabilities.externalSampleClockInUse, capabilities.sampleClockSource,
                           capabilities.onboardSampleClockRate, capabilities.externalClockRateRange,
                           clocking.sampClkTimebaseRate));
    add(makeBuilderAdapter(verify, &checkSampleClockTimebaseMultiplier,
                           capabilities.externalSampleClockInUse, clocking.sampClkTimebaseMult));
    // The maximum decimation is the limit also used for the internal factor in [119], so the same
    // bound applies whichever clock is in use.
    add(makeBuilderAdapter(verify, &checkSampleClockTimebaseDivisor,
                           capabilities.externalSampleClockInUse,
                           defaults.maximumAllowableDecimation, clocking.sampClkTimebaseDiv));
    // [128] sync pulse route
    SyncLibraryClockAttributes& syncClock = attributes->syncLibraryClock;
    // The selector is the override switch: off gives the regular sync pulse source, on gives the
    // override. The result is a route source like the trigger terminals, so it takes effect when
    // commit() connects the source routes.
    add(std::make_unique<BooleanMuxBuilder<std::string>>(
        verify, syncClock.syncPulseSourceOverrideEnable, clocking.clockSyncPulseSource,
        syncClock.syncPulseSourceOverride, routeSources.syncPulse));
    // [129] Lockstep duty cycle, [130] reference clock sourced
    add(makeBuilderAdapter(verify, &coerceLockstepDutyCycle, sync.synchronizationAttribute8546,
                           sync.synchronizationAttribute12226,
                           acquisition.lockstepPositiveDutyCycle,
                           acquisition.lockstepNegativeDutyCycle));
    // This looks at the coerced source and not at the user's attribute, so it reflects the
    // terminal that was accepted in [97].
    add(makeUnaryFunctionBuilder<ClockingTerminal, bool>(
        verify, terminalIsNot(ClockingTerminal::NoSource), capabilities.referenceClockSource,
        syncClock.referenceClockSourcedFlag));
    // [131], [132] trigger-clock timebase ratios
    add(makeBuilderAdapter(
        verify, &computeLockstepTimebaseRatioFromReference, capabilities.adcSampleRate,
        acquisition.decimationFactor, acquisition.referenceClockRate,
        alignment.deriveLockstepFromLockstepTimebase, sync.synchronizationRate10735,
        alignment.synchronizationAttribute8790, alignment.synchronizationAttribute8791));
    // [131] starts from the reference clock rate and this one from the ADC rate, and they fill
    // separate pairs of attributes. Both also depend on the switch that derives the trigger clock
    // from its timebase.
    add(makeBuilderAdapter(verify, &computeLockstepTimebaseRatioFromAdc, capabilities.adcSampleRate,
                           acquisition.decimationFactor, sync.synchronizationRate10735,
                           alignment.deriveLockstepFromLockstepTimebase,
                           sync.synchronizationAttribute10736, sync.synchronizationAttribute10737));
    // [133] to [135] trigger-clock rates
    add(std::make_unique<BooleanMuxBuilder<double>>(
        verify, alignment.deriveLockstepFromLockstepTimebase, horizontal.horzSampleRate,
        sync.synchronizationRate10735, sync.synchronizationRate10734));
    // synchronizationRate10735 is simply the FPGA clock rate. It is registered between the two
    // muxes that read it, and the ratios [131] and [132] use it as well.
    add(makeUnaryFunctionBuilder<double, double>(verify, identity, acquisition.fpgaClockRate,
                                                 sync.synchronizationRate10735));
    // With a 200 MHz sample clock and a ratio of 2, the FPGA clock is 100 MHz. If the switch is
    // on, this mux and [133] both give 100 MHz. If it is off, this one gives the 200 MHz sample
    // clock rate, while [133] gives the decimated sample rate.
    add(std::make_unique<BooleanMuxBuilder<double>>(
        verify, alignment.deriveLockstepFromLockstepTimebase, acquisition.sampleClockRate,
        sync.synchronizationRate10735, sync.synchronizationRate4867));
    // [136] pipeline delay, [137] connector alignment delay
    add(makeBuilderAdapter(verify, &checkLockstepPipelineDelay, acquisition.fpgaClockRate,
                           defaults.pipelineDelay, sync.synchronizationAttribute6469,
                           sync.synchronizationAttribute6471, sync.synchronizationAttribute6470));
    // The delay joins fixed parts, such as the connector's analog delay and the number of pipeline
    // stages, with the FPGA clock rate and the delay of the bandwidth. It therefore has to be
    // worked out again when the clock settings change.
    add(makeBuilderAdapter(verify, &computeConnectorAlignmentDelay,
                           capabilities.ioConnectorAnalogDelay, defaults.numberOfPipelinedStages,
                           acquisition.fpgaClockRate, capabilities.analogDelayForBandwidth,
                           alignment.connectorAlignmentDelay));
    // [138] sample clock period, [139] clock ratio
    add(makeBuilderAdapter(verify, &coerceSampleClockPeriod, capabilities.onboardSampleClockRate,
                           sync.synchronizationAttribute12380));
    // The ratio is an int in capabilities but the attribute holds a double, so 2 is stored as 2.0.
    // The conversion is spelled out because identity would keep the int type.
    add(makeUnaryFunctionBuilder<int, double>(
        verify, [](int ratio) { return static_cast<double>(ratio); },
        capabilities.sampleClockToFpgaClockRatio, sync.synchronizationAttribute10706));
}

// [145] to [153]: the rest of the synchronisation settings.
void DavuvExpert::registerLockstepBuilders() {
    // Several nodes used here are written by builders registered elsewhere: the flags for
    // synchronised triggers by [143] and [144], and the interleave factor by [46]. In return, the
    // record padding computed here goes back to the memory check [102] and the records commit
    // [43].
    auto& verify = verifyRoot.getDependency();
    HorizontalAttributes& horizontal = attributes->horizontal;
    SyncLibraryAttributes& sync = attributes->syncLibrary;
    SyncLibraryClockAttributes& syncClock = attributes->syncLibraryClock;
    const auto add = [this](auto builder) { verifyRoot.addBuilder(std::move(builder)); };
    const auto identity = [](auto value) { return value; };

    // [145] reference clock rate, [146] reference clock exported
    add(makeUnaryFunctionBuilder<double, double>(verify, identity, acquisition.referenceClockRate,
                                                 sync.synchronizationRate10882));
    // The terminal tested here is coerced by [152], further down in this method. The conflict
    // check [118] and the commit builder [154] read the same node.
    add(makeUnaryFunctionBuilder<ClockingTerminal, bool>(
        verify, [](ClockingTerminal terminal) { return terminal != ClockingTerminal::NoSource; },
        capabilities.referenceClockExportTerminal, syncClock.referenceClockExportedFlag));
    // [147] start-to-reference holdoff, [148] reference-to-reference holdoff
    add(makeBuilderAdapter(verify, &computeLockstepStartToRefHoldoff, horizontal.horzSampleRate,
                           acquisition.fpgaClockRate, attributes->trigger.startToRefTriggerHoldoff,
                           capabilities.lockstepPretriggerSamples,
                           capabilities.lastPretriggerSampleToReadyForRef,
                           sync.synchronizationAttribute8638));
    // The time between two reference triggers spans the end of one record and the start of the
    // next. That is why this builder needs the posttrigger samples and the dead time between
    // records on top of what [147] takes. The channel count is passed beside the wiring as a plain
    // number, since it is not a node.
    add(std::make_unique<LockstepRefToRefHoldoffBuilder>(
        verify,
        LockstepRefToRefHoldoffBuilder::Wiring{
            horizontal.horzSampleRate, acquisition.fpgaClockRate,
            attributes->trigger.triggerHoldoff, capabilities.lockstepPretriggerSamples,
            capabilities.lockstepPosttriggerSamples, capabilities.lastPretriggerSampleToReadyForRef,
            capabilities.deadTimeBetweenRecords, sync.synchronizationAttribute8639,
            capabilities.samplesPerFpgaClockCyclePerChannel, acquisition.interleaveFactor},
        attributes->channelCount));
    // [149] record padding, [150] trigger clock against an external clock
    add(makeBuilderAdapter(verify, &computeRecordPadding, acquisition.referenceTriggerIsLockstepped,
                           sync.synchronizationAttribute8546, acquisition.decimationFactor,
                           capabilities.samplesPerFpgaClockCyclePerChannel,
                           capabilities.recordPaddingInSamples));
    // Both trigger flags are passed because either trigger may be the synchronised one, and the
    // external clock matters only in combination with them.
    add(makeBuilderAdapter(
        verify, &checkLockstepTriggerClockSource, acquisition.referenceTriggerIsLockstepped,
        acquisition.startTriggerIsLockstepped, capabilities.externalSampleClockInUse,
        attributes->clocking.sampClkTimebaseSrc));
    // [151] minimum timebase adjustment
    add(std::make_unique<minLockstepTimebaseAdjustmentBuilder>(
        verify, attributes->sampleClockOffset.absoluteSampleClockOffset,
        sync.synchronizationAttribute12380, sync.synchronizationAttribute8982));
    // [152] reference clock export terminal
    add(makeBuilderAdapter(
        verify, &coerceClockingTerminal, capabilities.allowedReferenceClockDestinations,
        attributes->clocking.outputClockSource, capabilities.referenceClockExportTerminal));
    // [153] simulation parameters
    MiscellaneousAttributes& miscellaneous = attributes->miscellaneous;
    // This verify builder is given the hardware object, as are [47] and [102]. Resolving the
    // verify root can therefore reach the hardware interface before any commit has taken place.
    add(std::make_unique<SimulationBuilder>(verify, *hardware, attributes->acquisition.resolution,
                                            miscellaneous.simulatedNoiseLevel,
                                            miscellaneous.simulationOnboardMemorySize));
}

// [80] to [96] less the commit builder [90]: the fetch parameters.
void DavuvExpert::registerFetchBuilders() {
    // These builders go on their own root so that a fetch can be set up again without a new verify
    // or commit. They do read values that verify has written, such as the number of records and
    // the record length, so those must be up to date first.
    auto& fetch = fetchRoot.getDependency();
    FetchAttributes& settings = attributes->fetch;
    FetchNodes& nodes = acquisition.fetchNodes;
    const auto add = [this](auto builder) { fetchRoot.addBuilder(std::move(builder)); };
    const auto identity = [](auto value) { return value; };
    // These readers are for the channels selected for the fetch, not for the channels enabled for
    // the acquisition as in [34] and [79]. One list serves both the mask [87] and the count [88],
    // so the two describe the same selection.
    const auto fetchFlags = collectChannelAttributeReaders(
        attributes->channels, &ChannelAttributes::fetchChannelSelected);

    // [80] relative to, [81] record mode, [82] data type, [83] its bits
    add(std::make_unique<dsi::VectorChoiceBuilder<FetchRelativeTo>>(
        fetch, settings.fetchRelativeTo, defaults.allowedFetchRelativeTo, nodes.relativeTo));
    add(makeDefaultEnforcerBuilder(fetch, settings.fetchRecordMode, kErrorInvalidValue));
    add(std::make_unique<dsi::VectorChoiceBuilder<FetchDataType>>(
        fetch, settings.fetchDataType, defaults.allowedFetchDataTypes, nodes.dataType));
    // The bits end in capabilities and not in the fetch nodes, because the scaling builder [10] of
    // each channel reads them there. A change of data type thus changes gain and offset too.
    add(makeBuilderAdapter(fetch, &computeBitsInFetch, settings.fetchDataType,
                           attributes->acquisition.binarySampleWidth, capabilities.bitsInFetch));
    // [84] records, [85] samples, [86] offset
    add(makeBuilderAdapter(fetch, &coerceFetchRecordRange, settings.fetchRecordNumber,
                           settings.fetchNumRecords, acquisition.numberOfRecords, nodes.firstRecord,
                           nodes.numberOfRecords));
    // The record length is the coerced one from [124], so the request is judged against the
    // samples a record really has and not against the minimum the user asked for.
    add(makeBuilderAdapter(fetch, &coerceFetchNumberOfSamples, settings.fetchNumberOfSamples,
                           attributes->horizontal.horzRecordLength, nodes.numberOfSamples));
    // The offset is copied without a limit at this step. The record length and the pretrigger
    // count copied further down give the fetch what it needs to place the window.
    add(makeUnaryFunctionBuilder<long, long>(fetch, identity, settings.fetchOffset, nodes.offset));
    // [87] channels, [88] their count
    add(std::make_unique<EnabledChannelMask>(fetch, fetchFlags, nodes.channels));
    // The mask and the count use the same builder types as the enabled channels on the verify
    // root; only the root, the readers and the result nodes differ.
    add(std::make_unique<NumberOfEnabledChannels>(fetch, fetchFlags, nodes.numberOfChannels));
    // [91] waveforms, [92] sample rate, [93] timestamp clock, [94] sample width
    add(makeBuilderAdapter(fetch, &computeFetchWaveformCount, nodes.numberOfRecords,
                           nodes.numberOfChannels, settings.actualFetchNumberOfSamples));
    // This and the following copies bring results of the verify root into the fetch nodes, so that
    // one group holds what the fetch needs.
    add(makeUnaryFunctionBuilder<double, double>(
        fetch, identity, attributes->horizontal.horzSampleRate, nodes.decimatedSampleRate));
    // The timestamp clock runs at the ADC rate before decimation, unlike the sample rate copied
    // just above. The two are equal only when the decimation factor is 1.
    add(makeUnaryFunctionBuilder<double, double>(fetch, identity, capabilities.adcSampleRate,
                                                 nodes.timestampClockFrequency));
    add(makeUnaryFunctionBuilder<int, int>(
        fetch, identity, attributes->acquisition.binarySampleWidth, nodes.binarySampleWidth));
    // the record every window stays inside
    add(makeUnaryFunctionBuilder<long, long>(
        fetch, identity, attributes->horizontal.horzRecordLength, nodes.recordLength));
    // where its reference trigger lies in it
    add(makeUnaryFunctionBuilder<unsigned long, unsigned long>(
        fetch, identity, acquisition.pretriggerSamples, nodes.pretriggerSamples));
    // [95], [96] interleaved fetches are not offered
    add(makeDefaultEnforcerBuilder(fetch, settings.fetchInterleavedData, kErrorInvalidValue));
    add(makeDefaultEnforcerBuilder(fetch, settings.fetchInterleavedIqData, kErrorInvalidValue));
}

// The order of these calls and blocks sets the sequence numbers, not the flow of data: builders
// here read nodes whose writers come later. The numbers of the fetch and clocking builders overlap
// because they are registered on different roots.
void DavuvExpert::registerSessionBuilders(const std::string& routeDeviceName) {
    auto& verify = verifyRoot.getDependency();
    registerAcquisitionBuilders();
    registerTriggerBuilders();
    registerFetchBuilders();
    registerClockingBuilders();

    // [140] to [142] the topography's event names, qualified with the
    // route-device name.
    const auto qualifyEvent = [routeDeviceName](const std::string& event) {
        // The lambda holds a copy of the device name. The parameter is a reference to the
        // constructor's argument, which may be gone by the time the builder calls the function.
        return exportedEventTerminalName(routeDeviceName, event);
    };
    SyncLibraryClockAttributes& topography = attributes->syncLibraryClock;
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<std::string, std::string>(
        verify, qualifyEvent, defaults.syncPulseTerminal,
        topography.qualifiedSyncPulseTerminalName));
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<std::string, std::string>(
        verify, qualifyEvent, defaults.startTriggerEventInTopography,
        topography.qualifiedStartTriggerTerminalName));
    verifyRoot.addBuilder(makeUnaryFunctionBuilder<std::string, std::string>(
        verify, qualifyEvent, defaults.referenceTriggerEventInTopography,
        topography.qualifiedReferenceTriggerTerminalName));
    // [143] start trigger, [144] reference trigger: synchronised, and whether
    // this session is their master
    SyncLibraryAttributes& sync = attributes->syncLibrary;
    // The session identifier lets the builder tell whether this session is the master, and both
    // answers are written together. The start trigger and the reference trigger are treated
    // separately, so a session can be the master of one and not of the other.
    verifyRoot.addBuilder(std::make_unique<LockstepTriggerBuilder>(
        verify, sync.synchronizationAttribute8633, sessionIdentifier,
        acquisition.startTriggerIsLockstepped, acquisition.isStartTriggerMaster));
    verifyRoot.addBuilder(std::make_unique<LockstepTriggerBuilder>(
        verify, sync.synchronizationAttribute8634, sessionIdentifier,
        acquisition.referenceTriggerIsLockstepped, acquisition.isReferenceTriggerMaster));
    registerLockstepBuilders();
    // Comes last so that the ordinary commit builders are registered before the constructor
    // installs the gate.
    registerClockingCommitBuilders();
}

// [43] to [45]: records, reference trigger and calibration signal.
void DavuvExpert::registerTriggerCommitBuilders() {
    // These builders only read what verify has left in the nodes. The records builder is given the
    // padding and the memory switch along with the counts, because the space for the records
    // depends on all of them together.
    auto& commit = commitRoot.getDependency();
    commitRoot.addBuilder(std::make_unique<RecordsCommitBuilder>(
        commit, *hardware, acquisition.numberOfRecords, acquisition.pretriggerSamples,
        acquisition.posttriggerSamples, attributes->horizontal.allowMoreRecordsThanMemory,
        acquisition.enabledChannelMask, capabilities.recordPaddingInSamples));
    commitRoot.addBuilder(
        std::make_unique<ReferenceTriggerCommitBuilder>(commit, *hardware, acquisition.trigger));
    // Reads the calibration signal that [52] accepted; the value goes straight to the hardware
    // method.
    commitRoot.addBuilder(makeUnaryActionBuilder(commit, attributes->miscellaneous.calSignal,
                                                 *hardware,
                                                 &HardwareInterface::setCalibrationSignal));
}

// [103] to [105]: the start, advance and arm-reference trigger sources.
void DavuvExpert::registerTriggerSourceCommitBuilders() {
    // The digit in the hardware method's name is what ties a trigger to its input: 0 for start, 1
    // for advance, 2 for arm-reference. All three share the default slope, as there is no slope
    // attribute for them here.
    auto& commit = commitRoot.getDependency();
    commitRoot.addBuilder(makeBinaryActionBuilder(commit, capabilities.startTriggerType,
                                                  defaults.defaultTriggerSlope, *hardware,
                                                  &HardwareInterface::configureTriggerSource0));
    commitRoot.addBuilder(makeBinaryActionBuilder(commit, capabilities.advanceTriggerType,
                                                  defaults.defaultTriggerSlope, *hardware,
                                                  &HardwareInterface::configureTriggerSource1));
    commitRoot.addBuilder(makeBinaryActionBuilder(commit, capabilities.armReferenceTriggerType,
                                                  defaults.defaultTriggerSlope, *hardware,
                                                  &HardwareInterface::configureTriggerSource2));
}

// [154] to [159]: reference clock export, decimation, holdoffs, trigger clock
// and the sample clock offset; the gate [160] follows.
void DavuvExpert::registerClockingCommitBuilders() {
    // Most of these builders hand one or two finished values to a single hardware method. The
    // values were coerced during verify, so a new limit belongs in a verify builder and not here.
    auto& commit = commitRoot.getDependency();
    commitRoot.addBuilder(std::make_unique<ExportedReferenceClockBuilder>(
        commit, *hardware, capabilities.referenceClockExportTerminal));
    commitRoot.addBuilder(makeUnaryActionBuilder(commit, acquisition.decimationFactor, *hardware,
                                                 &HardwareInterface::setDecimationFactor));
    // The start-to-reference count comes first and the reference-to-reference count second. Both
    // come from the same kind of holdoff builder, so the compiler would not notice if they were
    // swapped.
    commitRoot.addBuilder(makeBinaryActionBuilder(commit, acquisition.startToRefHoldoffClocks,
                                                  acquisition.refToRefHoldoffClocks, *hardware,
                                                  &HardwareInterface::setTriggerTiming));
    // One call sets both halves of the duty cycle, so the generator is not left with a new
    // positive part and an old negative one.
    commitRoot.addBuilder(makeBinaryActionBuilder(commit, acquisition.lockstepPositiveDutyCycle,
                                                  acquisition.lockstepNegativeDutyCycle, *hardware,
                                                  &HardwareInterface::configureLockstepGenerator));
    // The four flags go in pairs, synchronised and master, first for the start trigger and then
    // for the reference trigger.
    commitRoot.addBuilder(std::make_unique<LockstepTriggerCommitBuilder>(
        commit, *hardware, acquisition.startTriggerIsLockstepped, acquisition.isStartTriggerMaster,
        acquisition.referenceTriggerIsLockstepped, acquisition.isReferenceTriggerMaster));
    // The offset is committed together with the clock source and the external clock flag, since
    // the offset concerns the onboard sample clock and its meaning depends on which clock is in
    // use.
    commitRoot.addBuilder(std::make_unique<AbsoluteSampleClockOffsetCommitBuilder>(
        commit, *hardware, acquisition.absoluteSampleClockOffset, capabilities.referenceClockSource,
        capabilities.externalSampleClockInUse));
}

// The clocking builder is installed as the gate of the commit root and not added as an ordinary
// builder. invalidateCommit() finds it through getGate() to force a new commit. It takes the
// coerced sources and rates for both the reference clock and the sample clock.
void DavuvExpert::installCommitGate() {
    commitRoot.installGate(std::make_unique<ClockingCommitBuilder>(
        commitRoot.getDependency(), *hardware, capabilities.referenceClockSource,
        acquisition.referenceClockRate, capabilities.sampleClockSource,
        acquisition.sampleClockRate));
}

// [161] the enabled channel list, [162] the exported-event terminal names.
void DavuvExpert::registerFinalVerifyBuilders() {
    // The list is derived from the mask that [79] writes and not from the channel attributes
    // again, so the mask and the list cannot disagree about which channels are enabled.
    verifyRoot.addBuilder(std::make_unique<EnabledChannelsBuilder>(
        verifyRoot.getDependency(), acquisition.enabledChannelMask,
        attributes->acquisition.enabledChannels));
    // The eight names are filled by position, and only the order of the arguments says which event
    // a name belongs to. Keep it in line with the parameters of computeExportedEventTerminals.
    TerminalNameAttributes& names = attributes->terminalNames;
    verifyRoot.addBuilder(makeBuilderAdapter(
        verifyRoot.getDependency(), &computeExportedEventTerminals, ioResourceDescriptor,
        names.startTriggerTerminalName, names.advanceTriggerTerminalName,
        names.refTriggerTerminalName, names.endOfAcquisitionEventTerminalName,
        names.endOfRecordEventTerminalName, names.readyForStartEventTerminalName,
        names.readyForAdvanceEventTerminalName, names.readyForRefEventTerminalName));
}

// Resolves the verify root alone. It connects no route and leaves the commit root untouched, so
// accepted settings take effect only with a later commit().
void DavuvExpert::verify() {
    verifyRoot.resolve();
}

// Does not verify first: the commit builders use whatever the nodes hold, so the caller has to run
// verify() after changing attributes. If one step throws, the later ones are skipped and the error
// reaches the caller.
void DavuvExpert::commit() {
    // Hardware that is not configured no longer matches what was committed before. The old state
    // is dropped before the hardware is initialised, so if reinitialize() throws, the gate is
    // already marked and the routes are already released.
    if (!hardware->isHardwareConfigured()) {
        invalidateCommit();
        hardware->reinitialize();
    }
    // Both groups of routes are brought up before the commit root is resolved, so the clock and
    // trigger signals have their paths by the time the builders program the hardware that uses
    // them.
    destinationRoutes->updateConnections();
    sourceRoutes->connectAll();
    commitRoot.resolve();
}

// Makes the next commit() start afresh: it marks the gate as unresolved and gives up all routes.
// It programs nothing itself.
void DavuvExpert::invalidateCommit() {
    // A root may have no gate, in which case only the routes are dropped. The other commit
    // builders are not marked here, so having them run again rests on the gate.
    if (auto* gate = commitRoot.getGate()) {
        gate->getDependencyEnabled().getDependency().markResolveRequired();
    }
    // Sources are disconnected before destinations are released, the reverse of the order in which
    // commit() sets them up.
    sourceRoutes->disconnectAll();
    destinationRoutes->releaseAll();
}

// Returns a reference into the expert and not a copy. It is valid only as long as the expert
// lives, and a later call can change the values behind it, so copy what has to be kept. The verify
// root is not resolved here.
const FetchParameters& DavuvExpert::resolveFetchParameters() {
    fetchRoot.resolve();
    return acquisition.fetch.parameters;
}

// The text is built on the first call and kept, so later calls return the same text even if nodes
// have changed in between. A failure while building leaves treeText empty, and the next call tries
// again.
std::string DavuvExpert::dependencyTreeText() {
    if (treeText.empty()) {
        midt::Serializer serializer{midt::Serializer::Options()};
        // All three roots go into one serializer, which gives a single graph in which nodes shared
        // between the roots can appear together.
        verifyRoot.getDependency().serialize(serializer);
        commitRoot.getDependency().serialize(serializer);
        fetchRoot.getDependency().serialize(serializer);
        treeText = serializer.toGraphviz();
    }
    return treeText;
}

}  // namespace vusdo
