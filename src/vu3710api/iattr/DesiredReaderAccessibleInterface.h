// Reads the desired value as the last writer left it.
#pragma once

namespace iattr {

template <typename T>
class DesiredReaderAccessibleInterface {
  public:
    virtual T getDesired() const = 0;
    virtual ~DesiredReaderAccessibleInterface() = default;
};

}  // namespace iattr
