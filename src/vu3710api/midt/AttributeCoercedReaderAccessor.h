// A builder's handle for reading an attribute's stored coerced value while
// keeping the attribute at hand for error reports. The builder depends on the
// attribute's coerced side.
#pragma once

#include "midt/AttributeErrorInfoAccessor.h"
#include "midt/ReadAccessorDependency.h"

namespace midt {

template <typename T>
class AttributeCoercedReaderAccessor : public AttributeErrorInfoAccessor<T>,
                                       public internal::ReadAccessorDependency {
  public:
    using Recruiter = CoercedReaderAttributeRecruiterInterface<T>;

    AttributeCoercedReaderAccessor(DependencyEnabledInterface& builder, Recruiter& recruiter)
        : AttributeErrorInfoAccessor<T>(recruiter),
          ReadAccessorDependency(builder, recruiter.recruitCoercedDependency()),
          coercedReader(&recruiter.recruitCoercedReader()) {}

    virtual T getCoerced() const { return coercedReader->getCoerced(); }

  private:
    iattr::CoercedReaderAccessibleInterface<T>* coercedReader;
};

}  // namespace midt
