/*
 * Registers the node as a dependent of its builder through DependencyOwner.
 */
#include "midt/WriteAccessorDependency.h"

namespace midt::internal {

WriteAccessorDependency::WriteAccessorDependency(DependencyEnabledInterface& builder,
                                                 DependencyEnabledInterface& node) {
    // The dependent goes first here, the reverse of the constructor's parameter order.
    addDependency(node, builder);
}

WriteAccessorDependency::~WriteAccessorDependency() = default;

}  // namespace midt::internal
