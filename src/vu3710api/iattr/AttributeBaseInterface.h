// The type-free face of any attribute (identity, authorship, dirty flag,
// reset); the attribute registry keeps attributes through it.
#pragma once

#include "iattr/AttributeInfoBaseInterface.h"
#include "iattr/DirtyableInterface.h"
#include "iattr/ResetableInterface.h"

namespace iattr {

class AttributeBaseInterface : public AttributeInfoBaseInterface,
                               public DirtyableInterface,
                               public ResetableInterface {
  public:
    ~AttributeBaseInterface() override = default;
};

}  // namespace iattr
