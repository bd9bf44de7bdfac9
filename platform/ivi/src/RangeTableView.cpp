/*
 * Reads a range table without copying or owning it. The constructor checks the table and counts
 * its entries once; the lookups then scan that many in order, and the first match wins. The table
 * must outlive the view and keep its length meanwhile, since the count is not taken again.
 */
#include "RangeTableView.h"

#include <cstring>

#include "EngineError.h"

namespace ivistandin {

RangeTableView::RangeTableView(const IviRangeTable* table) : table_(table) {
    if (table == nullptr) throw EngineError(IVI_ERROR_NULL_POINTER);
    if (table->type < IVI_VAL_DISCRETE || table->type > IVI_VAL_COERCED || table->rangeValues == nullptr)
        throw EngineError(IVI_ERROR_INVALID_VALUE);
    // The end marker is recognised by its pointer, not its text, so an entry with a null command
    // string counts as an ordinary one.
    while (table->rangeValues[size_].cmdString != IVI_RANGE_TABLE_LAST_ENTRY) {
        if (++size_ >= kMaxEntries) throw EngineError(IVI_ERROR_INVALID_VALUE);
    }
}

std::optional<ViInt32> RangeTableView::findValue(double value) const noexcept {
    for (ViInt32 i = 0; i < size_; ++i) {
        const auto& e = entry(i);
        // Both bounds belong to the range: with entries 0 to 1 and 1 to 2, the value 1 is found in
        // the first. Discrete values need exact equality, and a NaN matches nothing.
        const bool holds = type() == IVI_VAL_DISCRETE
                               ? value == e.discreteOrMinValue
                               : value >= e.discreteOrMinValue && value <= e.maxValue;
        if (holds) return i;
    }
    return std::nullopt;
}

std::optional<ViInt32> RangeTableView::findCmdString(const char* cmdString) const noexcept {
    if (cmdString == nullptr) return std::nullopt;
    for (ViInt32 i = 0; i < size_; ++i) {
        const char* own = entry(i).cmdString;
        if (own != nullptr && std::strcmp(own, cmdString) == 0) return i;
    }
    return std::nullopt;
}

std::optional<ViInt32> RangeTableView::findCmdValue(ViInt32 cmdValue) const noexcept {
    for (ViInt32 i = 0; i < size_; ++i) {
        if (entry(i).cmdValue == cmdValue) return i;
    }
    return std::nullopt;
}

std::optional<ViInt32> RangeTableView::findCoercedValue(double coercedValue) const noexcept {
    for (ViInt32 i = 0; i < size_; ++i) {
        const auto& e = entry(i);
        const double own = type() == IVI_VAL_COERCED ? e.coercedValue : e.discreteOrMinValue;
        if (own == coercedValue) return i;
    }
    return std::nullopt;
}

// With an entry from 0 to 5 coerced to 5, the value 3.2 becomes 5. A value that no entry holds
// comes back unchanged, so the result alone does not tell whether it was accepted.
double RangeTableView::coerce(double value) const noexcept {
    if (type() != IVI_VAL_COERCED) return value;
    const auto index = findValue(value);
    return index ? entry(*index).coercedValue : value;
}

}  // namespace ivistandin
