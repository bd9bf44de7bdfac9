// The link inside a writing accessor: the node depends on the builder that
// writes it. Destroying it unlinks the pair.
#pragma once

#include "midt/DependencyEnabledInterface.h"
#include "midt/DependencyOwner.h"

namespace midt::internal {

class WriteAccessorDependency : public DependencyOwner {
  public:
    WriteAccessorDependency(DependencyEnabledInterface& builder, DependencyEnabledInterface& node);
    ~WriteAccessorDependency() override;
};

}  // namespace midt::internal
