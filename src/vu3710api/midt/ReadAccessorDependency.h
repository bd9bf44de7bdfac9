// The link inside a reading accessor: the builder depends on the node it
// reads. Destroying it unlinks the pair.
#pragma once

#include "midt/DependencyEnabledInterface.h"
#include "midt/DependencyOwner.h"

namespace midt::internal {

class ReadAccessorDependency : public DependencyOwner {
  public:
    ReadAccessorDependency(DependencyEnabledInterface& builder, DependencyEnabledInterface& node);
    ~ReadAccessorDependency() override;
};

}  // namespace midt::internal
