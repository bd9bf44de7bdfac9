// What a vertex embedded in a larger object calls back: the object's own
// computation, the step after it succeeded, and the object's drawing.
#pragma once

namespace midt {

class SerializeVisitorInterface;

class ResolverInterface {
  public:
    // The owner's own computation (a builder's rule); runs after the prerequisites.
    virtual void resolve() = 0;
    // Runs after resolve returned normally, before the vertex becomes clean.
    virtual void afterResolve() = 0;
    // Draws the owner in the graph text; draws nothing by default.
    virtual void serialize(SerializeVisitorInterface&) {}
    virtual ~ResolverInterface() = default;
};

}  // namespace midt
