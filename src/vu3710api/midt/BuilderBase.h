// Base of every builder (a coercion, check or commit rule): a vertex named
// with the builder's display name that its root depends on from construction.
// A derived builder implements resolve() with its rule and constructs its
// accessors with `self`; they are members, so they unlink before the base.
#pragma once

#include <string>

#include "midt/BuilderInterface.h"
#include "midt/Dependency.h"
#include "midt/DependencyEnabled.h"
#include "midt/DependencyOwner.h"

namespace midt {

class BuilderBase : public BuilderInterface, public DependencyEnabled, public DependencyOwner {
  public:
    // The new builder is resolve-required and the root's last prerequisite.
    BuilderBase(Dependency& root, const std::string& name);
    // Unlinks the builder from its root, then destroys its vertex.
    ~BuilderBase() override;

    // The rule; also the vertex's work (ResolverInterface::resolve). Resolving
    // the builder's vertex goes through getDependencyEnabled().resolve().
    void resolve() override = 0;
    virtual DependencyEnabledInterface& getDependencyEnabled();
    // Draws a box with the builder's name and no label.
    void serialize(SerializeVisitorInterface& visitor) override;
    void afterResolve() override;

  protected:
    // The builder's DependencyEnabled part, given to accessors as the builder.
    DependencyEnabledInterface& self;
    // The root vertex the builder hangs under (not owned).
    Dependency& root;
};

}  // namespace midt
