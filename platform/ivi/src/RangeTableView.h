// Read access to a range table in the engine's layout: its entries up to the
// end marker, the check and coercion of a value, and the entry lookups.
#pragma once

#include <optional>

#include "ivi_range_table.h"

namespace ivistandin {

class RangeTableView {
  public:
    // Fails with IVI_ERROR_NULL_POINTER for a null table and with
    // IVI_ERROR_INVALID_VALUE for an unknown type, a null entry list or a
    // list without end marker within kMaxEntries.
    explicit RangeTableView(const IviRangeTable* table);

    static constexpr ViInt32 kMaxEntries = 100000;

    ViInt32 type() const noexcept { return table_->type; }
    ViInt32 size() const noexcept { return size_; }
    const IviRangeTableEntry& entry(ViInt32 index) const noexcept { return table_->rangeValues[index]; }

    // Index of the entry that holds the value: equal to its discrete value
    // (discrete table) or within [minimum, maximum] (ranged, coerced).
    std::optional<ViInt32> findValue(double value) const noexcept;
    std::optional<ViInt32> findCmdString(const char* cmdString) const noexcept;
    std::optional<ViInt32> findCmdValue(ViInt32 cmdValue) const noexcept;
    std::optional<ViInt32> findCoercedValue(double coercedValue) const noexcept;

    bool accepts(double value) const noexcept { return findValue(value).has_value(); }
    // The coerced value of the entry that holds the value (coerced tables);
    // the value itself otherwise.
    double coerce(double value) const noexcept;

  private:
    const IviRangeTable* table_;
    ViInt32 size_ = 0;
};

}  // namespace ivistandin
