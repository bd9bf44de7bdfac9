/*
 * Extends the attribute's dirty flag into the dependency graph. A wrapper is created and
 * registered without an owner, and from the moment one is set, each setDirty(true) marks that
 * vertex before the base class stores the flag.
 */
#include "midt/AttributeWrapper.h"

#include "midt/DesiredDependency.h"

namespace midt::internal {

// An initially dirty attribute marks no vertex, because the flag goes straight to the base
// constructor while owner is still null.
template <typename T>
AttributeWrapper<T>::AttributeWrapper(int32_t identifier, const char* channelName, bool dirty,
                                      const T& defaultValue, atat::Range<T>* range,
                                      atat::Getter<T>* getter, atat::Setter<T>* setter)
    : atat::Attribute<T>(identifier, channelName, dirty, defaultValue, range, getter, setter) {}

template <typename T>
AttributeWrapper<T>::~AttributeWrapper() = default;

template <typename T>
std::unique_ptr<AttributeWrapper<T>> AttributeWrapper<T>::create(
    int32_t identifier, const char* channelName, bool dirty, atat::AttributeRegistry& registry,
    const T& defaultValue, atat::Range<T>* range, atat::Getter<T>* getter,
    atat::Setter<T>* setter) {
    auto wrapper = std::make_unique<AttributeWrapper>(identifier, channelName, dirty, defaultValue,
                                                      range, getter, setter);
    // The registry receives a reference, while ownership goes to the caller through the returned
    // pointer.
    registry.add(*wrapper);
    return wrapper;
}

template <typename T>
void AttributeWrapper<T>::setDirty(bool dirty) {
    // Without an owner (not yet wired into a node) there is nothing to mark.
    if (dirty) {
        // The cast yields null for a missing owner and for one of another type; both skip the
        // marking, and the flag is still stored below.
        if (auto* desired = dynamic_cast<DesiredDependency*>(owner)) desired->markResolveRequired();
    }
    atat::Attribute<T>::setDirty(dirty);
}

// The header declares these instantiations extern, so this file has to supply one for every listed
// type.
#define VU_DEFINE_ATTRIBUTE_WRAPPER(T) template class AttributeWrapper<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DEFINE_ATTRIBUTE_WRAPPER)
#undef VU_DEFINE_ATTRIBUTE_WRAPPER

}  // namespace midt::internal
