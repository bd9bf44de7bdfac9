// A read-only constant of the session outside the dependency graph: a
// framework attribute with its own write refusal (0xBFFA000D) and no getter,
// so a read returns the constant without verifying the session. It is in the
// registry exactly as long as it lives.
#pragma once

#include <cstdint>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/NotSettable.h"

namespace vusdo {

template <typename T>
class PlainAttribute {
  public:
    // Registered under (identifier, ""); a duplicate fails with the
    // registry's add status and nothing of the attribute remains.
    PlainAttribute(atat::AttributeRegistry& registry, int32_t identifier, const T& value);
    PlainAttribute(const PlainAttribute&) = delete;
    PlainAttribute& operator=(const PlainAttribute&) = delete;
    ~PlainAttribute();

    atat::Attribute<T>& attribute() noexcept { return attribute_; }

  private:
    atat::NotSettable<T> setter_;
    atat::Attribute<T> attribute_;
    atat::AttributeRegistration registration_;
};

#define VU_PLAIN_ATTRIBUTE_TYPES(X) \
    X(bool)                         \
    X(int)                          \
    X(unsigned int)                 \
    X(double)                       \
    X(std::string)

#define VU_DECLARE_PLAIN_ATTRIBUTE(T) extern template class PlainAttribute<T>;
VU_PLAIN_ATTRIBUTE_TYPES(VU_DECLARE_PLAIN_ATTRIBUTE)
#undef VU_DECLARE_PLAIN_ATTRIBUTE

}  // namespace vusdo
