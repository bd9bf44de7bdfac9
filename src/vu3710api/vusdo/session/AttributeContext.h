// What an attribute group hands to every attribute kind it builds: the
// session's registry, the policy block the kinds take their policies from,
// and the group's channel name (null for session-wide attributes, which are
// registered under "").
#pragma once

#include "atat/attributes/AttributeRegistry.h"

namespace vusdo {

class SessionAccessPolicies;
class MappedSetterPolicies;

template <typename PolicyBlock>
struct BasicAttributeContext {
    atat::AttributeRegistry* registry = nullptr;
    PolicyBlock* policies = nullptr;
    const char* channel = nullptr;
};

// The context of every group but the one of the mapped attribute.
using AttributeContext = BasicAttributeContext<SessionAccessPolicies>;
// The context of the mapped (arm source) attribute's group.
using MappedAttributeContext = BasicAttributeContext<MappedSetterPolicies>;

}  // namespace vusdo
