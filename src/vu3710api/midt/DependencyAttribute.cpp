#include "midt/DependencyAttribute.h"

#include <memory>
#include <typeinfo>

namespace midt {

namespace {

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

// The node is built before the attribute enters the registry, so that a
// failure at any step leaves no registry entry behind: a duplicate key fails
// the add and the node's destruction then deletes the attribute.
template <typename T>
DependencyAttribute<T>::DependencyAttribute(int32_t identifier, const char* channelName,
                                            atat::AttributeRegistry& registry,
                                            const T& defaultValue, atat::Range<T>* range,
                                            atat::Getter<T>* getter, atat::Setter<T>* setter)
    : internal::DependencyNode<T>(
          std::make_unique<internal::AttributeWrapper<T>>(identifier, channelName, true,
                                                          defaultValue, range, getter, setter),
          identifier, orEmpty(channelName)),
      registry(&registry) {
    internal::AttributeWrapper<T>& wrapper = this->getWrapper();
    registry.add(wrapper);
    try {
        registryEntry = &registry.find(identifier, channelName);
        auto& registered = dynamic_cast<internal::AttributeWrapper<T>&>(*registryEntry);
        registered.setOwner(this->desiredDependency);
    } catch (...) {
        registry.remove(wrapper);
        throw;
    }
}

template <typename T>
DependencyAttribute<T>::~DependencyAttribute() {
    try {
        registry->remove(*registryEntry);
    } catch (...) {
        // Already gone from the registry: nothing left to undo.
    }
}

#define VU_DEFINE_DEPENDENCY_ATTRIBUTE(T) template class DependencyAttribute<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DEFINE_DEPENDENCY_ATTRIBUTE)
#undef VU_DEFINE_DEPENDENCY_ATTRIBUTE

}  // namespace midt
