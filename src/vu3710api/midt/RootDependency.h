// A bare vertex that keeps a due list of its prerequisites: an entry becomes
// due when it is linked and whenever its vertex becomes resolve-required, and
// resolving visits only the due entries, in list order. That is the same walk
// as the plain vertex's, without a call per clean prerequisite, so a root over
// hundreds of builders costs only what a change reaches. Its prerequisites
// must list it among their dependents (as every association does), so that
// their marks reach it.
#pragma once

#include <string>

#include "midt/Dependency.h"
#include "midt/DueList.h"

namespace midt {

class RootDependency : public Dependency {
  public:
    explicit RootDependency(const std::string& name);
    ~RootDependency() override;

    // Makes the prerequisite's entries due, then marks this vertex.
    void markResolveRequiredBy(DependencyInterface& prerequisite) override;
    void addPrerequisite(DependencyInterface* prerequisite) override;
    void removePrerequisite(DependencyInterface* prerequisite) override;

    // Whether the prerequisite at this position of getPrerequisites() will be
    // visited by the next resolve.
    bool isDue(std::size_t position) const { return due.isDue(position); }

  protected:
    // Visits the due prerequisites in list order. An entry stops being due
    // when it is visited; one whose resolve throws stays due, as do the
    // entries after it.
    void resolvePrerequisites() override;

  private:
    DueList due;
};

}  // namespace midt
