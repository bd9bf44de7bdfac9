// The identifier constants of the device attributes, one per row of the
// attribute table (VUSCOPE_ATTR_TRIGGER_TYPE and so on).
#pragma once

#include <cstdint>

#include "vusdo/session/DeviceAttributeTable.h"

namespace vusdo {

#define VU_DEVICE_ATTRIBUTE_IDENTIFIER(member, id, constant, T, kind, value) \
    inline constexpr int32_t constant = id;
#define VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIERS(record, list, scope) \
    list(VU_DEVICE_ATTRIBUTE_IDENTIFIER)
VU_DEVICE_ATTRIBUTE_GROUPS(VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIERS)
#undef VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIERS
#undef VU_DEVICE_ATTRIBUTE_IDENTIFIER

}  // namespace vusdo
