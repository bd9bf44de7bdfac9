// The device attribute set's owning list of per-channel records, in channel
// order. Destroying the list deletes the records from the first to the last.
#pragma once

#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace vusdo {

using ChannelAttributeList = ChannelRecordList<ChannelAttributes>;

}  // namespace vusdo
