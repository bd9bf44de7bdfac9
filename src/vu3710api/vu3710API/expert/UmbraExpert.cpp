/*
 * Wires the device's settings into two sets of builders, one under the verify root and one under
 * the commit root. The constructor first creates the per-channel frequency nodes, then registers
 * each channel's builders, the freeze commit and the device-wide builders. Verify builders fill
 * the capability nodes and the checked filter frequencies; commit builders carry such results, or
 * session attributes directly, to the hardware. Since builders link to nodes, they must be deleted
 * before the nodes, both in the destructor and when construction fails.
 */
#include "vu3710API/expert/UmbraExpert.h"

#include <memory>
#include <stdexcept>

#include "dsi/builders/VectorChoiceBuilder.h"
#include "midt/Identity.h"
#include "vu3710API/expert/BandwidthCapabilityBuilders.h"
#include "vu3710API/expert/DeviceCoercions.h"
#include "vu3710API/expert/TerminalNameMapping.h"
#include "vu3710API/expert/UmbraAdcInterleavingEngineFreezeCommitBuilder.h"
#include "vu3710API/expert/UmbraChannelCommitBuilder.h"
#include "vu3710API/hardware/UmbraHardwareInterface.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vusdo/builders/ActualRangeBuilder.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/ConstBuilder.h"
#include "vusdo/session/DeviceAttributeSet.h"

namespace vu3710API {

using vusdo::ClockingTerminal;
using vusdo::makeBuilderAdapter;
using vusdo::makeConstBuilder;

// The capabilities are checked in the initializer list, before a device builder exists, so a null
// pointer there needs no cleanup from the catch block below.
UmbraExpert::UmbraExpert(vusdo::DeviceAttributeSet& attributes, UmbraHardwareInterface* hardware,
                         const hsaiKestrel::KestrelDevCaps* capabilities,
                         rocout::RoCoSessionInterface* routeSession,
                         const std::string& ioResourceDescriptor,
                         const std::string& routeDeviceName, int32_t sessionIdentifier,
                         const vusdo::RouteGroupFactory& routeFactory)
    : DavuvExpert(attributes, hardware, routeSession, ioResourceDescriptor, routeDeviceName,
                  sessionIdentifier, vusdo::TerminalNameMapper(&mapTerminalName), routeFactory),
      allowedHighPassFrequencies("Allowed HighPass Filter Frequencies"),
      interleavingEngineFrozen("isAdcInterleavingEngineFrozen"),
      umbraHardware(hardware),
      deviceCapabilities(checkedCapabilities(capabilities)) {
    // The destructor does not run for an object whose constructor throws. Without this catch, the
    // device's nodes would be destroyed while builders in the inherited roots still link to them.
    try {
        // All frequency nodes are made before the first registration, because the channel builders
        // take references to them.
        highPassFrequencies.build(attributes.channelCount, [](size_t) {
            return std::make_unique<midt::IntermediateNode<double>>("HighPass Filter Frequency");
        });
        // The same position indexes the attribute, acquisition, capability and frequency lists, so
        // each must hold an entry for every channel.
        for (size_t position = 0; position < highPassFrequencies.size(); ++position) {
            registerDeviceChannelBuilders(position);
        }
        // Supplies the writer of interleavingEngineFrozen, which the channel commit builders
        // registered above already read.
        registerFreezeCommitBuilder();
        registerDeviceBuilders();
    } catch (...) {
        deleteDeviceBuilders();
        throw;
    }
}

// Builders go before the nodes they link to; the members then go in reverse
// order (engine state, allowed frequencies, the per-channel frequencies from
// the first channel on) and the scope expert part last.
UmbraExpert::~UmbraExpert() {
    deleteDeviceBuilders();
}

void UmbraExpert::deleteDeviceBuilders() noexcept {
    // Commit builders go first because they read nodes that verify builders write, such as the
    // checked high-pass frequency.
    commitRoot.deleteBuilders();
    verifyRoot.deleteBuilders();
}

const hsaiKestrel::KestrelDevCaps* UmbraExpert::checkedCapabilities(
    const hsaiKestrel::KestrelDevCaps* capabilities) {
    if (capabilities == nullptr) {
        throw std::invalid_argument("the device expert needs the device capabilities");
    }
    return capabilities;
}

// The rows of one channel, verify and commit, in registration order.
void UmbraExpert::registerDeviceChannelBuilders(size_t position) {
    auto& verify = verifyRoot.getDependency();
    auto& commit = commitRoot.getDependency();
    vusdo::ChannelAttributes& channel = attributes->channels[position];
    vusdo::ChannelAcquisitionNodes& settings = acquisition.channels[position];
    vusdo::ChannelCapabilityNodes& limits = capabilities.channels[position];
    midt::IntermediateNode<double>& highPass = highPassFrequencies[position];
    // index is the position in the lists, number the channel's own channelIndex. The actual-range
    // and front-end builders take index; the filter and offset-correction actions take number.
    const auto index = static_cast<int32_t>(position);
    const auto number = static_cast<uint32_t>(channel.channelIndex);
    // The actions below run after this function has returned, so they capture this pointer and
    // number by value.
    UmbraHardwareInterface* device = umbraHardware;

    // [1] maximum offset, [2] allowed vertical ranges, [3] allowed impedances
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeMaximumOffset, settings.verticalRange,
                                             settings.impedance, limits.maximumOffset));
    // The allowed ranges depend on the impedance, so a change of impedance calls for new ranges as
    // well as a new maximum offset.
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeAllowedVerticalRanges,
                                             settings.impedance, limits.allowedVerticalRanges));
    verifyRoot.addBuilder(
        makeConstBuilder(verify, limits.allowedImpedances, {kFiftyOhms, kOneMegaohm}));
    // [4] allowed bandwidths, [5] default bandwidth
    verifyRoot.addBuilder(std::make_unique<AllowedBandwidthsBuilder>(
        verify, *deviceCapabilities, settings.impedance, limits.allowedBandwidths));
    verifyRoot.addBuilder(std::make_unique<DefaultBandwidthBuilder>(
        verify, *deviceCapabilities, settings.impedance, limits.defaultBandwidth));
    // [6] high-pass filter frequency, [7] time-interleaved sampling stays off
    verifyRoot.addBuilder(std::make_unique<dsi::VectorChoiceBuilder<double>>(
        verify, channel.highPassFilterFrequency, allowedHighPassFrequencies, highPass));
    verifyRoot.addBuilder(vusdo::makeDefaultEnforcerBuilder(
        verify, channel.enableTimeInterleavedSampling, vusdo::kErrorInvalidValue));
    // [8] datapath resolution, [9] actual range
    verifyRoot.addBuilder(makeBuilderAdapter(verify, &computeDatapathResolution,
                                             channel.hwCalibrationEnabled,
                                             limits.channelDatapathResolution));
    // Takes the device-wide factor that registerDeviceBuilders() sets to 1, along with this
    // channel's settings and probe attenuation.
    verifyRoot.addBuilder(std::make_unique<vusdo::ActualRangeBuilder>(
        verify, index, *hardware, settings, limits.probeAttenuation, capabilities.tisFactor,
        limits.actualRange));
    // [10] filter mode, [11] interleaving offset correction, [12] front end
    commitRoot.addBuilder(vusdo::makeUnaryActionBuilder<double>(
        commit, highPass,
        [device, number](double frequency) { device->setChannelFilterMode(number, frequency); }));
    // Unlike the filter frequency, this switch goes from the session attribute to the hardware
    // without a node in between.
    commitRoot.addBuilder(vusdo::makeUnaryActionBuilder<bool>(
        commit, channel.interleavingOffsetCorrectionEnabled, [device, number](bool enabled) {
            device->setInterleavingOffsetCorrectionEnabled(number, enabled);
        }));
    // Every channel is given the same interleavingEngineFrozen node, which is how one freeze
    // change reaches all channel commits.
    commitRoot.addBuilder(std::make_unique<UmbraChannelCommitBuilder>(
        commit, index, *umbraHardware, settings, attributes->miscellaneous.skipOffsetSettlingTime,
        interleavingEngineFrozen));
    // [13] cable-sense voltage, [14] cable-sense mode stays at its default
    verifyRoot.addBuilder(makeConstBuilder(verify, channel.cableSenseVoltage, 0.0));
    verifyRoot.addBuilder(vusdo::makeDefaultEnforcerBuilder(verify, channel.cableSenseMode,
                                                            vusdo::kErrorInvalidValue));
}

void UmbraExpert::registerFreezeCommitBuilder() {
    // Registered once per expert, since the freeze belongs to the whole device. It reads the
    // session attribute and writes the node the channel commits share.
    commitRoot.addBuilder(std::make_unique<UmbraAdcInterleavingEngineFreezeCommitBuilder>(
        commitRoot.getDependency(), *umbraHardware,
        attributes->miscellaneous.freezeAdcInterleavingEngine, interleavingEngineFrozen));
}

// The device-wide verify builders, [1] to [20] in registration order.
void UmbraExpert::registerDeviceBuilders() {
    auto& verify = verifyRoot.getDependency();
    vusdo::CapabilityNodes& limits = capabilities;
    // Takes a builder of any type by value and moves it on, handing its ownership to the verify
    // root.
    const auto add = [this](auto builder) { verifyRoot.addBuilder(std::move(builder)); };

    // [1] to [3] clock ratios and the ADC rate
    add(makeConstBuilder(verify, limits.sampleClockToFpgaClockRatio, 8));
    // The identity function copies the ratio, so both nodes hold 8 and a change to the constant
    // above changes both. With 8 samples per cycle, the dead time of 10 cycles below spans 80
    // samples per channel.
    add(vusdo::makeUnaryFunctionBuilder<int, int>(verify, midt::internal::id<int>(),
                                                  limits.sampleClockToFpgaClockRatio,
                                                  limits.samplesPerFpgaClockCyclePerChannel));
    // The ADC rate simply follows the sample clock rate, which fits the time-interleaving factor
    // of 1 in [20].
    add(vusdo::makeUnaryFunctionBuilder<double, double>(
        verify, midt::internal::id<double>(), acquisition.sampleClockRate, limits.adcSampleRate));
    // [4] onboard clock, [5] external clock range
    add(makeConstBuilder(verify, limits.onboardSampleClockRate, 1.0e9));
    // Both ends are equal, so the range holds a single rate, the same as the onboard clock's.
    add(makeConstBuilder(verify, limits.externalClockRateRange, vusdo::Interval{1.0e9, 1.0e9}));
    // [6] and [7] analog delays
    add(makeBuilderAdapter(verify, &computeAnalogDelayForBandwidth,
                           limits.analogDelayForBandwidth));
    // The delay is read from the capabilities once, during registration; the builder then keeps
    // that value.
    add(makeConstBuilder(verify, limits.ioConnectorAnalogDelay,
                         deviceCapabilities->getIoConnectorAnalogDelay()));
    // [8] to [12] FPGA timings in FPGA clock cycles, the start-to-reference holdoff
    add(makeConstBuilder(verify, limits.triggerInterpolatorRearmTime, 39u));
    add(makeConstBuilder(verify, limits.minimumRefToRefHoldoffCycles, 57u));
    add(makeConstBuilder(verify, limits.lastPretriggerSampleToReadyForRef, 5u));
    add(makeConstBuilder(verify, limits.deadTimeBetweenRecords, 10u));
    add(makeConstBuilder(verify, limits.minimumStartToRefHoldoff, 0.0));
    // [13] to [16] clock terminals
    add(makeBuilderAdapter(verify, &computeAllowedReferenceClockDestinations,
                           limits.referenceClockSource, limits.allowedReferenceClockDestinations));
    add(makeConstBuilder(verify, limits.allowedReferenceClockSources,
                         {ClockingTerminal::NoSource, ClockingTerminal::PxiClk,
                          ClockingTerminal::Aux0ClkIn, ClockingTerminal::ClkIn}));
    add(makeConstBuilder(verify, limits.allowedSampleClockSources,
                         {ClockingTerminal::NoSource, ClockingTerminal::InternalTimebase,
                          ClockingTerminal::ClkIn, ClockingTerminal::PxieDstarA}));
    // NoSource is the sole entry, so no terminal is offered for exporting the sample clock.
    add(makeConstBuilder(verify, limits.allowedSampleClockDestinations,
                         {ClockingTerminal::NoSource}));
    // [17] trigger couplings, [18] high-pass filter frequencies
    add(makeConstBuilder(verify, limits.allowedTriggerCouplings,
                         {vusdo::TriggerCoupling::DC, vusdo::TriggerCoupling::HfReject,
                          vusdo::TriggerCoupling::LfReject}));
    // Feeds the choice builder [6] of every channel; a frequency added here must also be one that
    // setChannelFilterMode accepts.
    add(makeConstBuilder(verify, allowedHighPassFrequencies, {0.0, 90.0, 450.0}));
    // [19] default trigger hysteresis, [20] time-interleaved-sampling factor
    add(makeConstBuilder(verify, limits.defaultTriggerHysteresisFraction, 0.0025));
    // An unsigned 1, read by each channel's actual-range builder [9].
    add(makeConstBuilder(verify, limits.tisFactor, 1u));
}

}  // namespace vu3710API
