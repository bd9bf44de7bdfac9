// A builder that others can be made to depend on and that can be marked
// resolve-required from outside: the commit root's gate. Marking it marks
// every builder that depends on it, so the next resolve reruns them all.
#pragma once

#include <string>

#include "midt/BuilderBase.h"

namespace vusdo {

class InvalidatableBuilder : public midt::BuilderBase {
  public:
    InvalidatableBuilder(midt::Dependency& root, const std::string& name)
        : BuilderBase(root, name) {}

    void invalidate() { getDependencyEnabled().getDependency().markResolveRequired(); }
};

}  // namespace vusdo
