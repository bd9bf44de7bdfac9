/*
 * Makes a builder the dependent of the node it reads, and leaves keeping and dropping the link to
 * the inherited owner.
 */
#include "midt/ReadAccessorDependency.h"

namespace midt::internal {

ReadAccessorDependency::ReadAccessorDependency(DependencyEnabledInterface& builder,
                                               DependencyEnabledInterface& node) {
    addDependency(builder, node);
}

ReadAccessorDependency::~ReadAccessorDependency() = default;

}  // namespace midt::internal
