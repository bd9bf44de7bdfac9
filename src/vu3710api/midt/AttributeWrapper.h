// The typed attribute as the dependency graph holds it: marking it dirty (a new
// desired value) also marks its owner, the attribute node's desired side, so
// the change reaches every builder that depends on it.
#pragma once

#include <cstdint>
#include <memory>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistry.h"
#include "midt/DependencyAttributeTypes.h"
#include "midt/DependencyEnabledInterface.h"

namespace midt::internal {

template <typename T>
class AttributeWrapper : public atat::Attribute<T> {
  public:
    // As atat::Attribute; the owner is set later by the attribute node.
    AttributeWrapper(int32_t identifier, const char* channelName, bool dirty, const T& defaultValue,
                     atat::Range<T>* range, atat::Getter<T>* getter, atat::Setter<T>* setter);
    ~AttributeWrapper() override;

    // Builds a wrapper without owner and adds it to the registry; when the add
    // fails the wrapper is deleted and the error passes on.
    static std::unique_ptr<AttributeWrapper> create(int32_t identifier, const char* channelName,
                                                    bool dirty, atat::AttributeRegistry& registry,
                                                    const T& defaultValue, atat::Range<T>* range,
                                                    atat::Getter<T>* getter,
                                                    atat::Setter<T>* setter);

    // The owner is the node's desired side (a DesiredDependency).
    void setOwner(DependencyEnabledInterface& newOwner) { owner = &newOwner; }
    DependencyEnabledInterface* getOwner() const { return owner; }

    // Marks the owner before storing a set flag; clearing marks nothing.
    void setDirty(bool dirty) override;

  private:
    DependencyEnabledInterface* owner = nullptr;
};

#define VU_DECLARE_ATTRIBUTE_WRAPPER(T) extern template class AttributeWrapper<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DECLARE_ATTRIBUTE_WRAPPER)
#undef VU_DECLARE_ATTRIBUTE_WRAPPER

}  // namespace midt::internal
