// A value node holding a result that one builder computes and others read. It
// starts as the value type's empty (value-initialised) value, so a read before
// any write is defined: zero, false, an empty text, list or optional.
#pragma once

#include <string>

#include "midt/ReadWriteNode.h"

namespace midt {

namespace internal {

// Holds the value; embedded in the node.
template <typename T>
class HeldValue : public virtual iattr::CoercedReaderAccessibleInterface<T>,
                  public virtual iattr::CoercedWriterAccessibleInterface<T> {
  public:
    T getCoerced() const override { return value; }
    void setCoerced(const T& newValue) override {
        value = newValue;
        valid = true;
    }
    // Whether a writer has stored a value yet.
    bool isValid() const { return valid; }

  private:
    T value{};
    bool valid = false;
};

}  // namespace internal

template <typename T>
class IntermediateNode : public internal::ReadWriteNode<T, internal::HeldValue<T>> {
  public:
    explicit IntermediateNode(const std::string& name)
        : internal::ReadWriteNode<T, internal::HeldValue<T>>(name) {}
};

}  // namespace midt
