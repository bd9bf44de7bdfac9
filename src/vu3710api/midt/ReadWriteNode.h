// Base of the value nodes that builders both read and write (intermediate and
// reference nodes): one embedded value view serves every reader and writer.
#pragma once

#include <string>
#include <utility>

#include "midt/NodeBase.h"
#include "midt/RecruiterInterfaces.h"

namespace midt::internal {

// View is the value view, a CoercedReaderAccessibleInterface<T> and
// CoercedWriterAccessibleInterface<T>, built from the node's extra arguments.
template <typename T, typename View>
class ReadWriteNode : public NodeBase, public CoercedWriterRecruiterInterface<T> {
  public:
    DependencyEnabledInterface& recruitCoercedDependency() override { return *this; }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override { return view; }
    // Any number of writers may be recruited; each write replaces the value.
    iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() override {
        noWriterYet = false;
        return view;
    }

    // False until a writer stores a value; a read before that returns the
    // node's initial value.
    bool isValid() const { return view.isValid(); }
    // True until a writer is recruited.
    bool hasNoWriterYet() const { return noWriterYet; }

  protected:
    template <typename... ViewArgs>
    explicit ReadWriteNode(const std::string& name, ViewArgs&&... viewArgs)
        : NodeBase(name), view(std::forward<ViewArgs>(viewArgs)...) {}

  private:
    View view;
    bool noWriterYet = true;
};

}  // namespace midt::internal
