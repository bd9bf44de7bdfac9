/*
 * Ties two vertices together for the lifetime of an association object. Each constructor level
 * enters one direction of the link and its destructor takes that entry out, so a full link is
 * undone in reverse: first the prerequisite entry, then the dependent entry.
 */
#include "midt/DependencyInterface.h"

namespace midt::internal {

// The default ignores which prerequisite became due and marks the vertex as a whole.
void DependencyInterface::markResolveRequiredBy(DependencyInterface&) {
    markResolveRequired();
}

DependencyInterface::MarkResolveRequiredAssociation::MarkResolveRequiredAssociation(
    DependencyInterface& dependent, DependencyInterface& prerequisite)
    : BaseDependencyAssociation(dependent, prerequisite) {
    prerequisite.addDependent(&dependent);
}

// Both vertices must still exist here, since the association holds plain references to them.
DependencyInterface::MarkResolveRequiredAssociation::~MarkResolveRequiredAssociation() {
    prerequisite.removeDependent(&dependent);
}

// If adding the prerequisite throws, the base part's destructor takes the
// dependent out of the prerequisite's list again.
DependencyInterface::DependencyAssociation::DependencyAssociation(DependencyInterface& dependent,
                                                                  DependencyInterface& prerequisite)
    : MarkResolveRequiredAssociation(dependent, prerequisite) {
    dependent.addPrerequisite(&prerequisite);
}

DependencyInterface::DependencyAssociation::~DependencyAssociation() {
    dependent.removePrerequisite(&prerequisite);
}

}  // namespace midt::internal
