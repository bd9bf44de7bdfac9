// Names the attribute an accessor is bound to, so that a rule can report the
// attribute's identity (and read its other views) when it rejects a value.
#pragma once

#include "iattr/AttributeAccessibleInterface.h"
#include "iattr/AttributeInterface.h"
#include "midt/AttributeRecruiterInterfaces.h"

namespace midt {

template <typename T>
class AttributeErrorInfoAccessor {
  public:
    explicit AttributeErrorInfoAccessor(ErrorInfoAttributeRecruiterInterface<T>& recruiter)
        : attribute(
              &static_cast<iattr::AttributeAccessibleInterface<T>&>(recruiter.getAttribute())) {}
    AttributeErrorInfoAccessor(const AttributeErrorInfoAccessor&) = delete;
    AttributeErrorInfoAccessor& operator=(const AttributeErrorInfoAccessor&) = delete;
    virtual ~AttributeErrorInfoAccessor() = default;

    virtual iattr::AttributeInterface<T>& errorInfo() const {
        return attribute->getAttributeInterface();
    }

  private:
    iattr::AttributeAccessibleInterface<T>* attribute;
};

}  // namespace midt
