/*
 * Supplies empty call-backs, so that resolving or drawing a value node runs no code of its own.
 */
#include "midt/NodeBase.h"

namespace midt::internal {

NodeBase::NodeBase(const std::string& name) : DependencyEnabled(name) {}

NodeBase::~NodeBase() = default;

void NodeBase::serialize(SerializeVisitorInterface&) {}

void NodeBase::resolve() {}

void NodeBase::afterResolve() {}

}  // namespace midt::internal
