// A vertex of the dependency graph: a named node with a resolve-required flag
// and ordered lists of prerequisites and dependents. Marking spreads to the
// dependents; resolving runs the prerequisites first, then the vertex's own work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midt/DependencyInterface.h"

namespace midt {

class Dependency : public internal::DependencyInterface {
  public:
    // Cycle-check states of hasCycle.
    static constexpr std::int32_t kCycleUnvisited = 0;
    static constexpr std::int32_t kCycleOnPath = 1;
    static constexpr std::int32_t kCycleDone = 2;

    // A new vertex is resolve-required and unlinked.
    explicit Dependency(const std::string& name);
    Dependency(const Dependency&) = delete;
    Dependency& operator=(const Dependency&) = delete;
    // Does not unlink: every association naming this vertex must be gone.
    ~Dependency() override;

    void markResolveRequired() override;
    // Throws std::logic_error when the vertex is reached again while it is
    // still resolving (a cycle); exceptions of the work pass through and leave
    // the vertex resolve-required.
    void resolve() override;
    void serialize(SerializeVisitorInterface& visitor) override;
    const std::string& getName() const override;
    bool hasCycle() override;
    void addDependent(DependencyInterface* dependent) override;
    void removeDependent(DependencyInterface* dependent) override;
    void addPrerequisite(DependencyInterface* prerequisite) override;
    void removePrerequisite(DependencyInterface* prerequisite) override;
    void setName(const std::string& name) override;

    bool isResolveRequired() const { return resolveRequired; }
    std::int32_t getCycleState() const { return cycleState; }
    const std::vector<DependencyInterface*>& getPrerequisites() const { return prerequisites; }
    const std::vector<DependencyInterface*>& getDependents() const { return dependents; }

  protected:
    // Resolves the prerequisites in list order; a clean one returns at once.
    virtual void resolvePrerequisites();
    // The vertex's own work; a bare vertex has none.
    virtual void doResolve();
    // Runs after a successful doResolve; clears the resolve-required flag.
    virtual void finishResolve();
    // Draws the vertex itself; a bare vertex draws nothing.
    virtual void serializeSelf(SerializeVisitorInterface& visitor);
    // First pass: vertices reachable through prerequisites, with their edges.
    virtual void serializeReachable(SerializeVisitorInterface& visitor);
    // Second pass: the rest of the connected set, with edges to all neighbours.
    virtual void serializeRemaining(SerializeVisitorInterface& visitor);
    virtual void clearSerializeMarks();

  private:
    std::string name;
    bool resolveRequired = true;
    bool reachedMark = false;
    bool sweptMark = false;
    std::int32_t cycleState = kCycleUnvisited;
    std::vector<DependencyInterface*> prerequisites;
    std::vector<DependencyInterface*> dependents;
    bool resolving = false;
};

}  // namespace midt
