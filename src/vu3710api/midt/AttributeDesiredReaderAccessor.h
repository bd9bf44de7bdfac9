// A builder's handle on the user's request: reads an attribute's desired
// value. The builder depends on the attribute's desired side.
#pragma once

#include "midt/AttributeErrorInfoAccessor.h"
#include "midt/ReadAccessorDependency.h"

namespace midt {

template <typename T>
class AttributeDesiredReaderAccessor : public AttributeErrorInfoAccessor<T>,
                                       public internal::ReadAccessorDependency {
  public:
    using Recruiter = DesiredReaderAttributeRecruiterInterface<T>;

    AttributeDesiredReaderAccessor(DependencyEnabledInterface& builder, Recruiter& recruiter)
        : AttributeErrorInfoAccessor<T>(recruiter),
          ReadAccessorDependency(builder, recruiter.recruitDesiredDependency()),
          desiredReader(&recruiter.recruitDesiredReader()) {}

    virtual T getDesired() const { return desiredReader->getDesired(); }

  private:
    iattr::DesiredReaderAccessibleInterface<T>* desiredReader;
};

}  // namespace midt
