// The ADC's register map through the paged accessor on the board model: the
// bus cost of writing and refreshing the whole chip, the write-only and
// self-clearing registers, reset values and field ids.
#include "codegen/armgen/umbraRegMaps/ADS54J40.h"

#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vuumbraconfig/SamplePathRig.h"
#include "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor.h"

namespace {

using Map = umbraRegMaps::tADS54J40;
using vufpgamodel::AdcModel;

// The code for an id that the requested operation does not support, here reads of write-only
// registers.
constexpr int64_t kInvalidParameter = -52005;

class ADS54J40MapTest : public vutest::SamplePathTest {
  protected:
    ADS54J40MapTest() {
        // Without the group there is nothing to build on; map stays null and the ASSERT_NE that
        // opens each test stops it.
        if (group == nullptr) return;
        accessor = std::make_unique<vuumbraconfig::ADS54J40MemoryAccessor>(bus, *group);
        map = std::make_unique<Map>(accessor.get(), 0, 0, 0xFFFFFFFFu);
        adc().clearLog();
        engine().clearRecords();
    }

    // Declared before the map, which receives its raw pointer, so it is destroyed after the map.
    std::unique_ptr<vuumbraconfig::ADS54J40MemoryAccessor> accessor;
    std::unique_ptr<Map> map;
};

// Sorts each logged access into selects, page changes and register writes. The counts fix the bus
// cost of the sweep, so a different register order or lost page caching shows up even when the
// chip ends with the right values.
TEST_F(ADS54J40MapTest, WriteAllOfAFreshMapCostsOneSelectOrPagePerPageChange) {
    ASSERT_NE(map, nullptr);
    map->writeAll(false, status);
    EXPECT_EQ(status.code, 0);
    size_t selects = 0, analogPages = 0, digitalPages = 0, registers = 0;
    for (const AdcModel::Access& access : adc().log()) {
        if (access.kind == AdcModel::Access::kSelect) {
            // Page writes have to be recognised before the general address test, or they could be
            // counted as registers.
            ++selects;
        } else if (access.code == 0 && access.reg == 17) {
            ++analogPages;
        } else if (access.code == 4) {
            ++digitalPages;
        } else if (access.address >= 0) {
            ++registers;
        }
    }
    EXPECT_EQ(selects, 18u);
    EXPECT_EQ(analogPages, 2u);
    EXPECT_EQ(digitalPages, 28u);
    EXPECT_EQ(registers, 110u);
    // Checks the sorting against the bus: 18 selects, 2 analog pages, 28 digital pages and 110
    // registers add up to 158, so no write was left out.
    EXPECT_EQ(spaceAccesses(504, true).size() + spaceAccesses(510, true).size(), 158u);
    // The chip holds the map's reset values.
    EXPECT_EQ(adc().chipRegister(0x205F), 0xE3);
    EXPECT_EQ(adc().chipRegister(0xB016), 0x80);
}

TEST_F(ADS54J40MapTest, RefreshAllReadsEveryReadableRegister) {
    ASSERT_NE(map, nullptr);
    map->refreshAll(status);
    EXPECT_EQ(status.code, 0);
    // Three fewer than the 110 registers written by a full sweep, because 0x0000, 0x30F7 and
    // 0x80F7 cannot be read.
    EXPECT_EQ(spaceAccesses(504, false).size(), 107u);
    uint64_t value = 0;
    map->get(0x80006006u, value, status);
    EXPECT_EQ(value, 0x08u);
}

TEST_F(ADS54J40MapTest, WriteOnlyRegistersHaveNoReadEntry) {
    ASSERT_NE(map, nullptr);
    for (uint32_t address : {0x0000u, 0x30F7u, 0x80F7u}) {
        SCOPED_TRACE(address);
        nVUAPALS100::tStatus readStatus;
        uint64_t value = 7;
        // With the top bit set, the id names the whole register at that address instead of one
        // field.
        map->read(0x80000000u | address, value, readStatus);
        EXPECT_EQ(readStatus.code, kInvalidParameter);
        nVUAPALS100::tStatus refreshStatus;
        map->refresh(0x80000000u | address, refreshStatus);
        EXPECT_EQ(refreshStatus.code, kInvalidParameter);
        nVUAPALS100::tStatus writeStatus;
        // The same id that is refused for reading is accepted for writing.
        map->setAndWrite(0x80000000u | address, 0x01, false, writeStatus);
        EXPECT_EQ(writeStatus.code, 0);
    }
    EXPECT_TRUE(spaceAccesses(504, false).empty());
}

TEST_F(ADS54J40MapTest, BothResetBitsOfRegisterZeroClearThemselvesOnlyAfterASuccessfulWrite) {
    ASSERT_NE(map, nullptr);
    map->setAndWrite(Map::kR0, 0x81, true, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(adcLog(), (std::vector<std::string>{"select 0", "w 0x000=0x81"}));
    // Both bits of 0x81 are gone from the shadow and the register is clean, so a later sweep of
    // dirty registers does not reset the chip a second time.
    EXPECT_EQ(map->get(Map::kR0), 0x00u);
    EXPECT_FALSE(map->record(Map::kR0.reg).dirty);
    EXPECT_EQ(adc().chipResets(), 1u);

    failSpaceRegister(504, 0);
    map->setAndWrite(Map::kR0, 0x81, true, status);
    EXPECT_NE(status.code, 0);
    // After a failure the value stays in the shadow and stays dirty, so the request is not lost;
    // the reset count below confirms that the chip never received it.
    EXPECT_EQ(map->get(Map::kR0), 0x81u);
    EXPECT_TRUE(map->record(Map::kR0.reg).dirty);
    EXPECT_EQ(adc().chipResets(), 1u);
}

TEST_F(ADS54J40MapTest, AFreshOrResetMapHoldsTheChipResetValuesAllDirty) {
    ASSERT_NE(map, nullptr);
    const std::pair<uint32_t, uint64_t> nonZero[] = {
        {0x205F, 0xE3}, {0x6001, 0x01}, {0xB001, 0x01}, {0x6006, 0x08}, {0xB006, 0x08},
        {0x6007, 0x08}, {0xB007, 0x08}, {0x6016, 0x80}, {0xB016, 0x80}};
    // The first pass examines a newly built map, the second the same map after a reset.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "fresh" : "reset");
        size_t nonZeroCount = 0;
        for (size_t i = 0; i < map->registerCount(); ++i) {
            EXPECT_TRUE(map->record(i).dirty);
            if (map->record(i).value != 0) ++nonZeroCount;
        }
        // The count catches a register that is wrongly non-zero, which the address list alone
        // would miss.
        EXPECT_EQ(nonZeroCount, std::size(nonZero));
        for (const auto& [address, reset] : nonZero) {
            uint64_t value = 0;
            map->get(0x80000000u | address, value, status);
            EXPECT_EQ(value, reset) << std::hex << address;
        }
        // Changes one value, then the sweep cleans the dirty flags, so the second pass can only
        // succeed if the reset restores both.
        map->setAndWrite(0x80006001u, 0x55, false, status);
        map->writeAll(false, status);
        map->reset();
    }
    EXPECT_EQ(status.code, 0);
}

TEST_F(ADS54J40MapTest, FieldIdsNameTheirBits) {
    ASSERT_NE(map, nullptr);
    struct Case {
        uint32_t id;
        uint64_t value;
        uint32_t address;
        uint64_t registerValue;
    };
    // The order counts, as the map is shared: the first case leaves 0xA0 in 0x1020, and the last
    // cuts 0x1F to 0xF and adds it below, giving 0xAF.
    const Case cases[] = {
        {0x08001020u, 0xA, 0x1020, 0xA0},  // bits 7:4
        {0x38001054u, 5, 0x1054, 0x80},    // bit 7, any non-zero value
        {0x20004068u, 1, 0x4068, 0x02},    // bit 1
        {0x00001020u, 0x1F, 0x1020, 0xAF}, // bits 3:0, value cut to the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        map->set(c.id, c.value, status);
        uint64_t value = 0;
        map->get(0x80000000u | c.address, value, status);
        EXPECT_EQ(value, c.registerValue);
    }
    EXPECT_EQ(status.code, 0);
    uint32_t count = 4;
    int32_t kinds[4];
    uint64_t masks[4];
    // A count of 4 fits exactly. Masks come lowest bits first, from 0x02 up to 0xC0 for the last
    // field.
    map->describe(0x80001021u, count, kinds, masks, status);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(masks[0], 0x02u);
    EXPECT_EQ(masks[3], 0xC0u);
}

}  // namespace
