// Reads the default value fixed when the attribute was built.
#pragma once

namespace iattr {

template <typename T>
class DefaultInfoInterface {
  public:
    virtual T getDefault() const = 0;
    virtual ~DefaultInfoInterface() = default;
};

}  // namespace iattr
