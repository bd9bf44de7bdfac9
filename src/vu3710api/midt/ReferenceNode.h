// A value node standing for a variable that someone else owns (a field of the
// fetch parameters, a route's terminal set): reads return the variable's
// current content and writes store into it. The variable must outlive the node.
#pragma once

#include <string>

#include "midt/NodeBase.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

template <typename T>
class ReferenceNode : public internal::NodeBase, public CoercedWriterRecruiterInterface<T> {
  public:
    // Refers to the variable; embedded in the node, never owns the variable.
    class Container : public virtual iattr::CoercedReaderAccessibleInterface<T>,
                      public virtual iattr::CoercedWriterAccessibleInterface<T> {
      public:
        explicit Container(T& variable) : target(&variable) {}
        T getCoerced() const override { return *target; }
        void setCoerced(const T& newValue) override { *target = newValue; }

      private:
        T* const target;
    };

    ReferenceNode(const std::string& name, T& variable) : NodeBase(name), container(variable) {}

    DependencyEnabledInterface& recruitCoercedDependency() override { return *this; }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override {
        return container;
    }
    iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() override {
        return container;
    }

  private:
    Container container;
};

}  // namespace midt
