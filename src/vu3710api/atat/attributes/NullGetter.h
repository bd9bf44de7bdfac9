// The getter of an attribute built without one: both hooks do nothing, so a
// read returns the stored coerced value. One shared instance per value type.
#pragma once

#include "atat/attributes/Getter.h"
#include "atat/attributes/ValueTypes.h"
#include "support/vuapal/NeverDestroyed.h"

namespace atat {

template <typename T>
class NullGetter : public virtual Getter<T> {
  public:
    ~NullGetter() override = default;
    void beforeRead(iattr::AttributeInterface<T>&) override {}
    void refresh(iattr::AttributeInterface<T>&) override {}

    // Never destroyed: attributes still in use while the process ends keep it.
    static NullGetter& instance;
};

template <typename T>
nVUAPAL000::NeverDestroyed<NullGetter<T>> nullGetterStorage;
template <typename T>
constinit NullGetter<T>& NullGetter<T>::instance = nullGetterStorage<T>.get();

#define VU_DECLARE_NULL_GETTER(T) extern template class NullGetter<T>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DECLARE_NULL_GETTER)
#undef VU_DECLARE_NULL_GETTER

}  // namespace atat
