// A session attribute whose every read fetches a fresh value through a getter
// the group owns (a bound function); writes behave as for a standard
// attribute, except that the shared null range refuses NaN.
#pragma once

#include <cstdint>

#include "atat/attributes/Getter.h"
#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"

namespace vusdo {

template <typename T>
class ReadOnTheFlyAttribute : public midt::DependencyAttribute<T> {
  public:
    // The getter is not owned and must outlive the attribute.
    ReadOnTheFlyAttribute(const AttributeContext& context, int32_t identifier,
                          const T& defaultValue, atat::Getter<T>& getter);
    ~ReadOnTheFlyAttribute() override = default;
};

extern template class ReadOnTheFlyAttribute<double>;

}  // namespace vusdo
