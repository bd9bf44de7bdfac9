// The identifier constants of the device attributes (VUSCOPE_ATTR_TRIGGER_TYPE
// and so on): the macros of the public C header, which is generated from the
// attribute table; every row of the table is checked against it here.
#pragma once

#include "vuDavuv3710Attributes.h"
#include "vusdo/session/AttributeEnumerations.h"
#include "vusdo/session/DeviceAttributeTable.h"

namespace vusdo {

// A row whose constant the header lacks does not compile (an unknown name);
// one whose number differs fails here. Run scripts/generate-attribute-header
// after editing the table.
#define VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK(member, id, constant, T, kind, samples, value) \
    static_assert((constant) == (id), "the public attribute header is out of date");
#define VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS(record, list, scope) \
    list(VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK)
VU_DEVICE_ATTRIBUTE_GROUPS(VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS)
#undef VU_DEVICE_ATTRIBUTE_GROUP_IDENTIFIER_CHECKS
#undef VU_DEVICE_ATTRIBUTE_IDENTIFIER_CHECK

// The header's enumerated values come from AttributeEnumerations.h by the same
// script; those that users of the fetch and the trigger need most are checked.
#define VU_PUBLIC_VALUE_CHECK(constant, value)                  \
    static_assert((constant) == static_cast<int32_t>(value), \
                  "the public attribute header is out of date");
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_DATA_TYPE_INT8, FetchDataType::Int8)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_DATA_TYPE_INT16, FetchDataType::Int16)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_DATA_TYPE_INT32, FetchDataType::Int32)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, FetchDataType::Scaled)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, FetchRelativeTo::ReadPointer)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, FetchRelativeTo::Pretrigger)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW, FetchRelativeTo::Now)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_RELATIVE_TO_START, FetchRelativeTo::Start)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, FetchRelativeTo::Trigger)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_TRIGGER_TYPE_EDGE, TriggerType::Edge)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE, TriggerType::Immediate)
VU_PUBLIC_VALUE_CHECK(VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE, TriggerType::Software)
#undef VU_PUBLIC_VALUE_CHECK

}  // namespace vusdo
