/*
 * Couples an attribute's dirty flag to its vertex: marks are passed on to the vertex, and the end
 * of a resolve comes back through afterResolve and notifyResolved to clear the flag.
 */
#include "midt/DesiredDependency.h"

#include "midt/AttributeVertexName.h"
#include "midt/SerializeVisitorInterface.h"

namespace midt::internal {

DesiredDependency::DesiredDependency(std::uint32_t attributeId, const std::string& channelName,
                                     iattr::DirtyableInterface& dirtyable)
    : DependencyEnabled(attributeVertexName(attributeId, channelName, "::Desired")),
      dirtyable(dirtyable),
      attributeId(attributeId),
      channelName(channelName) {}

DesiredDependency::~DesiredDependency() = default;

void DesiredDependency::serialize(SerializeVisitorInterface& visitor) {
    visitor.attributeNode(getName(), nodeKind::kDesiredAttribute, attributeId, channelName);
}

// Touches the vertex only; the attribute's dirty flag is not set here.
void DesiredDependency::markResolveRequired() {
    getDependency().markResolveRequired();
}

void DesiredDependency::notifyResolved() {
    dirtyable.setDirty(false);
}

// Nothing to compute; the flag is left to afterResolve, so it is not cleared at this earlier step.
void DesiredDependency::resolve() {}

void DesiredDependency::afterResolve() {
    notifyResolved();
}

}  // namespace midt::internal
