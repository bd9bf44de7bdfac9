// A value node standing for a variable that someone else owns (a field of the
// fetch parameters, a route's terminal set): reads return the variable's
// current content and writes store into it. The variable must outlive the node.
#pragma once

#include <string>

#include "midt/ReadWriteNode.h"

namespace midt {

namespace internal {

// Refers to the variable; embedded in the node, never owns the variable.
template <typename T>
class ReferencedValue : public virtual iattr::CoercedReaderAccessibleInterface<T>,
                        public virtual iattr::CoercedWriterAccessibleInterface<T> {
  public:
    explicit ReferencedValue(T& variable) : target(&variable) {}
    T getCoerced() const override { return *target; }
    void setCoerced(const T& newValue) override {
        *target = newValue;
        valid = true;
    }
    // Whether a writer has stored a value through the node yet.
    bool isValid() const { return valid; }

  private:
    T* const target;
    bool valid = false;
};

}  // namespace internal

template <typename T>
class ReferenceNode : public internal::ReadWriteNode<T, internal::ReferencedValue<T>> {
  public:
    ReferenceNode(const std::string& name, T& variable)
        : internal::ReadWriteNode<T, internal::ReferencedValue<T>>(name, variable) {}
};

}  // namespace midt
