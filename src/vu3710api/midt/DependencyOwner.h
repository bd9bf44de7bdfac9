// Owns the links a builder, accessor or attribute node has made; destroying
// the owner unlinks every pair it linked, in creation order.
#pragma once

#include <memory>
#include <vector>

#include "midt/Dependency.h"
#include "midt/DependencyEnabledInterface.h"
#include "midt/DependencyInterface.h"

namespace midt {

class DependencyOwner {
  public:
    DependencyOwner();
    DependencyOwner(const DependencyOwner&) = delete;
    DependencyOwner& operator=(const DependencyOwner&) = delete;
    virtual ~DependencyOwner();

    // Makes dependent need prerequisite. The same pair may be linked twice.
    void addDependency(DependencyEnabledInterface& dependent,
                       DependencyEnabledInterface& prerequisite);
    // The same with a bare vertex (such as a root) as the dependent.
    void addDependency(Dependency& dependent, DependencyEnabledInterface& prerequisite);

  private:
    void link(Dependency& dependent, Dependency& prerequisite);

    std::vector<std::unique_ptr<internal::DependencyInterface::BaseDependencyAssociation>>
        associations;
};

}  // namespace midt
