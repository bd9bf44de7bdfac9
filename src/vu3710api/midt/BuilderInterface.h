// How a root owns its builders: it keeps and deletes them through this face.
#pragma once

namespace midt {

class BuilderInterface {
  public:
    virtual ~BuilderInterface() = default;
    // The builder's rule (coercion, check or commit).
    virtual void resolve() = 0;
};

}  // namespace midt
