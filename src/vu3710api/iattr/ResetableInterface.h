// The reset view of an attribute: returns its desired value to the default.
#pragma once

namespace iattr {

class ResetableInterface {
  public:
    virtual void reset() = 0;
    virtual ~ResetableInterface() = default;
};

}  // namespace iattr
