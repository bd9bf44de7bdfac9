#include "midt/RootDependency.h"

#include <algorithm>

namespace midt {

RootDependency::RootDependency(const std::string& name) : Dependency(name) {}

RootDependency::~RootDependency() = default;

void RootDependency::markResolveRequiredBy(DependencyInterface& prerequisite) {
    due.markDue(&prerequisite);
    markResolveRequired();
}

// A new entry is due whatever its state: the plain walk would visit it, and
// a vertex created resolve-required sends no mark.
void RootDependency::addPrerequisite(DependencyInterface* prerequisite) {
    due.append(prerequisite);
    try {
        Dependency::addPrerequisite(prerequisite);
    } catch (...) {
        due.popBack();
        throw;
    }
}

void RootDependency::removePrerequisite(DependencyInterface* prerequisite) {
    const auto& list = getPrerequisites();
    const auto it = std::find(list.begin(), list.end(), prerequisite);
    if (it == list.end()) return;
    const auto position = static_cast<std::size_t>(it - list.begin());
    Dependency::removePrerequisite(prerequisite);
    due.erase(position);
}

// Positions are those of the current list, as in the plain indexed walk: a
// callee that links a new prerequisite gets it visited in this same walk.
void RootDependency::resolvePrerequisites() {
    const auto& list = getPrerequisites();
    for (std::size_t i = due.nextDue(0); i < list.size(); i = due.nextDue(i + 1)) {
        DependencyInterface* vertex = list[i];
        // Cleared first: the vertex cannot be marked again while it resolves
        // (its flag is still set), and a failure makes it due again.
        due.clearDue(i);
        try {
            vertex->resolve();
        } catch (...) {
            due.markDue(vertex);
            throw;
        }
    }
}

}  // namespace midt
