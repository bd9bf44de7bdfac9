// Stores a coerced value and nothing else (no policy, no dirty flag).
#pragma once

namespace iattr {

template <typename T>
class CoercedWriterAccessibleInterface {
  public:
    virtual void setCoerced(const T& value) = 0;
    virtual ~CoercedWriterAccessibleInterface() = default;
};

}  // namespace iattr
