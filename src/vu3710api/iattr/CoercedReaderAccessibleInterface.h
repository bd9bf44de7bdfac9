// Reads the stored coerced value without consulting any policy.
#pragma once

namespace iattr {

template <typename T>
class CoercedReaderAccessibleInterface {
  public:
    virtual T getCoerced() const = 0;
    virtual ~CoercedReaderAccessibleInterface() = default;
};

}  // namespace iattr
