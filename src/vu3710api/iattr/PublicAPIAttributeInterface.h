// The by-value face of an attribute that the exported get and set functions
// use; P is one of the seven base value types.
#pragma once

namespace iattr {

template <typename P>
class PublicAPIAttributeInterface {
  public:
    virtual void setValue(P value) = 0;
    virtual P getValue() = 0;
    virtual P getDesiredValue() const = 0;
    virtual ~PublicAPIAttributeInterface() = default;
};

}  // namespace iattr
