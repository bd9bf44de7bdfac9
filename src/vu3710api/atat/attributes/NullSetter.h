// The setter of an attribute built without one: every hook does nothing, so
// every write and reset is accepted. One shared instance per value type.
#pragma once

#include "atat/attributes/Setter.h"
#include "atat/attributes/ValueTypes.h"
#include "support/vuapal/NeverDestroyed.h"

namespace atat {

template <typename T>
class NullSetter : public virtual Setter<T> {
  public:
    ~NullSetter() override = default;
    void preSet(iattr::AttributeInterface<T>&) override {}
    void preReset(iattr::AttributeInterface<T>&) override {}
    void postSet(iattr::AttributeInterface<T>&) override {}
    void postReset(iattr::AttributeInterface<T>&) override {}

    // Never destroyed: attributes still in use while the process ends keep it.
    static NullSetter& instance;
};

template <typename T>
nVUAPAL000::NeverDestroyed<NullSetter<T>> nullSetterStorage;
template <typename T>
constinit NullSetter<T>& NullSetter<T>::instance = nullSetterStorage<T>.get();

#define VU_DECLARE_NULL_SETTER(T) extern template class NullSetter<T>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DECLARE_NULL_SETTER)
#undef VU_DECLARE_NULL_SETTER

}  // namespace atat
