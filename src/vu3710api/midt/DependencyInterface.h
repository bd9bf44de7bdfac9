// Abstract vertex of the dependency graph, and the association objects that
// link a dependent vertex to a prerequisite vertex for as long as they live.
#pragma once

#include <string>

namespace midt {

class SerializeVisitorInterface;

namespace internal {

class DependencyInterface {
  public:
    class BaseDependencyAssociation;
    class MarkResolveRequiredAssociation;
    class DependencyAssociation;

    virtual ~DependencyInterface() = default;

    // Marks this vertex and, transitively, every dependent as resolve-required.
    virtual void markResolveRequired() = 0;
    // Called on a dependent when its prerequisite has just become
    // resolve-required; marks this vertex. A vertex that tracks which of its
    // prerequisites are due overrides it.
    virtual void markResolveRequiredBy(DependencyInterface& prerequisite);
    // Brings this vertex up to date: prerequisites first, then its own work.
    virtual void resolve() = 0;
    // Walks the connected graph from this vertex and draws it into the visitor.
    virtual void serialize(SerializeVisitorInterface& visitor) = 0;
    virtual const std::string& getName() const = 0;
    // True when a cycle is reachable through the prerequisites.
    virtual bool hasCycle() = 0;
    virtual void addDependent(DependencyInterface* dependent) = 0;
    virtual void removeDependent(DependencyInterface* dependent) = 0;
    virtual void addPrerequisite(DependencyInterface* prerequisite) = 0;
    virtual void removePrerequisite(DependencyInterface* prerequisite) = 0;
    virtual void setName(const std::string& name) = 0;
};

// Root of the link objects; holds the two linked vertices (not owned).
class DependencyInterface::BaseDependencyAssociation {
  public:
    BaseDependencyAssociation(DependencyInterface& dependent, DependencyInterface& prerequisite)
        : dependent(dependent), prerequisite(prerequisite) {}
    BaseDependencyAssociation(const BaseDependencyAssociation&) = delete;
    BaseDependencyAssociation& operator=(const BaseDependencyAssociation&) = delete;
    virtual ~BaseDependencyAssociation() = default;

  protected:
    DependencyInterface& dependent;
    DependencyInterface& prerequisite;
};

// Lists the dependent among the prerequisite's dependents, so marks flow from
// the prerequisite to the dependent.
class DependencyInterface::MarkResolveRequiredAssociation : public BaseDependencyAssociation {
  public:
    MarkResolveRequiredAssociation(DependencyInterface& dependent,
                                   DependencyInterface& prerequisite);
    ~MarkResolveRequiredAssociation() override;
};

// Full link: marks flow to the dependent, and resolving the dependent resolves
// the prerequisite first.
class DependencyInterface::DependencyAssociation : public MarkResolveRequiredAssociation {
  public:
    DependencyAssociation(DependencyInterface& dependent, DependencyInterface& prerequisite);
    ~DependencyAssociation() override;
};

}  // namespace internal
}  // namespace midt
