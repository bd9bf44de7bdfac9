// An IVI range table of the coerced kind that owns its entries, built from the
// coercion rules of a driver attribute.
#pragma once

#include <vector>

#include "ivi.h"

namespace vuscopecommon {

// One coercion rule: values in [minimum, maximum] (or the discrete value
// minimum) become coerced.
struct RangeTriple {
    double minimum;
    double maximum;
    double coerced;
};

class CoercedRangeTable {
  public:
    CoercedRangeTable() = default;
    // The header points into entries: the table is neither copied nor moved.
    CoercedRangeTable(const CoercedRangeTable&) = delete;
    CoercedRangeTable& operator=(const CoercedRangeTable&) = delete;

    // Appends {minimum, maximum, coerced, cmdString, 0}.
    void addEntry(const RangeTriple& triple, ViString cmdString);
    // Replaces the entries by triples and the closing entry, then fills the
    // header (coerced, both limits, no custom information).
    template <typename Triples>
    void build(const Triples& triples) {
        entries_.clear();
        for (const RangeTriple& triple : triples) addEntry(triple, nullptr);
        addEntry(RangeTriple{0.0, 0.0, 0.0}, IVI_RANGE_TABLE_LAST_ENTRY);
        fillHeader();
    }

    IviRangeTable* table() noexcept { return &header_; }
    const std::vector<IviRangeTableEntry>& entries() const noexcept { return entries_; }

  private:
    void fillHeader() noexcept;

    IviRangeTable header_{};
    std::vector<IviRangeTableEntry> entries_;
};

}  // namespace vuscopecommon
