#include "vusdo/session/DeviceAttributeGroups.h"

#include <boost/bind/bind.hpp>

#include "codes/DeviceStatusCodes.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/ClockingTerminalNames.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

// Each constructor fills the group's context and builds the rows of its table
// list in order; the rows' default expressions use the parameters by name.
// clang-format off
#define VU_CONTEXT_ONLY_ATTRIBUTE_GROUP(record, list, PolicyBlock, ...)                       \
    record::record(atat::AttributeRegistry& registry, PolicyBlock& policies                    \
                   __VA_OPT__(, ) __VA_ARGS__)                                                 \
        : context{&registry, &policies, nullptr}                                               \
          list(VU_DEVICE_ATTRIBUTE_INIT) {}
VU_CONTEXT_ONLY_ATTRIBUTE_GROUPS(VU_CONTEXT_ONLY_ATTRIBUTE_GROUP)
#undef VU_CONTEXT_ONLY_ATTRIBUTE_GROUP

namespace {

// The offset is read from the hardware at every read: a group built without
// hardware is refused at once instead of failing at the first read.
HardwareInterface& requireHardware(HardwareInterface* hardware) {
    if (hardware == nullptr) {
        vucodes::raise(vucodes::kInternalError, "vusdo/session/DeviceAttributeGroups", 24,
                          [](vuxlator::json1::OrderedDataWriter& writer) {
                              writer.addComment("The session has no hardware.");
                          });
    }
    return *hardware;
}

}  // namespace

SampleClockOffsetAttributes::SampleClockOffsetAttributes(atat::AttributeRegistry& registry,
                                                         SessionAccessPolicies& policies,
                                                         HardwareInterface* hardware)
    : offsetFunction(boost::bind(&HardwareInterface::getTimebaseAdjustment,
                                 &requireHardware(hardware))),
      onTheFlyGetter(offsetFunction),
      context{&registry, &policies, nullptr}
      VU_SAMPLE_CLOCK_OFFSET_ATTRIBUTES(VU_DEVICE_ATTRIBUTE_INIT) {}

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
