// The presence of one attribute in the dependency graph: its desired side,
// its coerced side (which depends on the desired side) and the link between
// them, shared by attribute nodes of every value type.
#pragma once

#include <cstdint>
#include <string>

#include "iattr/DirtyableInterface.h"
#include "midt/CoercedDependency.h"
#include "midt/DependencyOwner.h"
#include "midt/DesiredDependency.h"
#include "midt/RecruiterInterfaces.h"

namespace midt {

class AttributeNodeBase : public virtual CoercedDependencyRecruiterInterface,
                          public virtual DesiredDependencyRecruiterInterface {
  public:
    // notifyTarget is the attribute's dirty flag, cleared once the desired
    // side has resolved; the identity names both vertices.
    AttributeNodeBase(iattr::DirtyableInterface& notifyTarget, int32_t identifier,
                      const std::string& channelName);
    AttributeNodeBase(const AttributeNodeBase&) = delete;
    AttributeNodeBase& operator=(const AttributeNodeBase&) = delete;
    // Every builder link to either side must be gone by now.
    ~AttributeNodeBase() override;

    DependencyEnabledInterface& recruitCoercedDependency() override;
    DependencyEnabledInterface& recruitDesiredDependency() override;
    // Marks the desired side when the attribute still reports itself dirty.
    virtual void markDesiredChanged() = 0;

  protected:
    internal::DesiredDependency desiredDependency;
    internal::CoercedDependency coercedDependency;

  private:
    DependencyOwner dependencyOwner;
};

}  // namespace midt
