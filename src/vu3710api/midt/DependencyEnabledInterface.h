// The face every object that carries a dependency vertex (builder, node,
// attribute side) shows to the graph; recruiters hand it out to accessors.
#pragma once

#include <string>

#include "midt/Dependency.h"

namespace midt {

class ResolverInterface;
class SerializeVisitorInterface;

class DependencyEnabledInterface {
  public:
    // The vertex's display name.
    virtual const std::string& getName() const = 0;
    // Resolves the object's vertex (prerequisites first, then the object's own
    // work). Not virtual: a builder's own resolve() is its rule, declared with
    // the same signature in ResolverInterface, and must not replace this one.
    void resolve() { getDependency().resolve(); }
    virtual ~DependencyEnabledInterface() = default;
    virtual Dependency& getDependency() = 0;
    virtual ResolverInterface& getResolverInterface() = 0;
    // Draws the object itself in the graph text.
    virtual void serialize(SerializeVisitorInterface& visitor) = 0;
};

}  // namespace midt
