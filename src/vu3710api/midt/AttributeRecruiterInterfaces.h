// The recruiter interfaces that only attribute nodes offer: they add the
// attribute itself (for error reports) to the value recruiters.
#pragma once

#include "iattr/AttributeInterface.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

// Inherited virtually by the recruiters below, so a node implementing several of them has a single
// copy of this base. One getAttribute override then serves them all, and converting the node to
// this type stays unambiguous.
template <typename T>
class ErrorInfoAttributeRecruiterInterface {
  public:
    virtual iattr::AttributeInterface<T>& getAttribute() = 0;
    virtual ~ErrorInfoAttributeRecruiterInterface() = default;
};

template <typename T>
class DesiredReaderAttributeRecruiterInterface
    : public virtual ErrorInfoAttributeRecruiterInterface<T>,
      public virtual DesiredReaderRecruiterInterface<T> {};

// Brings in the desired reader as well, so a rule given this recruiter can compare the coerced
// value with the user's request.
template <typename T>
class CoercedReaderAttributeRecruiterInterface
    : public virtual ErrorInfoAttributeRecruiterInterface<T>,
      public virtual CoercedReaderRecruiterInterface<T>,
      public virtual DesiredReaderAttributeRecruiterInterface<T> {};

template <typename T>
class CoercedWriterAttributeRecruiterInterface
    : public virtual ErrorInfoAttributeRecruiterInterface<T>,
      public virtual CoercedWriterRecruiterInterface<T>,
      public virtual DesiredReaderAttributeRecruiterInterface<T> {};

// Unlike the two coerced recruiters, this one does not list the desired reader recruiter among its
// bases.
template <typename T>
class DesiredWriterAttributeRecruiterInterface
    : public virtual ErrorInfoAttributeRecruiterInterface<T>,
      public virtual DesiredWriterRecruiterInterface<T> {};

}  // namespace midt
