// The scope expert's group of imported-terminal routes (one entry per
// imported trigger terminal) and how an entry leaves the group's list.
#pragma once

#include <vector>

namespace vusdo {

class SourceRoute;

class SourceRoutes {
  public:
    using EntryList = std::vector<SourceRoute*>;

    // Removes every occurrence of entry from list, keeping the order of the
    // other entries; an absent entry changes nothing.
    static void removeEntry(EntryList& list, SourceRoute* entry) noexcept;
};

}  // namespace vusdo
