#include "vusdo/session/RangeTableAttribute.h"

namespace vusdo {

std::vector<IviRangeTableEntry> RangeTableAttribute::makeEntries(
    const std::vector<RangeTableEntry>& rows) {
    std::vector<IviRangeTableEntry> entries;
    entries.reserve(rows.size() + 1);
    for (const RangeTableEntry& row : rows) {
        entries.push_back(IviRangeTableEntry{row.low, row.high, row.value, nullptr, 0});
    }
    entries.push_back(IviRangeTableEntry{0.0, 0.0, 0.0, IVI_RANGE_TABLE_LAST_ENTRY, 0});
    return entries;
}

RangeTableAttribute::RangeTableAttribute(int32_t identifier, atat::AttributeRegistry& registry,
                                         const std::vector<RangeTableEntry>& rows)
    : entries_(makeEntries(rows)),
      header_{IVI_VAL_COERCED, VI_TRUE, VI_TRUE, nullptr, entries_.data()},
      notSettable_(kErrorNotSettable),
      attribute_(identifier, "", false, reinterpret_cast<unsigned long>(&header_), nullptr, nullptr,
                 &notSettable_),
      registration_(registry, attribute_) {}

}  // namespace vusdo
