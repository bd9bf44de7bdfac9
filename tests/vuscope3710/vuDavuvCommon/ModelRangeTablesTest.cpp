/*
 * Checks the range tables of one module, which turn a requested setting into a supported one, and
 * the list builders that produce such rows. The table tests go two ways: some ask the engine to
 * coerce trial values, others walk the raw rows and compare them one by one. The fixture builds
 * its own table set, and a separate test looks the module up in the set that exists without being
 * built by the caller. The last tests call the list builders directly, with limits and empty
 * input. Row walking relies on the end marker, which has a test of its own.
 */
#include "vuDavuvCommon/ModelRangeTables.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "vuDavuvCommon/ModelTable.h"
#include "vuDavuvCommon/RangeLists.h"

namespace vuscopecommon {
namespace {

// The coerced value the engine gives value in table; false when no row holds it.
bool coerce(IviRangeTable* table, double value, double* coerced) {
    // Only the coerced value is asked for, so the other outputs are null. Any status but
    // VI_SUCCESS counts as no match.
    return Ivi_GetViReal64EntryFromValue(value, table, nullptr, nullptr, coerced, nullptr, nullptr,
                                         nullptr) == VI_SUCCESS;
}

// Collects the rows up to the end marker, which is not included. A table without the marker would
// be read past its end. The marker is recognised by pointer value and not by comparing text.
std::vector<RangeTriple> rowsOf(const IviRangeTable* table) {
    std::vector<RangeTriple> rows;
    for (const IviRangeTableEntry* e = table->rangeValues;
         e->cmdString != IVI_RANGE_TABLE_LAST_ENTRY; ++e)
        rows.push_back({e->discreteOrMinValue, e->maxValue, e->coercedValue});
    return rows;
}

void expectRows(const IviRangeTable* table, const std::vector<RangeTriple>& expected) {
    const std::vector<RangeTriple> rows = rowsOf(table);
    // Stops here when the sizes differ, since the loop indexes both lists by the same number.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].minimum, expected[i].minimum);
        EXPECT_EQ(rows[i].maximum, expected[i].maximum);
        EXPECT_EQ(rows[i].coerced, expected[i].coerced);
    }
}

class ModuleRangeTables : public ::testing::Test {
  protected:
    // Must stay declared before record_, which is initialised from it; members are built in the
    // order of declaration.
    ModelRangeTableSet set_;
    const ModelRangeTables& record_ = *set_.find(kProductCode3710);
};

TEST_F(ModuleRangeTables, CoerceTrialSettingsUpwardWithinTheirRows) {
    struct Case {
        IviRangeTable* table;
        double value;
        double coerced;
    };
    // 0.3 lies in the row from 0.25 to 0.5 and becomes 0.5, while 0.25, the edge of two rows,
    // stays 0.25. Not every row rounds up: 150 falls in the ceiling row and becomes 100, and a
    // record length of 60 becomes 50.
    const Case cases[] = {
        {record_.rangesDefault, 0.3, 0.5},   {record_.rangesDefault, 0.25, 0.25},
        {record_.rangesDefault, 100, 100},   {record_.rangesDefault, 150, 100},
        {record_.rangesOther, 4.9, 5},       {record_.rangesOther, 7, 5},
        {record_.sampleRates, 30000, 50000}, {record_.sampleRates, 1e9, 1e9},
        {record_.recordLengths, 1000, 1000}, {record_.recordLengths, 60, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        double coerced = 0.0;
        ASSERT_TRUE(coerce(c.table, c.value, &coerced));
        EXPECT_EQ(coerced, c.coerced);
    }
    double unused = 0.0;
    // Above the ceiling row's end at 1e8 no row matches, so the value is refused and not clamped.
    EXPECT_FALSE(coerce(record_.rangesDefault, 2e8, &unused));
    EXPECT_FALSE(coerce(record_.sampleRates, 1.5e9, &unused));
    // The rates have no ceiling row, so the highest rate is also the highest value accepted.
    for (const RangeTriple& row : rowsOf(record_.sampleRates)) EXPECT_LE(row.maximum, 1e9);
}

TEST_F(ModuleRangeTables, HoldTheRowsOfThisModule) {
    // Each row starts where the one before ends and coerces to its own maximum. The last row is
    // the exception: it takes everything from 100 to 1e8 down to 100.
    expectRows(record_.rangesDefault, {{0, 0.25, 0.25},
                                       {0.25, 0.5, 0.5},
                                       {0.5, 1, 1},
                                       {1, 2.5, 2.5},
                                       {2.5, 5, 5},
                                       {5, 10, 10},
                                       {10, 25, 25},
                                       {25, 50, 50},
                                       {50, 100, 100},
                                       {100, 1e8, 100}});
    // The first five rows match the default table; the ceiling then starts at 5.
    expectRows(
        record_.rangesOther,
        {{0, 0.25, 0.25}, {0.25, 0.5, 0.5}, {0.5, 1, 1}, {1, 2.5, 2.5}, {2.5, 5, 5}, {5, 1e8, 5}});
    expectRows(record_.sampleRates, {{0, 20000, 20000},
                                     {20000, 50000, 50000},
                                     {50000, 1e5, 1e5},
                                     {1e5, 2e5, 2e5},
                                     {2e5, 5e5, 5e5},
                                     {5e5, 1e6, 1e6},
                                     {1e6, 2e6, 2e6},
                                     {2e6, 5e6, 5e6},
                                     {5e6, 1e7, 1e7},
                                     {1e7, 2e7, 2e7},
                                     {2e7, 5e7, 5e7},
                                     {5e7, 1e8, 1e8},
                                     {1e8, 2e8, 2e8},
                                     {2e8, 5e8, 5e8},
                                     {5e8, 1e9, 1e9}});
    // These rows round to a length inside them. Some bounds lie halfway, as 750 between 500 and
    // 1000, but 250 is not halfway between 200 and 500, so the bounds cannot be worked out from
    // the lengths.
    expectRows(record_.recordLengths, {{0, 75, 50},
                                       {75, 150, 100},
                                       {150, 250, 200},
                                       {250, 750, 500},
                                       {750, 1250, 1000},
                                       {1250, 1750, 1500},
                                       {1750, 2250, 2000}});
    // One row for each row of the matching range table, 10 and 6, all holding the same single
    // value.
    expectRows(record_.fractionsDefault, std::vector<RangeTriple>(10, {0.05, 0.05, 0.05}));
    expectRows(record_.fractionsOther, std::vector<RangeTriple>(6, {0.05, 0.05, 0.05}));
}

TEST_F(ModuleRangeTables, AreCoercedTablesClosedByTheEndMarkerWithTheFlagsOfThisModule) {
    for (IviRangeTable* table :
         {record_.rangesDefault, record_.rangesOther, record_.sampleRates, record_.recordLengths,
          record_.fractionsDefault, record_.fractionsOther}) {
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->type, IVI_VAL_COERCED);
        EXPECT_EQ(table->hasMin, VI_TRUE);
        EXPECT_EQ(table->hasMax, VI_TRUE);
        ViInt32 count = 0;
        ASSERT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
        // The entry count leaves the marker out, so the index count lands exactly on it.
        const IviRangeTableEntry& end = table->rangeValues[count];
        EXPECT_EQ(end.cmdString, IVI_RANGE_TABLE_LAST_ENTRY);
        EXPECT_EQ(end.discreteOrMinValue, 0.0);
        EXPECT_EQ(end.coercedValue, 0.0);
    }
    // The only flag that is set; the five below are 0.
    EXPECT_EQ(record_.useEdgeTrigger, 1);
    EXPECT_EQ(record_.impedanceDrivenSetup, 0);
    EXPECT_EQ(record_.resetInterleaving, 0);
    EXPECT_EQ(record_.resetMinSampleRate, 0);
    EXPECT_EQ(record_.resetMinNumPts, 0);
    EXPECT_EQ(record_.resetTimePerRecord, 0);
}

TEST(ModelRangeTableLookup, KnowsOnlyThisModuleAndIsBuiltAtLoad) {
    ModelRangeTableSet set;
    // An unknown product code gives null, so callers have to test the result before using it.
    EXPECT_EQ(set.find(0x7821), nullptr);
    EXPECT_EQ(set.find(0), nullptr);
    // Uses the free function and not the local set, which shows that the tables are there without
    // any setup by the caller.
    const ModelRangeTables* loaded = findModelRangeTables(kProductCode3710);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(rowsOf(loaded->rangesDefault).size(), 10u);
    EXPECT_EQ(findModelRangeTables(0x7821), nullptr);
}

TEST(RangeLists, DecimatedRatesSkipDivisorsAboveTheLimit) {
    // The rates are the maximum divided by a series of divisors, in rising order. A limit of 1000
    // ends at 1e9 / 1000 = 1e6, and a limit of 0.5 excludes even the divisor 1.
    EXPECT_EQ(makeDecimatedRates(1000, 1e9),
              (std::vector<double>{1e6, 2e6, 5e6, 1e7, 2e7, 5e7, 1e8, 2e8, 5e8, 1e9}));
    EXPECT_EQ(makeDecimatedRates(0.5, 1e9), std::vector<double>{});
    // 1e9 / 20000 is 50000, which is within 65535; the next step down, 10000, would need 100000.
    EXPECT_EQ(makeDecimatedRates(65535, 1e9).front(), 20000.0);
}

TEST(RangeLists, RoundUpTriplesOfOneValueAndTheLeadingValues) {
    const std::vector<RangeTriple> plain = makeRoundUpRanges({7.5});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].minimum, 0.0);
    EXPECT_EQ(plain[0].maximum, 7.5);
    EXPECT_EQ(plain[0].coerced, 7.5);
    const std::vector<RangeTriple> ceiling = makeRoundUpRangesWithCeiling({7.5});
    // The ceiling adds a second row that takes values from 7.5 up to 1e8 back to 7.5.
    ASSERT_EQ(ceiling.size(), 2u);
    EXPECT_EQ(ceiling[1].minimum, 7.5);
    EXPECT_EQ(ceiling[1].maximum, 1e8);
    EXPECT_EQ(ceiling[1].coerced, 7.5);
    // Without values there is nothing to coerce to, so no ceiling row is made either.
    EXPECT_TRUE(makeRoundUpRangesWithCeiling({}).empty());
    // Stops at the first value above the limit: 3 ends the list, and the 1 after it is dropped
    // although it would fit.
    EXPECT_EQ(valuesUpTo({1, 2, 3, 1}, 2), (std::vector<double>{1, 2}));
    // No value compares as within a NaN limit, so the result is empty.
    EXPECT_TRUE(valuesUpTo({1, 2}, std::numeric_limits<double>::quiet_NaN()).empty());
}

}  // namespace
}  // namespace vuscopecommon
