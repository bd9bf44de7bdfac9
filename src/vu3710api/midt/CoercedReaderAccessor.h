// A builder's handle for reading a coerced value: of a value node, or of an
// attribute's coerced side. The builder depends on what it reads.
#pragma once

#include "midt/ReadAccessorDependency.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

template <typename T>
class CoercedReaderAccessor : public internal::ReadAccessorDependency {
  public:
    using Recruiter = CoercedReaderRecruiterInterface<T>;

    // Links the builder first, then takes the value view; a failure of the
    // second step unlinks again.
    CoercedReaderAccessor(DependencyEnabledInterface& builder, Recruiter& recruiter)
        : ReadAccessorDependency(builder, recruiter.recruitCoercedDependency()),
          reader(&recruiter.recruitCoercedReader()) {}

    virtual T get() const { return reader->getCoerced(); }

  private:
    iattr::CoercedReaderAccessibleInterface<T>* reader;
};

}  // namespace midt
