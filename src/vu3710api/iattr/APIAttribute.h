// Identity face of a typed attribute: the typed read and write operations and
// the public by-value face implemented on top of them.
#pragma once

#include <type_traits>

#include "iattr/AttributeBaseInterface.h"
#include "iattr/PublicAPIAttributeInterface.h"
#include "iattr/PublicType.h"

namespace iattr {

template <typename T>
class APIAttribute : public AttributeBaseInterface,
                     public PublicAPIAttributeInterface<PublicType<T>> {
  public:
    using Public = PublicType<T>;

    ~APIAttribute() override = default;

    // Runs the getter policy, then returns the coerced value.
    virtual T get() = 0;
    // Writes a desired value on behalf of the user.
    virtual void setDesired(const T& value) = 0;
    virtual T getApiDesired() const = 0;

    // An enumeration takes the int as its value without any check; a text is
    // copied into the by-value argument first.
    void setValue(Public value) override {
        if constexpr (std::is_enum_v<T>) {
            setDesired(static_cast<T>(value));
        } else {
            setDesired(value);
        }
    }
    Public getValue() override { return toPublic(get()); }
    Public getDesiredValue() const override { return toPublic(getApiDesired()); }

  private:
    static Public toPublic(T value) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<Public>(value);
        } else {
            return value;
        }
    }
};

}  // namespace iattr
