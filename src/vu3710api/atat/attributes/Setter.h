// Setter policy of an attribute: runs before and after every public write and
// every reset; a hook refuses or fails by throwing.
#pragma once

#include "iattr/AttributeInterface.h"

namespace atat {

template <typename T>
class Setter {
  public:
    virtual ~Setter() = default;
    virtual void preSet(iattr::AttributeInterface<T>& attribute) = 0;
    virtual void preReset(iattr::AttributeInterface<T>& attribute) = 0;
    virtual void postSet(iattr::AttributeInterface<T>& attribute) = 0;
    virtual void postReset(iattr::AttributeInterface<T>& attribute) = 0;
};

}  // namespace atat
