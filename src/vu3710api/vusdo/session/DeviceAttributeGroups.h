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

// The group records that hold nothing but their context and the members of
// their table list, as G(record, list, policy block, further constructor
// parameters...); the rows' default expressions use the further parameters
// by name.
//   FetchAttributes: the settings of the next fetch and the two values its
//     verification yields.
//   HorizontalAttributes: record and sample-rate settings and the values
//     derived from them.
//   TriggerAttributes: reference, advance and arm-reference trigger settings
//     and the glitch, width and runt trigger settings.
//   TvTriggerAttributes: the video trigger settings; stored only, nothing
//     commits them.
//   SyncLibraryAttributes: the values the synchronisation library reads and
//     writes by identifier.
//   SyncLibraryClockAttributes: clock and terminal values kept for the
//     synchronisation library.
//   AlignmentAttributes: trigger-clock alignment values.
//   AcquisitionAttributes: acquisition type, sample width, resolution and
//     data-transfer block size.
//   MiscellaneousAttributes: the channel count and the settings that belong
//     to no other group.
//   ClockingAttributes: sample clock timebase and reference clock sources,
//     rates and exports.
//   PeerToPeerAttributes: the peer-to-peer endpoint count and on-board
//     memory setting.
//   RisAttributes: random-interleaved sampling settings.
//   StartTriggerSourceAttributes: the start trigger (arm) source, whose
//     setter also keeps the synchronisation library's start-trigger kind in
//     step.
//   ExportedTerminalAttributes: the terminals the trigger and event signals
//     are exported to; the scope expert pairs them, in member order, with its
//     destination routes.
//   TerminalNameAttributes: the fully qualified names of the trigger and
//     event signals.
// clang-format off
#define VU_CONTEXT_ONLY_ATTRIBUTE_GROUPS(G)                                                                     \
    G(FetchAttributes, VU_FETCH_ATTRIBUTES, SessionAccessPolicies)                                              \
    G(HorizontalAttributes, VU_HORIZONTAL_ATTRIBUTES, SessionAccessPolicies, const DeviceDefaults& defaults)    \
    G(TriggerAttributes, VU_TRIGGER_ATTRIBUTES, SessionAccessPolicies)                                          \
    G(TvTriggerAttributes, VU_TV_TRIGGER_ATTRIBUTES, SessionAccessPolicies)                                     \
    G(SyncLibraryAttributes, VU_SYNC_LIBRARY_ATTRIBUTES, SessionAccessPolicies, const DeviceDefaults& defaults) \
    G(SyncLibraryClockAttributes, VU_SYNC_LIBRARY_CLOCK_ATTRIBUTES, SessionAccessPolicies)                      \
    G(AlignmentAttributes, VU_ALIGNMENT_ATTRIBUTES, SessionAccessPolicies)                                      \
    G(AcquisitionAttributes, VU_ACQUISITION_ATTRIBUTES, SessionAccessPolicies, const DeviceDefaults& defaults)  \
    G(MiscellaneousAttributes, VU_MISCELLANEOUS_ATTRIBUTES, SessionAccessPolicies, int32_t deviceChannelCount)  \
    G(ClockingAttributes, VU_CLOCKING_ATTRIBUTES, SessionAccessPolicies, const DeviceDefaults& defaults)        \
    G(PeerToPeerAttributes, VU_PEER_TO_PEER_ATTRIBUTES, SessionAccessPolicies)                                  \
    G(RisAttributes, VU_RIS_ATTRIBUTES, SessionAccessPolicies, const DeviceDefaults& defaults)                  \
    G(StartTriggerSourceAttributes, VU_START_TRIGGER_SOURCE_ATTRIBUTES, MappedSetterPolicies)                   \
    G(ExportedTerminalAttributes, VU_EXPORTED_TERMINAL_ATTRIBUTES, SessionAccessPolicies)                       \
    G(TerminalNameAttributes, VU_TERMINAL_NAME_ATTRIBUTES, SessionAccessPolicies)

#define VU_CONTEXT_ONLY_ATTRIBUTE_GROUP(record, list, PolicyBlock, ...)                              \
    struct record {                                                                                  \
        record(atat::AttributeRegistry& registry, PolicyBlock& policies __VA_OPT__(, ) __VA_ARGS__); \
        BasicAttributeContext<PolicyBlock> context;                                                  \
        list(VU_DEVICE_ATTRIBUTE_MEMBER)                                                             \
    };
// clang-format on
VU_CONTEXT_ONLY_ATTRIBUTE_GROUPS(VU_CONTEXT_ONLY_ATTRIBUTE_GROUP)
#undef VU_CONTEXT_ONLY_ATTRIBUTE_GROUP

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
