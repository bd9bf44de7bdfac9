// Getter policy of an attribute: runs before every public read and may store a
// fresh coerced value.
#pragma once

#include "iattr/AttributeInterface.h"

namespace atat {

template <typename T>
class Getter {
  public:
    virtual ~Getter() = default;
    virtual void beforeRead(iattr::AttributeInterface<T>& attribute) = 0;
    virtual void refresh(iattr::AttributeInterface<T>& attribute) = 0;
};

}  // namespace atat
