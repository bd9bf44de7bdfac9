// Which entries of a vertex's ordered prerequisite list are due (may need a
// resolve), so that a walk can visit just those, in list order, instead of
// stepping over every clean entry. The owner keeps positions in step with its
// list: every append, erase and pop done there is done here alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace midt {

namespace internal {
class DependencyInterface;
}

class DueList {
  public:
    using Vertex = internal::DependencyInterface;

    // Adds a due entry for vertex at the end. Strong guarantee: on an
    // allocation failure nothing changes.
    void append(const Vertex* vertex);
    // Takes out the last entry (undoes an append).
    void popBack() noexcept;
    // Takes out the entry at position; later entries move down by one and
    // keep their due state.
    void erase(std::size_t position) noexcept;
    // Every entry of vertex becomes due; a vertex without entries is ignored.
    void markDue(const Vertex* vertex) noexcept;
    void clearDue(std::size_t position) noexcept;
    bool isDue(std::size_t position) const noexcept;
    // The first due position at or after from; size() when there is none.
    std::size_t nextDue(std::size_t from) const noexcept;
    std::size_t size() const noexcept { return entries.size(); }

  private:
    static constexpr std::size_t kWordBits = 64;
    void setDue(std::size_t position) noexcept;
    // Re-sorts the vertex index after a change of positions; never allocates,
    // since append keeps its capacity at the number of entries.
    void rebuildIndex() noexcept;

    std::vector<const Vertex*> entries;
    // One bit per entry, bit i of word i / 64 for position i.
    std::vector<std::uint64_t> dueBits;
    // (vertex, position) pairs sorted, to find a marked vertex's entries
    // without scanning the list; stale after any change of the entries.
    std::vector<std::pair<const Vertex*, std::size_t>> byVertex;
    bool indexStale = false;
};

}  // namespace midt
