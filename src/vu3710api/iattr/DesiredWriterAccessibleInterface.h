// The dependency graph's desired-value writer: writes without setter hooks
// and marks the value as set internally.
#pragma once

#include "iattr/AuthorshipInfoInterface.h"
#include "iattr/DesiredReaderAccessibleInterface.h"

namespace iattr {

template <typename T>
class DesiredWriterAccessibleInterface : public DesiredReaderAccessibleInterface<T>,
                                         public virtual AuthorshipInfoInterface {
  public:
    ~DesiredWriterAccessibleInterface() override = default;
    virtual void setDesiredInternal(const T& value) = 0;
};

}  // namespace iattr
