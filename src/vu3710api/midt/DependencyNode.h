// An attribute node that owns its attribute (a wrapper that marks the node's
// desired side when it gets a new desired value).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midt/AttributeNode.h"
#include "midt/AttributeWrapper.h"

namespace midt::internal {

template <typename T>
class DependencyNode : public AttributeNode<T> {
  public:
    // Takes the wrapper over only once the node is built; on a failure the
    // caller keeps it.
    DependencyNode(std::unique_ptr<AttributeWrapper<T>>&& wrapper, int32_t identifier,
                   const std::string& channelName);
    // Deletes the attribute before the node's vertices.
    ~DependencyNode() override;

    AttributeWrapper<T>& getWrapper() const { return *ownedAttribute; }

  private:
    std::unique_ptr<AttributeWrapper<T>> ownedAttribute;
};

#define VU_DECLARE_DEPENDENCY_NODE(T) extern template class DependencyNode<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DECLARE_DEPENDENCY_NODE)
#undef VU_DECLARE_DEPENDENCY_NODE

}  // namespace midt::internal
