// The identifier constants of the device attributes (VUSCOPE_ATTR_TRIGGER_TYPE
// and so on): the macros of the public C header, which is generated from the
// attribute table; every row of the table is checked against it here.
#pragma once

#include "vuDavuv3710Attributes.h"
#include "vusdo/session/DeviceAttributeTable.h"

namespace vusdo {

// A row whose constant the header lacks does not compile (an unknown name);
// one whose number differs fails here. Run scripts/generate-attribute-header
// after editing the table.
#define VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK(member, id, constant, T, kind, value) \
    static_assert((constant) == (id), "the public attribute header is out of date");
#define VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS(record, list, scope) \
    list(VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK)
VU_DEVICE_ATTRIBUTE_GROUPS(VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS)
#undef VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS
#undef VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK

}  // namespace vusdo
