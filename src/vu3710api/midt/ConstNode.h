// A value node holding a constant fixed at construction (a device capability,
// a list of allowed values, a default). Builders only read it.
#pragma once

#include <string>

#include "midt/NodeBase.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

template <typename T>
class ConstNode : public internal::NodeBase, public CoercedReaderRecruiterInterface<T> {
  public:
    // Holds the constant; embedded in the node.
    class Container : public virtual iattr::CoercedReaderAccessibleInterface<T> {
      public:
        explicit Container(const T& value) : value(value) {}
        T getCoerced() const override { return value; }

      private:
        T value;
    };

    ConstNode(const std::string& name, const T& value) : NodeBase(name), container(value) {}

    DependencyEnabledInterface& recruitCoercedDependency() override { return *this; }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override {
        return container;
    }

  private:
    Container container;
};

}  // namespace midt
