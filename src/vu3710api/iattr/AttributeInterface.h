// The complete interface lattice of one typed attribute; every narrow view a
// caller holds is a base of it.
#pragma once

#include "iattr/APIAttribute.h"
#include "iattr/AttributeAccessibleInterface.h"
#include "iattr/CoercedReaderAccessibleInterface.h"
#include "iattr/CoercedWriterAccessibleInterface.h"
#include "iattr/DefaultInfoInterface.h"
#include "iattr/DesiredWriterAccessibleInterface.h"

namespace iattr {

template <typename T>
class AttributeInterface : public virtual APIAttribute<T>,
                           public virtual AttributeAccessibleInterface<T>,
                           public virtual CoercedReaderAccessibleInterface<T>,
                           public virtual CoercedWriterAccessibleInterface<T>,
                           public virtual DesiredWriterAccessibleInterface<T>,
                           public virtual DefaultInfoInterface<T> {
  public:
    ~AttributeInterface() override = default;
};

}  // namespace iattr
