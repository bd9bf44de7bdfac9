/*
 * Gives the coerced side its vertex name and its drawing, and leaves both resolve hooks empty.
 */
#include "midt/CoercedDependency.h"

#include "midt/AttributeVertexName.h"
#include "midt/SerializeVisitorInterface.h"

namespace midt::internal {

// The identity is kept beside the composed name because serialize passes the visitor both.
CoercedDependency::CoercedDependency(std::uint32_t attributeId, const std::string& channelName)
    : DependencyEnabled(attributeVertexName(attributeId, channelName, "::Coerced")),
      attributeId(attributeId),
      channelName(channelName) {}

CoercedDependency::~CoercedDependency() = default;

void CoercedDependency::serialize(SerializeVisitorInterface& visitor) {
    visitor.attributeNode(getName(), nodeKind::kCoercedAttribute, attributeId, channelName);
}

// Empty because the builders this vertex depends on write the value.
void CoercedDependency::resolve() {}

void CoercedDependency::afterResolve() {}

}  // namespace midt::internal
