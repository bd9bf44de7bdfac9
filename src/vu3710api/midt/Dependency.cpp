#include "midt/Dependency.h"

#include <algorithm>
#include <stdexcept>

#include "midt/SerializeVisitorInterface.h"

namespace midt {

namespace {

// Every vertex put into a link list is a Dependency; the walk needs its
// protected passes. Anything else is skipped rather than dereferenced.
Dependency* asDependency(internal::DependencyInterface* vertex) {
    return dynamic_cast<Dependency*>(vertex);
}

void eraseFirst(std::vector<internal::DependencyInterface*>& list,
                internal::DependencyInterface* vertex) {
    auto it = std::find(list.begin(), list.end(), vertex);
    if (it != list.end()) list.erase(it);
}

// Sets a flag for the lifetime of the scope, also when an exception leaves it.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    ~FlagScope() { flag = false; }

  private:
    bool& flag;
};

}  // namespace

Dependency::Dependency(const std::string& name) : name(name) {}

Dependency::~Dependency() = default;

void Dependency::markResolveRequired() {
    if (resolveRequired) return;
    resolveRequired = true;
    // Indexed loops: a callee may link new vertices and reallocate the list.
    for (std::size_t i = 0; i < dependents.size(); ++i) dependents[i]->markResolveRequiredBy(*this);
}

void Dependency::resolve() {
    if (!resolveRequired) return;
    // Still set from an outer call on this vertex: the graph has a cycle, and
    // recursing further would never end.
    if (resolving) throw std::logic_error("dependency cycle through \"" + name + "\"");
    FlagScope scope(resolving);
    resolvePrerequisites();
    doResolve();
    finishResolve();
}

void Dependency::resolvePrerequisites() {
    // Indexed: a callee may link new vertices and reallocate the list.
    for (std::size_t i = 0; i < prerequisites.size(); ++i) prerequisites[i]->resolve();
}

void Dependency::serialize(SerializeVisitorInterface& visitor) {
    clearSerializeMarks();
    serializeReachable(visitor);
    serializeRemaining(visitor);
}

const std::string& Dependency::getName() const {
    return name;
}

bool Dependency::hasCycle() {
    if (cycleState == kCycleDone) return false;
    if (cycleState == kCycleOnPath) return true;
    cycleState = kCycleOnPath;
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        if (prerequisites[i]->hasCycle()) return true;
    }
    cycleState = kCycleDone;
    return false;
}

void Dependency::addDependent(DependencyInterface* dependent) {
    dependents.push_back(dependent);
}

void Dependency::removeDependent(DependencyInterface* dependent) {
    eraseFirst(dependents, dependent);
}

void Dependency::addPrerequisite(DependencyInterface* prerequisite) {
    prerequisites.push_back(prerequisite);
}

void Dependency::removePrerequisite(DependencyInterface* prerequisite) {
    eraseFirst(prerequisites, prerequisite);
}

void Dependency::setName(const std::string& newName) {
    name = newName;
}

void Dependency::doResolve() {}

void Dependency::finishResolve() {
    resolveRequired = false;
}

void Dependency::serializeSelf(SerializeVisitorInterface&) {}

void Dependency::serializeReachable(SerializeVisitorInterface& visitor) {
    if (reachedMark) return;
    serializeSelf(visitor);
    reachedMark = true;
    for (std::size_t i = 0; i < dependents.size(); ++i) {
        visitor.edge(name, dependents[i]->getName(), edgeKind::kReachedDependent);
    }
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        DependencyInterface* prerequisite = prerequisites[i];
        visitor.edge(name, prerequisite->getName(), edgeKind::kReachedPrerequisite);
        if (Dependency* vertex = asDependency(prerequisite)) vertex->serializeReachable(visitor);
    }
}

void Dependency::serializeRemaining(SerializeVisitorInterface& visitor) {
    if (sweptMark) return;
    sweptMark = true;
    if (!reachedMark) serializeSelf(visitor);
    for (auto* list : {&dependents, &prerequisites}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            DependencyInterface* neighbour = (*list)[i];
            if (!reachedMark) visitor.edge(name, neighbour->getName(), edgeKind::kUnreached);
            if (Dependency* vertex = asDependency(neighbour)) vertex->serializeRemaining(visitor);
        }
    }
}

void Dependency::clearSerializeMarks() {
    if (!reachedMark && !sweptMark) return;
    reachedMark = false;
    sweptMark = false;
    for (auto* list : {&dependents, &prerequisites}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (Dependency* vertex = asDependency((*list)[i])) vertex->clearSerializeMarks();
        }
    }
}

}  // namespace midt
