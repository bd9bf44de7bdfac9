/*
 * Turns the rows into an IVI range table and publishes the table's address as the value of a
 * read-only attribute. The entries, the header that points to them and the attribute all live in
 * the same object, so the address is good only while that object lives and stays in place.
 */
#include "vusdo/session/RangeTableAttribute.h"

#include <cstddef>

namespace vusdo {

// The tables are read by the IVI engine, a separately built library: the
// layout this build hands over must be the engine's x86-64 layout exactly.
static_assert(sizeof(ViBoolean) == 2 && sizeof(ViInt32) == 4 && sizeof(ViReal64) == 8);
// Three doubles take 24 bytes, the pointer 8 and the 4-byte command value ends at 36; alignment to
// 8 pads this to 40.
static_assert(sizeof(IviRangeTableEntry) == 40);
static_assert(offsetof(IviRangeTableEntry, discreteOrMinValue) == 0);
static_assert(offsetof(IviRangeTableEntry, maxValue) == 8);
static_assert(offsetof(IviRangeTableEntry, coercedValue) == 16);
static_assert(offsetof(IviRangeTableEntry, cmdString) == 24);
static_assert(offsetof(IviRangeTableEntry, cmdValue) == 32);
static_assert(sizeof(IviRangeTable) == 24);
static_assert(offsetof(IviRangeTable, type) == 0);
static_assert(offsetof(IviRangeTable, hasMin) == 4);
static_assert(offsetof(IviRangeTable, hasMax) == 6);
static_assert(offsetof(IviRangeTable, customInfo) == 8);
static_assert(offsetof(IviRangeTable, rangeValues) == 16);
// The attribute carries the table's address in an unsigned long.
static_assert(sizeof(unsigned long) == sizeof(IviRangeTable*));

std::vector<IviRangeTableEntry> RangeTableAttribute::makeEntries(
    const std::vector<RangeTableEntry>& rows) {
    std::vector<IviRangeTableEntry> entries;
    // One extra place for the end marker.
    entries.reserve(rows.size() + 1);
    for (const RangeTableEntry& row : rows) {
        entries.push_back(IviRangeTableEntry{row.low, row.high, row.value, nullptr, 0});
    }
    // The table carries no count, so a reader finds its end by this marker; empty input gives a
    // table of the marker alone.
    entries.push_back(IviRangeTableEntry{0.0, 0.0, 0.0, IVI_RANGE_TABLE_LAST_ENTRY, 0});
    return entries;
}

// Member order matters: the header takes the address of the finished entries, and the attribute
// that of the header.
RangeTableAttribute::RangeTableAttribute(int32_t identifier, atat::AttributeRegistry& registry,
                                         const std::vector<RangeTableEntry>& rows)
    : entries_(makeEntries(rows)),
      header_{IVI_VAL_COERCED, VI_TRUE, VI_TRUE, nullptr, entries_.data()},
      notSettable_(kErrorNotSettable),
      attribute_(identifier, "", false, reinterpret_cast<unsigned long>(&header_), nullptr, nullptr,
                 &notSettable_),
      registration_(registry, attribute_) {}

}  // namespace vusdo
