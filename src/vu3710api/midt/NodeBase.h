// Base of the value nodes (constant, reference and intermediate nodes): a
// vertex with the node's display name and no work of its own. A node never
// draws itself; resolving it only brings the builders that write it up to date.
#pragma once

#include <string>

#include "midt/DependencyEnabled.h"

namespace midt::internal {

class NodeBase : public DependencyEnabled {
  public:
    explicit NodeBase(const std::string& name);
    // The links to the node must already be gone.
    ~NodeBase() override;

    void serialize(SerializeVisitorInterface& visitor) override;

  protected:
    // Vertex call-backs; empty. Protected so that node.resolve() is not
    // mistaken for resolving the node's vertex.
    void resolve() override;
    void afterResolve() override;
};

}  // namespace midt::internal
