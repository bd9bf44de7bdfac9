#include "midt/BuilderBase.h"

#include "midt/SerializeVisitorInterface.h"

namespace midt {

BuilderBase::BuilderBase(Dependency& root, const std::string& name)
    : DependencyEnabled(name), DependencyOwner(), self(*this), root(root) {
    addDependency(root, self);
}

// The owner part is destroyed before the DependencyEnabled part (reverse base
// order), so the root link is gone before the vertex.
BuilderBase::~BuilderBase() = default;

DependencyEnabledInterface& BuilderBase::getDependencyEnabled() {
    return *this;
}

void BuilderBase::serialize(SerializeVisitorInterface& visitor) {
    visitor.node(getName(), nodeKind::kBuilder, std::string());
}

void BuilderBase::afterResolve() {}

}  // namespace midt
