#include "vusdo/expert/DavuvExpert.h"

#include <stdexcept>

#include "midt/Serializer.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/ClockingCommitBuilder.h"
#include "vusdo/builders/EnabledChannelMask.h"
#include "vusdo/builders/MuxBuilder.h"
#include "vusdo/builders/NumberOfEnabledChannels.h"
#include "vusdo/expert/ChannelReaders.h"
#include "vusdo/expert/TerminalNameRules.h"
#include "vusdo/session/DeviceAttributeSet.h"

namespace vusdo {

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
      sessionIdentifier(sessionIdentifier) {
    try {
        registerSessionBuilders(routeDeviceName);
        installCommitGate();
        registerFinalVerifyBuilders();
    } catch (...) {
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

void DavuvExpert::deleteAllBuilders() noexcept {
    fetchRoot.deleteBuilders();
    commitRoot.deleteBuilders();
    verifyRoot.deleteBuilders();
}

HardwareInterface* DavuvExpert::checkedHardware(HardwareInterface* hardware) {
    if (hardware == nullptr) throw std::invalid_argument("the scope expert needs the hardware");
    return hardware;
}

std::unique_ptr<SourceRouteGroup> DavuvExpert::makeSourceRoutes(const RouteGroupFactory& factory,
                                                                const RouteGroupContext& context) {
    if (!factory.makeSourceRoutes) return std::make_unique<NoSourceRoutes>();
    auto routes = factory.makeSourceRoutes(context);
    if (!routes) return std::make_unique<NoSourceRoutes>();
    return routes;
}

std::unique_ptr<DestinationRouteGroup> DavuvExpert::makeDestinationRoutes(
    const RouteGroupFactory& factory, const RouteGroupContext& context,
    ExportedTerminalAttributes& exportedTerminals, midt::Dependency& verifyRoot) {
    if (!factory.makeDestinationRoutes) return std::make_unique<NoDestinationRoutes>();
    auto routes = factory.makeDestinationRoutes(context, exportedTerminals, verifyRoot);
    if (!routes) return std::make_unique<NoDestinationRoutes>();
    return routes;
}

void DavuvExpert::registerSessionBuilders(const std::string& routeDeviceName) {
    auto& verify = verifyRoot.getDependency();
    auto& fetch = fetchRoot.getDependency();
    ChannelAttributeList& channels = attributes->channels;
    const auto enabledFlags =
        collectChannelAttributeReaders(channels, &ChannelAttributes::channelEnabled);
    const auto fetchFlags =
        collectChannelAttributeReaders(channels, &ChannelAttributes::fetchChannelSelected);
    TriggerNodes& trigger = acquisition.trigger;

    verifyRoot.addBuilder(std::make_unique<NumberOfEnabledChannels>(verify, enabledFlags,
                                                                    acquisition.enabledChannels));
    verifyRoot.addBuilder(
        makeBuilderAdapter(verify, &unqualifyTerminalName, attributes->trigger.triggerSource,
                           ioResourceDescriptor, capabilities.unqualifiedTriggerSource));
    verifyRoot.addBuilder(std::make_unique<MuxBuilder<Interval>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels, &ChannelCapabilityNodes::nominalUserRange),
        trigger.nominalTriggerChannelRange));
    verifyRoot.addBuilder(std::make_unique<MuxBuilder<Interval>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels, &ChannelCapabilityNodes::actualRange),
        trigger.actualTriggerChannelRange));
    verifyRoot.addBuilder(std::make_unique<MuxBuilder<unsigned int>>(
        verify, trigger.analogTriggerChannel,
        collectChannelNodeReaders(capabilities.channels,
                                  &ChannelCapabilityNodes::channelDatapathResolution),
        capabilities.triggerLevelResolution));
    verifyRoot.addBuilder(
        std::make_unique<EnabledChannelMask>(verify, enabledFlags, acquisition.enabledChannelMask));
    fetchRoot.addBuilder(
        std::make_unique<EnabledChannelMask>(fetch, fetchFlags, acquisition.fetchNodes.channels));
    fetchRoot.addBuilder(std::make_unique<NumberOfEnabledChannels>(
        fetch, fetchFlags, acquisition.fetchNodes.numberOfChannels));

    // The topography's event names, qualified with the route-device name.
    const auto qualifyEvent = [routeDeviceName](const std::string& event) {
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
}

void DavuvExpert::installCommitGate() {
    commitRoot.installGate(std::make_unique<ClockingCommitBuilder>(
        commitRoot.getDependency(), *hardware, capabilities.referenceClockSource,
        acquisition.referenceClockRate, capabilities.sampleClockSource,
        acquisition.sampleClockRate));
}

void DavuvExpert::registerFinalVerifyBuilders() {
    TerminalNameAttributes& names = attributes->terminalNames;
    verifyRoot.addBuilder(makeBuilderAdapter(
        verifyRoot.getDependency(), &computeExportedEventTerminals, ioResourceDescriptor,
        names.startTriggerTerminalName, names.advanceTriggerTerminalName,
        names.refTriggerTerminalName, names.endOfAcquisitionEventTerminalName,
        names.endOfRecordEventTerminalName, names.readyForStartEventTerminalName,
        names.readyForAdvanceEventTerminalName, names.readyForRefEventTerminalName));
}

void DavuvExpert::verify() {
    verifyRoot.resolve();
}

void DavuvExpert::commit() {
    if (!hardware->isHardwareConfigured()) {
        invalidateCommit();
        hardware->reinitialize();
    }
    destinationRoutes->updateConnections();
    sourceRoutes->connectAll();
    commitRoot.resolve();
}

void DavuvExpert::invalidateCommit() {
    if (auto* gate = commitRoot.getGate()) {
        gate->getDependencyEnabled().getDependency().markResolveRequired();
    }
    sourceRoutes->disconnectAll();
    destinationRoutes->releaseAll();
}

FetchParameters DavuvExpert::resolveFetchParameters() {
    fetchRoot.resolve();
    return acquisition.fetch.parameters;
}

std::string DavuvExpert::dependencyTreeText() {
    if (treeText.empty()) {
        midt::Serializer serializer{midt::Serializer::Options()};
        verifyRoot.getDependency().serialize(serializer);
        commitRoot.getDependency().serialize(serializer);
        fetchRoot.getDependency().serialize(serializer);
        treeText = serializer.toGraphviz();
    }
    return treeText;
}

}  // namespace vusdo
