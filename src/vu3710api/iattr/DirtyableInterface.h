// The dirty-flag view of an attribute: set when a new desired value arrives,
// cleared once the dependency graph has resolved the attribute's desired side.
#pragma once

namespace iattr {

class DirtyableInterface {
  public:
    virtual void setDirty(bool dirty) = 0;
    virtual bool isDirty() const = 0;
    virtual ~DirtyableInterface() = default;
};

}  // namespace iattr
