// What the scope expert's tests and benchmarks build an expert from: a real
// attribute set of a given channel count, the recording hardware, recording
// route groups, an expert subclass that opens the groups and roots, and the
// capabilities a device would supply. Free of the test framework.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/expert/DavuvExpert.h"
#include "vusdo/session/DeviceAttributeSet.h"

namespace expert_test {

inline vusdo::DeviceDefaults makeDefaults() {
    vusdo::DeviceDefaults defaults;
    defaults.unused.set(1);
    defaults.inputImpedance.set(1000000.0);
    defaults.maxVerticalRange.set(100.0);
    defaults.binarySampleWidth.set(16);
    defaults.resolution.set(14);
    defaults.sampleClockTimebaseRate.set(1.0e9);
    defaults.maxRealTimeSampleRate.set(1.0e9);
    defaults.maxRisRate.set(1.0e9);
    defaults.interleavingOffsetCorrection.set(false);
    defaults.referenceClockSource.set(1);
    return defaults;
}

// Records each route step as "<step>@<hardware calls so far>", so its place
// among the hardware calls shows.
struct RouteLog {
    const hardware_test::RecordingHardware* hardware = nullptr;
    std::vector<std::string> steps;
    std::string deviceName;
    int destinationsMadeOn = -1;

    void add(const char* step) {
        steps.push_back(std::string(step) + "@" + std::to_string(hardware->calls().size()));
    }
};

// Holds the route source nodes like the group that routes nothing.
class RecordingSourceRoutes : public vusdo::NoSourceRoutes {
  public:
    explicit RecordingSourceRoutes(RouteLog& log) : log(log) {}
    void connectAll() override { log.add("sources.connect"); }
    void disconnectAll() override { log.add("sources.disconnect"); }

  private:
    RouteLog& log;
};

class RecordingDestinationRoutes : public vusdo::DestinationRouteGroup {
  public:
    explicit RecordingDestinationRoutes(RouteLog& log) : log(log) {}
    void updateConnections() override { log.add("destinations.update"); }
    void releaseAll() override { log.add("destinations.release"); }

  private:
    RouteLog& log;
};

inline vusdo::RouteGroupFactory recordingRoutes(RouteLog& log) {
    vusdo::RouteGroupFactory factory;
    factory.makeSourceRoutes = [&log](const vusdo::RouteGroupContext& context) {
        log.deviceName = context.routeDeviceName;
        return std::make_unique<RecordingSourceRoutes>(log);
    };
    factory.makeDestinationRoutes = [&log](const vusdo::RouteGroupContext&,
                                           vusdo::ExportedTerminalAttributes&,
                                           midt::Dependency& verifyRoot) {
        log.destinationsMadeOn = verifyRoot.getName() == "Verify Root Node" ? 1 : 0;
        return std::make_unique<RecordingDestinationRoutes>(log);
    };
    return factory;
}

// Opens the expert's groups and roots.
class TestExpert : public vusdo::DavuvExpert {
  public:
    using DavuvExpert::acquisition;
    using DavuvExpert::capabilities;
    using DavuvExpert::commitRoot;
    using DavuvExpert::DavuvExpert;
    using DavuvExpert::fetchRoot;
    using DavuvExpert::routeSources;
    using DavuvExpert::sourceRoutes;
    using DavuvExpert::verifyRoot;
};

template <typename Node, typename T>
void setDesired(Node& attribute, const T& value) {
    attribute.getAttribute().setDesired(value);
}

template <typename T>
void writeNode(midt::CoercedWriterRecruiterInterface<T>& node, const T& value) {
    node.recruitCoercedWriter().setCoerced(value);
}

// The value of a node.
template <typename T>
T read(midt::CoercedReaderRecruiterInterface<T>& node) {
    return node.recruitCoercedReader().getCoerced();
}

template <typename Node>
auto coerced(Node& attribute) {
    return attribute.getAttribute().getCoerced();
}

// The builders of a root that the next resolve runs (those marked
// resolve-required), in registration order.
inline std::vector<const midt::BuilderBase*> dueBuilders(const vusdo::RootNode& root) {
    std::vector<const midt::BuilderBase*> due;
    for (const auto& builder : root.getBuilders()) {
        if (builder->getDependencyEnabled().getDependency().isResolveRequired()) {
            due.push_back(builder.get());
        }
    }
    return due;
}

// What a scope expert is built with short of a device: the session's
// policies and registry, the device defaults, the recording hardware and
// route groups, and the attribute set the last makeExpert built.
class ScopeExpertParts : public session_test::SessionPolicyFixture {
  public:
    std::unique_ptr<TestExpert> makeExpert(int32_t channelCount,
                                           const std::string& device = "Dev1") {
        attributes = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies,
                                                                 channelCount, defaults, &hardware);
        routes.hardware = &hardware;
        return std::make_unique<TestExpert>(
            *attributes, &hardware, routeSession, device, "PXI1Slot2", 7, mapper,
            routeFactory ? *routeFactory : vusdo::RouteGroupFactory(recordingRoutes(routes)));
    }

    // Writes the capability nodes that the device's own builders fill: per
    // channel ranges {1, 2, 5, 10, 100} V, impedances 50 and 1e6 ohm,
    // bandwidths 20e6 and 400e6 Hz, offsets up to 10 V, an actual range of
    // [-50, 50] V at 14 bits; an ADC and onboard clock at 1e9 Hz, FPGA clock
    // ratio 4, and the clock terminals a device offers.
    static void supplyDeviceCapabilities(TestExpert& expert) {
        vusdo::CapabilityNodes& capabilities = expert.capabilities;
        for (size_t position = 0; position < capabilities.channels.size(); ++position) {
            vusdo::ChannelCapabilityNodes& channel = capabilities.channels[position];
            writeNode(channel.allowedVerticalRanges,
                      std::vector<double>{1.0, 2.0, 5.0, 10.0, 100.0});
            writeNode(channel.maximumOffset, 10.0);
            writeNode(channel.allowedImpedances, std::vector<double>{50.0, 1.0e6});
            writeNode(channel.allowedBandwidths, std::vector<double>{20.0e6, 400.0e6});
            writeNode(channel.defaultBandwidth, 400.0e6);
            writeNode(channel.actualRange, vusdo::Interval{-50.0, 50.0});
            writeNode(channel.channelDatapathResolution, 14u);
        }
        writeNode(capabilities.allowedSampleClockDestinations,
                  std::vector<vusdo::ClockingTerminal>{vusdo::ClockingTerminal::NoSource});
        writeNode(capabilities.adcSampleRate, 1.0e9);
        writeNode(capabilities.sampleClockToFpgaClockRatio, 4);
        writeNode(capabilities.triggerInterpolatorRearmTime, 20u);
        writeNode(capabilities.minimumRefToRefHoldoffCycles, 10u);
        writeNode(capabilities.onboardSampleClockRate, 1.0e9);
        writeNode(capabilities.samplesPerFpgaClockCyclePerChannel, 4);
        writeNode(capabilities.externalClockRateRange, vusdo::Interval{10.0e6, 1.0e9});
        using vusdo::ClockingTerminal;
        writeNode(capabilities.allowedReferenceClockSources,
                  std::vector<ClockingTerminal>{ClockingTerminal::NoSource,
                                                ClockingTerminal::PxiClk, ClockingTerminal::ClkIn});
        writeNode(capabilities.allowedSampleClockSources,
                  std::vector<ClockingTerminal>{ClockingTerminal::NoSource, ClockingTerminal::ClkIn,
                                                ClockingTerminal::OnboardConfigurableRateClk});
        writeNode(
            capabilities.allowedReferenceClockDestinations,
            std::vector<ClockingTerminal>{ClockingTerminal::NoSource, ClockingTerminal::ClkOut});
    }

    std::unique_ptr<TestExpert> makeSuppliedExpert(int32_t channelCount) {
        auto expert = makeExpert(channelCount);
        supplyDeviceCapabilities(*expert);
        // Onboard memory for a million samples per channel in up to 1000 records.
        hardware.answers.maxSamplesPerChannel = 1000000;
        hardware.answers.maxRecords = 1000;
        return expert;
    }

    const vusdo::DeviceDefaults defaults = makeDefaults();
    hardware_test::RecordingHardware hardware;
    RouteLog routes;
    // What the next expert's route groups are built with: the recording
    // groups unless a test sets a factory (and a session and mapper for it).
    std::optional<vusdo::RouteGroupFactory> routeFactory;
    rocout::RoCoSessionInterface* routeSession = nullptr;
    vusdo::TerminalNameMapper mapper;
    std::unique_ptr<vusdo::DeviceAttributeSet> attributes;
};

}  // namespace expert_test
