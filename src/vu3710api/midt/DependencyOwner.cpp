#include "midt/DependencyOwner.h"

namespace midt {

DependencyOwner::DependencyOwner() = default;

DependencyOwner::~DependencyOwner() {
    for (auto& association : associations) association.reset();
}

void DependencyOwner::addDependency(DependencyEnabledInterface& dependent,
                                    DependencyEnabledInterface& prerequisite) {
    link(dependent.getDependency(), prerequisite.getDependency());
}

void DependencyOwner::addDependency(Dependency& dependent,
                                    DependencyEnabledInterface& prerequisite) {
    link(dependent, prerequisite.getDependency());
}

void DependencyOwner::link(Dependency& dependent, Dependency& prerequisite) {
    auto association = std::make_unique<internal::DependencyInterface::DependencyAssociation>(
        dependent, prerequisite);
    // If the append fails, the association is still owned here and its
    // destructor undoes the links.
    associations.push_back(std::move(association));
}

}  // namespace midt
