// A value node holding a result that one builder computes and others read. It
// starts as the value type's empty (value-initialised) value, so a read before
// any write is defined: zero, false, an empty text, list or optional.
#pragma once

#include <string>

#include "midt/NodeBase.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

template <typename T>
class IntermediateNode : public internal::NodeBase, public CoercedWriterRecruiterInterface<T> {
  public:
    // Holds the value; embedded in the node.
    class Container : public virtual iattr::CoercedReaderAccessibleInterface<T>,
                      public virtual iattr::CoercedWriterAccessibleInterface<T> {
      public:
        T getCoerced() const override { return value; }
        void setCoerced(const T& newValue) override { value = newValue; }

      private:
        T value{};
    };

    explicit IntermediateNode(const std::string& name) : NodeBase(name) {}

    DependencyEnabledInterface& recruitCoercedDependency() override { return *this; }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override {
        return container;
    }
    // Any number of writers may be recruited; each write replaces the value.
    iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() override {
        return container;
    }

  private:
    Container container;
};

}  // namespace midt
