// A coercion builder's handle on an attribute: reads the desired value and
// writes (and reads back) the coerced value. The builder sits between the two
// sides: it depends on the desired side and the coerced side depends on it.
#pragma once

#include "midt/AttributeErrorInfoAccessor.h"
#include "midt/ReadAccessorDependency.h"
#include "midt/WriteAccessorDependency.h"

namespace midt {

template <typename T>
class AttributeCoercedWriterAccessor : public AttributeErrorInfoAccessor<T>,
                                       public internal::WriteAccessorDependency,
                                       public internal::ReadAccessorDependency {
  public:
    using Recruiter = CoercedWriterAttributeRecruiterInterface<T>;

    // Destruction drops the desired-side edge first, then the coerced-side one.
    AttributeCoercedWriterAccessor(DependencyEnabledInterface& builder, Recruiter& recruiter)
        : AttributeErrorInfoAccessor<T>(recruiter),
          WriteAccessorDependency(builder, recruiter.recruitCoercedDependency()),
          ReadAccessorDependency(builder, recruiter.recruitDesiredDependency()),
          coercedWriter(&recruiter.recruitCoercedWriter()),
          coercedReader(&recruiter.recruitCoercedReader()),
          desiredReader(&recruiter.recruitDesiredReader()) {}

    // Stores the value as it is: no range coercion, no dirty mark.
    virtual void setCoerced(const T& value) { coercedWriter->setCoerced(value); }
    virtual T getCoerced() const { return coercedReader->getCoerced(); }
    virtual T getDesired() const { return desiredReader->getDesired(); }

  private:
    iattr::CoercedWriterAccessibleInterface<T>* coercedWriter;
    iattr::CoercedReaderAccessibleInterface<T>* coercedReader;
    iattr::DesiredReaderAccessibleInterface<T>* desiredReader;
};

}  // namespace midt
