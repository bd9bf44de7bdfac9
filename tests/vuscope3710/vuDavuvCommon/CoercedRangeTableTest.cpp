/*
 * Checks that building a coerced range table turns a list of triples into engine entries plus a
 * closing one, and that the header then refers to those entries. Both tests build a table and
 * inspect the entries first, then the header, whose pointer must match the vector's current
 * storage.
 */
#include "vuDavuvCommon/CoercedRangeTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace vuscopecommon {
namespace {

void expectClosingEntry(const IviRangeTableEntry& entry) {
    EXPECT_EQ(entry.discreteOrMinValue, 0.0);
    EXPECT_EQ(entry.maxValue, 0.0);
    EXPECT_EQ(entry.coercedValue, 0.0);
    EXPECT_EQ(entry.cmdString, IVI_RANGE_TABLE_LAST_ENTRY);
    EXPECT_EQ(entry.cmdValue, 0);
}

TEST(CoercedRangeTable, BuildsTheEntriesThenTheHeader) {
    std::vector<RangeTriple> triples;
    // From i = 1 on the three values differ, so a swapped field shows: triple 2 is {2.0, 2.5,
    // 20.0}.
    for (int i = 0; i < 6; ++i) triples.push_back({i * 1.0, i + 0.5, i * 10.0});
    CoercedRangeTable table;
    table.build(triples);
    ASSERT_EQ(table.entries().size(), 7u);
    for (int i = 0; i < 6; ++i) {
        const IviRangeTableEntry& entry = table.entries()[static_cast<size_t>(i)];
        EXPECT_EQ(entry.discreteOrMinValue, i * 1.0);
        EXPECT_EQ(entry.maxValue, i + 0.5);
        EXPECT_EQ(entry.coercedValue, i * 10.0);
        EXPECT_EQ(entry.cmdString, nullptr);
        EXPECT_EQ(entry.cmdValue, 0);
    }
    expectClosingEntry(table.entries()[6]);
    const IviRangeTable* header = table.table();
    EXPECT_EQ(header->type, IVI_VAL_COERCED);
    EXPECT_EQ(header->hasMin, VI_TRUE);
    EXPECT_EQ(header->hasMax, VI_TRUE);
    EXPECT_EQ(header->customInfo, nullptr);
    EXPECT_EQ(header->rangeValues, table.entries().data());
}

TEST(CoercedRangeTable, AnEmptyListGivesOnlyTheClosingEntry) {
    CoercedRangeTable table;
    table.build(std::vector<RangeTriple>{{1, 2, 3}});
    table.build(std::vector<RangeTriple>{});  // a rebuild starts afresh
    ASSERT_EQ(table.entries().size(), 1u);
    expectClosingEntry(table.entries()[0]);
    // The second build may change the storage, so a header pointer kept from the first would show
    // here.
    EXPECT_EQ(table.table()->rangeValues, table.entries().data());
}

}  // namespace
}  // namespace vuscopecommon
