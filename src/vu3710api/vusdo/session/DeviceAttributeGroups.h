// The group records of the device attribute set. Each record starts with its
// attribute context and holds the attributes of its table list as members,
// built in table order by its constructor (so a failing attribute destroys the
// ones built before it, in reverse order) and destroyed in reverse order, each
// leaving the registry as it goes.
#pragma once

#include <boost/function.hpp>
#include <cstdint>
#include <string>

#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/FunctorGetter.h"
#include "vusdo/session/AttributeContext.h"
#include "vusdo/session/DeviceAttributeTable.h"
#include "vusdo/session/DeviceDefaults.h"
#include "vusdo/session/FetchAttribute.h"
#include "vusdo/session/FetchVerifyAttribute.h"
#include "vusdo/session/MappedAttribute.h"
#include "vusdo/session/PlainAttribute.h"
#include "vusdo/session/ReadOnTheFlyAttribute.h"
#include "vusdo/session/ReadOnlyAttribute.h"
#include "vusdo/session/StandardAttribute.h"

namespace vusdo {

class HardwareInterface;

// The settings of the next fetch and the two values its verification yields.
struct FetchAttributes {
    FetchAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_FETCH_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Record and sample-rate settings and the values derived from them.
struct HorizontalAttributes {
    HorizontalAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                         const DeviceDefaults& defaults);
    AttributeContext context;
    VU_HORIZONTAL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Reference, advance and arm-reference trigger settings and the glitch, width
// and runt trigger settings.
struct TriggerAttributes {
    TriggerAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_TRIGGER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The video trigger settings; stored only, nothing commits them.
struct TvTriggerAttributes {
    TvTriggerAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_TV_TRIGGER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The absolute sample-clock offset, read from the hardware at every read, the
// relative sample-clock delay and two constants of the synchronisation library.
struct SampleClockOffsetAttributes {
    // The hardware is not owned; it is only asked when the offset is read
    // (its timebase adjustment: the measured offset, or 0.0 while the
    // synchronisation state is not valid).
    SampleClockOffsetAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                                HardwareInterface* hardware);
    boost::function<double()> offsetFunction;
    atat::FunctorGetter<double> onTheFlyGetter;
    AttributeContext context;
    VU_SAMPLE_CLOCK_OFFSET_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The values the synchronisation library reads and writes by identifier.
struct SyncLibraryAttributes {
    SyncLibraryAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                          const DeviceDefaults& defaults);
    AttributeContext context;
    VU_SYNC_LIBRARY_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Clock and terminal values kept for the synchronisation library.
struct SyncLibraryClockAttributes {
    SyncLibraryClockAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_SYNC_LIBRARY_CLOCK_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Trigger-clock alignment values.
struct AlignmentAttributes {
    AlignmentAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_ALIGNMENT_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Acquisition type, sample width, resolution and data-transfer block size.
struct AcquisitionAttributes {
    AcquisitionAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                          const DeviceDefaults& defaults);
    AttributeContext context;
    VU_ACQUISITION_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The channel count and the settings that belong to no other group.
struct MiscellaneousAttributes {
    MiscellaneousAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                            int32_t deviceChannelCount);
    AttributeContext context;
    VU_MISCELLANEOUS_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Sample clock timebase and reference clock sources, rates and exports.
struct ClockingAttributes {
    ClockingAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                       const DeviceDefaults& defaults);
    AttributeContext context;
    VU_CLOCKING_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

struct PeerToPeerAttributes {
    PeerToPeerAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_PEER_TO_PEER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// Random-interleaved sampling settings.
struct RisAttributes {
    RisAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                  const DeviceDefaults& defaults);
    AttributeContext context;
    VU_RIS_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The start trigger (arm) source, whose setter also keeps the
// synchronisation library's start-trigger kind in step.
struct StartTriggerSourceAttributes {
    StartTriggerSourceAttributes(atat::AttributeRegistry& registry, MappedSetterPolicies& policies);
    MappedAttributeContext context;
    VU_START_TRIGGER_SOURCE_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The terminals the trigger and event signals are exported to; the scope
// expert pairs them, in member order, with its destination routes.
struct ExportedTerminalAttributes {
    ExportedTerminalAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_EXPORTED_TERMINAL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The fully qualified names of the trigger and event signals.
struct TerminalNameAttributes {
    TerminalNameAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies);
    AttributeContext context;
    VU_TERMINAL_NAME_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

// The vertical and per-channel settings of one channel, registered under the
// channel's name (the decimal text of its index).
struct ChannelAttributes {
    ChannelAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                      int32_t index, const DeviceDefaults& defaults);
    ChannelAttributes(const ChannelAttributes&) = delete;
    ChannelAttributes& operator=(const ChannelAttributes&) = delete;

    int32_t channelIndex;
    std::string channelName;
    AttributeContext context;
    VU_CHANNEL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_MEMBER)
};

}  // namespace vusdo
