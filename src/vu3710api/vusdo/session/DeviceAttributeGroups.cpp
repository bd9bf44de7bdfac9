#include "vusdo/session/DeviceAttributeGroups.h"

#include <boost/bind/bind.hpp>

#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/ClockingTerminalNames.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

// Each constructor fills the group's context and builds the rows of its table
// list in order; the rows' default expressions use the parameters by name.
// clang-format off

FetchAttributes::FetchAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_FETCH_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

HorizontalAttributes::HorizontalAttributes(atat::AttributeRegistry& registry,
                                           SessionAccessPolicies& policies,
                                           const DeviceDefaults& defaults)
    : context{&registry, &policies, nullptr}
      VU_HORIZONTAL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

TriggerAttributes::TriggerAttributes(atat::AttributeRegistry& registry,
                                     SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_TRIGGER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

TvTriggerAttributes::TvTriggerAttributes(atat::AttributeRegistry& registry,
                                         SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_TV_TRIGGER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

SampleClockOffsetAttributes::SampleClockOffsetAttributes(atat::AttributeRegistry& registry,
                                                         SessionAccessPolicies& policies,
                                                         HardwareInterface* hardware)
    : offsetFunction(boost::bind(&HardwareInterface::getTimebaseAdjustment, hardware)),
      onTheFlyGetter(offsetFunction),
      context{&registry, &policies, nullptr}
      VU_SAMPLE_CLOCK_OFFSET_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

SyncLibraryAttributes::SyncLibraryAttributes(atat::AttributeRegistry& registry,
                                             SessionAccessPolicies& policies,
                                             const DeviceDefaults& defaults)
    : context{&registry, &policies, nullptr}
      VU_SYNC_LIBRARY_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

SyncLibraryClockAttributes::SyncLibraryClockAttributes(atat::AttributeRegistry& registry,
                                                       SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_SYNC_LIBRARY_CLOCK_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

AlignmentAttributes::AlignmentAttributes(atat::AttributeRegistry& registry,
                                         SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_ALIGNMENT_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

AcquisitionAttributes::AcquisitionAttributes(atat::AttributeRegistry& registry,
                                             SessionAccessPolicies& policies,
                                             const DeviceDefaults& defaults)
    : context{&registry, &policies, nullptr}
      VU_ACQUISITION_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

MiscellaneousAttributes::MiscellaneousAttributes(atat::AttributeRegistry& registry,
                                                 SessionAccessPolicies& policies,
                                                 int32_t deviceChannelCount)
    : context{&registry, &policies, nullptr}
      VU_MISCELLANEOUS_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

ClockingAttributes::ClockingAttributes(atat::AttributeRegistry& registry,
                                       SessionAccessPolicies& policies,
                                       const DeviceDefaults& defaults)
    : context{&registry, &policies, nullptr}
      VU_CLOCKING_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

PeerToPeerAttributes::PeerToPeerAttributes(atat::AttributeRegistry& registry,
                                           SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_PEER_TO_PEER_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

RisAttributes::RisAttributes(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                             const DeviceDefaults& defaults)
    : context{&registry, &policies, nullptr}
      VU_RIS_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

StartTriggerSourceAttributes::StartTriggerSourceAttributes(atat::AttributeRegistry& registry,
                                                           MappedSetterPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_START_TRIGGER_SOURCE_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

ExportedTerminalAttributes::ExportedTerminalAttributes(atat::AttributeRegistry& registry,
                                                       SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_EXPORTED_TERMINAL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

TerminalNameAttributes::TerminalNameAttributes(atat::AttributeRegistry& registry,
                                               SessionAccessPolicies& policies)
    : context{&registry, &policies, nullptr}
      VU_TERMINAL_NAME_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

// Channel names are plain decimal digits whatever the global locale.
ChannelAttributes::ChannelAttributes(atat::AttributeRegistry& registry,
                                     SessionAccessPolicies& policies, int32_t index,
                                     const DeviceDefaults& defaults)
    : channelIndex(index),
      channelName(std::to_string(static_cast<uint32_t>(index))),
      context{&registry, &policies, channelName.c_str()}
      VU_CHANNEL_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}
// clang-format on

}  // namespace vusdo
