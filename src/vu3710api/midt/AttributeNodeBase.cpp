#include "midt/AttributeNodeBase.h"

namespace midt {

AttributeNodeBase::AttributeNodeBase(iattr::DirtyableInterface& notifyTarget, int32_t identifier,
                                     const std::string& channelName)
    : desiredDependency(static_cast<uint32_t>(identifier), channelName, notifyTarget),
      coercedDependency(static_cast<uint32_t>(identifier), channelName) {
    dependencyOwner.addDependency(coercedDependency, desiredDependency);
}

// Members go in reverse order: the link, then the coerced and desired sides.
AttributeNodeBase::~AttributeNodeBase() = default;

DependencyEnabledInterface& AttributeNodeBase::recruitCoercedDependency() {
    return coercedDependency;
}

DependencyEnabledInterface& AttributeNodeBase::recruitDesiredDependency() {
    return desiredDependency;
}

}  // namespace midt
