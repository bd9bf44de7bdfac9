/*
 * Routes the call-backs of an embedded vertex to the object around it, so that a subclass only
 * writes its own resolve, afterResolve and serialize and never touches the vertex class.
 */
#include "midt/DependencyEnabled.h"

namespace midt {

DependencyEnabled::DependencyObject::DependencyObject(const std::string& name,
                                                      ResolverInterface& owner)
    : Dependency(name), owner(owner) {}

void DependencyEnabled::DependencyObject::doResolve() {
    owner.resolve();
}

// The owner's afterResolve runs before the base step; if it throws, the base step is skipped.
void DependencyEnabled::DependencyObject::finishResolve() {
    owner.afterResolve();
    Dependency::finishResolve();
}

void DependencyEnabled::DependencyObject::serializeSelf(SerializeVisitorInterface& visitor) {
    owner.serialize(visitor);
}

// The vertex only binds the reference to this object here; it makes no call through it while the
// object is still being built.
DependencyEnabled::DependencyEnabled(const std::string& name) : dependency(name, *this) {}

DependencyEnabled::~DependencyEnabled() = default;

const std::string& DependencyEnabled::getName() const {
    return dependency.getName();
}

Dependency& DependencyEnabled::getDependency() {
    return dependency;
}

ResolverInterface& DependencyEnabled::getResolverInterface() {
    return *this;
}

void DependencyEnabled::serialize(SerializeVisitorInterface&) {}

}  // namespace midt
