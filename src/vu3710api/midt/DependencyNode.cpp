/*
 * Builds an attribute node around an attribute that it then owns, for each listed value type.
 */
#include "midt/DependencyNode.h"

namespace midt::internal {

// The base is initialised before ownedAttribute, so *wrapper is read while the pointer is still
// set; the move comes after.
template <typename T>
DependencyNode<T>::DependencyNode(std::unique_ptr<AttributeWrapper<T>>&& wrapper,
                                  int32_t identifier, const std::string& channelName)
    : AttributeNode<T>(*wrapper, identifier, channelName), ownedAttribute(std::move(wrapper)) {}

template <typename T>
DependencyNode<T>::~DependencyNode() = default;

#define VU_DEFINE_DEPENDENCY_NODE(T) template class DependencyNode<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DEFINE_DEPENDENCY_NODE)
#undef VU_DEFINE_DEPENDENCY_NODE

}  // namespace midt::internal
