// Gives access to the whole attribute behind a narrow view (used by accessors
// that report an attribute's identity in errors).
#pragma once

namespace iattr {

template <typename T>
class AttributeInterface;

template <typename T>
class AttributeAccessibleInterface {
  public:
    virtual AttributeInterface<T>& getAttributeInterface() = 0;
    virtual ~AttributeAccessibleInterface() = default;
};

}  // namespace iattr
