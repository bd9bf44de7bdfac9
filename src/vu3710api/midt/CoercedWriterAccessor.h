// A builder's handle for writing a coerced value: of an intermediate or
// reference node, or of an attribute's coerced side. What it writes depends on
// the builder.
#pragma once

#include "midt/RecruiterInterfaces.h"
#include "midt/WriteAccessorDependency.h"

namespace midt {

template <typename T>
class CoercedWriterAccessor : public internal::WriteAccessorDependency {
  public:
    using Recruiter = CoercedWriterRecruiterInterface<T>;

    CoercedWriterAccessor(DependencyEnabledInterface& builder, Recruiter& recruiter)
        : WriteAccessorDependency(builder, recruiter.recruitCoercedDependency()),
          writer(&recruiter.recruitCoercedWriter()) {}

    virtual void set(const T& value) { writer->setCoerced(value); }

  private:
    iattr::CoercedWriterAccessibleInterface<T>* writer;
};

}  // namespace midt
