// The most derived attribute node: builds its attribute, registers it in the
// session's attribute registry under (identifier, channel) and wires the
// attribute to the node's desired side; leaves the registry when destroyed.
#pragma once

#include <cstdint>

#include "atat/attributes/AttributeRegistry.h"
#include "midt/DependencyNode.h"

namespace midt {

template <typename T>
class DependencyAttribute : public internal::DependencyNode<T> {
  public:
    // A null channel name means the whole session (""); a null policy is the
    // shared null object of the value type. An (identifier, channel) already
    // registered fails with the registry's add status; nothing remains then.
    DependencyAttribute(int32_t identifier, const char* channelName,
                        atat::AttributeRegistry& registry, const T& defaultValue,
                        atat::Range<T>* range = nullptr, atat::Getter<T>* getter = nullptr,
                        atat::Setter<T>* setter = nullptr);
    // Removes the registry entry (a failure is ignored), then the attribute.
    ~DependencyAttribute() override;

  private:
    atat::AttributeRegistry* registry;
    iattr::AttributeBaseInterface* registryEntry = nullptr;
};

#define VU_DECLARE_DEPENDENCY_ATTRIBUTE(T) extern template class DependencyAttribute<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DECLARE_DEPENDENCY_ATTRIBUTE)
#undef VU_DECLARE_DEPENDENCY_ATTRIBUTE

}  // namespace midt
