/*
 * Checks the range tables that the rate attributes publish. Each test builds the tables from two
 * rate lists, a largest divisor and a base rate, then reads them back through the registry as a
 * driver would: an integer attribute gives an address, and the rows are walked up to an end entry.
 * The later tests cover small and empty inputs, refused writes, and the registry being left as it
 * was after destruction or a failed construction.
 */
#include "vusdo/session/RateTableAttributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "atat/attributes/Attribute.h"
#include "vu3710api/atat/ErrorJson.h"

namespace {

constexpr int32_t kDuplicate = static_cast<int32_t>(0xBFFA4001u);

struct Row {
    double low, high, value;
    // Compares the doubles exactly, so an expected row has to match to the last bit.
    bool operator==(const Row&) const = default;
};

class RateTableAttributesTest : public ::testing::Test {
  protected:
    // The table behind an attribute, read as the driver does: the address
    // from the pointer-sized public getter.
    const IviRangeTable& table(int32_t identifier) {
        // The address travels as an unsigned long, which is wide enough only where that type has
        // the size of a pointer, as on 64-bit Linux. The attribute has to be in the registry, so
        // call this only while the tables object lives.
        const unsigned long address =
            registry.getPublicAPIAttribute<unsigned long>(identifier, "").getValue();
        return *reinterpret_cast<const IviRangeTable*>(address);
    }

    // The rows before the end entry; checks the header and the end entry.
    std::vector<Row> rows(int32_t identifier) {
        const IviRangeTable& header = table(identifier);
        EXPECT_EQ(header.type, IVI_VAL_COERCED);
        EXPECT_EQ(header.hasMin, VI_TRUE);
        EXPECT_EQ(header.hasMax, VI_TRUE);
        EXPECT_EQ(header.customInfo, nullptr);
        std::vector<Row> result;
        const IviRangeTableEntry* entry = header.rangeValues;
        // The end is marked by a special cmdString value, not by null. Ordinary rows have a null
        // cmdString, so a test for null would stop at the first row.
        for (; entry->cmdString != IVI_RANGE_TABLE_LAST_ENTRY; ++entry) {
            EXPECT_EQ(entry->cmdString, nullptr);
            result.push_back({entry->discreteOrMinValue, entry->maxValue, entry->coercedValue});
        }
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Row{entry->discreteOrMinValue, entry->maxValue, entry->coercedValue}),
                  (Row{0, 0, 0}));
        return result;
    }

    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000Cu),
                                     static_cast<int32_t>(0xBFFA0014u), kDuplicate};
};

TEST_F(RateTableAttributesTest, BuildsTheSixTablesFromTheRateLists) {
    vusdo::RateTableAttributes tables(registry, {10, 20}, {5}, 65535, 1e9);

    // Each row runs from the previous rate up to its own and coerces up to it, so 15 gives 20. The
    // last row runs on to 1e8 and coerces down to the highest rate, 20.
    EXPECT_EQ(rows(1150446), (std::vector<Row>{{0, 10, 10}, {10, 20, 20}, {20, 1e8, 20}}));
    // One row for each row of the table above: two rates plus the closing row make three.
    EXPECT_EQ(rows(1150448), (std::vector<Row>(3, Row{0.05, 0.05, 0.05})));
    EXPECT_EQ(rows(1150514), (std::vector<Row>{{0, 5, 5}, {5, 1e8, 5}}));
    EXPECT_EQ(rows(1150515), (std::vector<Row>(2, Row{0.05, 0.05, 0.05})));

    const std::vector<Row> decimated = rows(1150447);
    // The divisors are 1, 2 and 5 times 1, 10, 100, 1000 and 10000, which makes 15, and the
    // largest, 50000, is within 65535. The rates rise as the divisors fall: 1e9 / 50000 = 20000
    // comes first and 1e9 / 1 comes last.
    ASSERT_EQ(decimated.size(), 15u);
    EXPECT_EQ(decimated.front(), (Row{0, 20000, 20000}));
    EXPECT_EQ(decimated[1], (Row{20000, 50000, 50000}));
    EXPECT_EQ(decimated.back(), (Row{500000000, 1000000000, 1000000000}));
    for (size_t i = 1; i < decimated.size(); ++i) {
        // A gap between two rows would leave some rates without a coerced value.
        EXPECT_EQ(decimated[i].low, decimated[i - 1].high);
    }

    // Here a row coerces to a value inside it, not to its upper edge: 0 to 75 gives 50, and 250 to
    // 750 gives 500.
    EXPECT_EQ(rows(1150449), (std::vector<Row>{{0, 75, 50},
                                               {75, 150, 100},
                                               {150, 250, 200},
                                               {250, 750, 500},
                                               {750, 1250, 1000},
                                               {1250, 1750, 1500},
                                               {1750, 2250, 2000}}));
}

TEST_F(RateTableAttributesTest, SmallMaximumDivisorKeepsOnlyTheDivisorsNotAboveIt) {
    vusdo::RateTableAttributes tables(registry, {10}, {10}, 4, 1e9);
    // Of 1, 2, 5 and so on, only 1 and 2 are within 4, which leaves 1e9 / 2 = 5e8 and 1e9.
    EXPECT_EQ(rows(1150447), (std::vector<Row>{{0, 5e8, 5e8}, {5e8, 1e9, 1e9}}));
}

TEST_F(RateTableAttributesTest, EmptyRateListGivesOnlyTheEndEntry) {
    vusdo::RateTableAttributes tables(registry, {}, {}, 0, 1e9);
    EXPECT_TRUE(rows(1150446).empty());
    // The closing row is still counted here although there are no rates, so this table has one row
    // while the table it goes with has none.
    EXPECT_EQ(rows(1150448).size(), 1u);
    EXPECT_TRUE(rows(1150447).empty());
}

TEST_F(RateTableAttributesTest, WritesAreRefusedAndDestructionLeavesTheRegistry) {
    {
        vusdo::RateTableAttributes tables(registry, {10}, {10}, 65535, 1e9);
        EXPECT_EQ(registry.size(), 6u);
        const IviRangeTable* before = &table(1150449);
        const std::vector<Row> rowsBefore = rows(1150449);
        const auto error = atat_test::captureError(
            [&] { registry.getPublicAPIAttribute<unsigned long>(1150449, "").setValue(0); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA000Du));
        // The refused write leaves the attribute pointing at the same table.
        EXPECT_EQ(registry.getPublicAPIAttribute<unsigned long>(1150449, "").getValue(),
                  reinterpret_cast<unsigned long>(before));
        EXPECT_EQ(rows(1150449), rowsBefore);
    }
    // The destructor took all six attributes out again, so no address of a table that is gone can
    // still be looked up.
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(RateTableAttributesTest, FailedConstructionRemovesTheTablesBuiltSoFar) {
    // Takes one of the six identifiers beforehand, so that construction fails on a duplicate.
    atat::Attribute<unsigned long> taken(1150447, nullptr, false, 0);
    registry.add(taken);
    const auto error = atat_test::captureError(
        [&] { vusdo::RateTableAttributes tables(registry, {10}, {10}, 65535, 1e9); });
    EXPECT_EQ(error.code, kDuplicate);
    // The destructor does not run for an object whose constructor threw, so the tables added
    // before the clash have to be removed by other means. The one entry left is the attribute
    // added above.
    EXPECT_EQ(registry.size(), 1u);
}

}  // namespace
