/*
 * Builds a string dependency attribute from two policies of its context: the smart-state getter
 * for reads and the mapped setter for writes.
 */
#include "vusdo/session/MappedAttribute.h"

#include "vusdo/session/MappedSetterPolicies.h"

namespace vusdo {

MappedAttribute::MappedAttribute(const MappedAttributeContext& context, int32_t identifier,
                                 const std::string& defaultValue)
    : midt::DependencyAttribute<std::string>(
          identifier, context.channel, *context.registry, defaultValue, nullptr,
          &context.policies->smartGetterString(), &context.policies->mappedSetter()) {}

}  // namespace vusdo
