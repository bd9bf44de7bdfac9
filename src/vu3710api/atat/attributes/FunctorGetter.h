// Getter policy of computed attributes: every read calls a bound function and
// stores its result as the coerced value, so a read is always fresh.
#pragma once

#include <boost/function.hpp>

#include "atat/attributes/AttributeIdentity.h"
#include "atat/attributes/Getter.h"
#include "atat/attributes/ValueTypes.h"

namespace atat {

template <typename T, typename Function = boost::function<T()>>
class FunctorGetter : public Getter<T> {
  public:
    // The function object is not copied and must outlive the getter.
    explicit FunctorGetter(const Function& function) noexcept : function_(&function) {}
    ~FunctorGetter() override = default;

    void beforeRead(iattr::AttributeInterface<T>&) override {}

    // An empty function raises boost::bad_function_call; an error of the
    // function or of the store leaves with the attribute's identity.
    void refresh(iattr::AttributeInterface<T>& attribute) override {
        try {
            attribute.setCoerced((*function_)());
        } catch (vuerr::ExceptionBase& error) {
            appendAttributeIdentity(error, attribute);
            throw;
        }
    }

  private:
    const Function* function_;
};

#define VU_DECLARE_FUNCTOR_GETTER(T) extern template class FunctorGetter<T, boost::function<T()>>;
VU_FUNCTOR_GETTER_TYPES(VU_DECLARE_FUNCTOR_GETTER)
#undef VU_DECLARE_FUNCTOR_GETTER

}  // namespace atat
