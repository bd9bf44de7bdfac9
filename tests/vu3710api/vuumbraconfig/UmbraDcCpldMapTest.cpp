// The CPLD register map over the board model: the registers each operation
// takes, the order of the whole-map operations and the field descriptions.
#include <gtest/gtest.h>

#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/vuumbraconfig/CpldRig.h"

namespace umbra_dc_cpld_map_test {

namespace {

using Accesses = std::vector<std::pair<uint64_t, uint64_t>>;
// An id that an operation does not accept and a register that describe does not know are reported
// with different codes.
constexpr int64_t kUnrecognisedId = -52005;
constexpr int64_t kUnrecognisedRegister = -52002;
constexpr int64_t kCapacityTooSmall = -52019;

class UmbraDcCpldMapTest : public vutest::CpldTest {
  protected:
    // The map belongs to the CPLD primitive and is reached through its pointer, so each test
    // asserts cpld before the first call.
    umbraRegMaps::tUmbraDcCpld& map() { return cpld->map(); }
};

TEST_F(UmbraDcCpldMapTest, WholeMapOperationsFollowTheMapOrder) {
    ASSERT_NE(cpld, nullptr);
    map().writeAll(false, status);
    map().refreshAll(status);
    EXPECT_EQ(status.code, 0);
    std::vector<uint64_t> written, read;
    for (const auto& [reg, value] : accesses(true)) written.push_back(reg);
    for (const auto& [reg, value] : accesses(false)) read.push_back(reg);
    // Register 11 is write-only and 12 to 15 are read-only, so each group shows up in one list
    // only. The order is that of the map and not ascending: 16 is read before 12.
    EXPECT_EQ(written, (std::vector<uint64_t>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 16}));
    EXPECT_EQ(read, (std::vector<uint64_t>{0, 1, 2, 3, 6, 7, 8, 9, 10, 16, 12, 13, 14, 15}));
}

TEST_F(UmbraDcCpldMapTest, EachOperationTakesItsRegisters) {
    ASSERT_NE(cpld, nullptr);
    struct IdCase {
        uint32_t id;
        bool settable;
        bool readable;
    };
    // The low bits of an id give the register and the high bits select the field. Bit 30 marks a
    // read-only register, as in 0xC000000C, and bit 31 the whole register, so 0x8000000B and
    // 0x0000000B both lie in register 11.
    const IdCase cases[] = {
        {0x80000000u, true, true},  {0x18000001u, true, true}, {0x08000006u, true, true},
        {0x20000007u, true, true},  {0x28000008u, true, true}, {0x8000000Bu, true, false},
        {0x0000000Bu, true, false}, {0x00000010u, true, true}, {0xC000000Cu, false, true},
        {0x4000000Fu, false, true},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id);
        uint64_t value = 0;
        nVUAPALS100::tStatus s;
        // get takes its value from the shadow, so it works for the write-only ids too, whereas
        // read has to go to the bus and refuses them.
        map().get(c.id, value, s);
        EXPECT_EQ(s.code, 0);
        // Each operation starts with a cleared status, so that an error expected from one is not
        // mistaken for the result of the next.
        s = {};
        map().set(c.id, 1, s);
        EXPECT_EQ(s.code, c.settable ? 0 : kUnrecognisedId);
        s = {};
        map().read(c.id, value, s);
        EXPECT_EQ(s.code, c.readable ? 0 : kUnrecognisedId);
    }
    // Register operations keep the read-only bit of an id.
    nVUAPALS100::tStatus s;
    // Plain 12 lacks bit 30 and so does not name the read-only register 12, while 0x4000000C does.
    map().refresh(12, s);
    EXPECT_EQ(s.code, kUnrecognisedId);
    s = {};
    map().refresh(0x4000000C, s);
    EXPECT_EQ(s.code, 0);
}

TEST_F(UmbraDcCpldMapTest, OneBitFieldsStoreOneForAnyValue) {
    ASSERT_NE(cpld, nullptr);
    map().set(0x30000000u, 0x40, status);
    map().set(0x00000000u, 0xFD, status);
    uint64_t value = 0;
    map().get(0x80000000u, value, status);
    EXPECT_EQ(status.code, 0);
    // 0x0D is 0b1101. The 0x40 is stored as one although its lowest bit is 0, so any nonzero value
    // sets a one-bit field, while 0xFD loses the bits above its field.
    EXPECT_EQ(value, 0x0Du);
}

TEST_F(UmbraDcCpldMapTest, DescribeListsFieldsByAscendingBit) {
    ASSERT_NE(cpld, nullptr);
    struct DescribeCase {
        uint32_t reg;
        std::vector<uint64_t> masks;
        // In these cases the kind is 1 for a field of several bits and 0 for a single bit.
        std::vector<int32_t> kinds;
    };
    const DescribeCase cases[] = {
        {0x80000001u, {0x07, 0x08, 0x10, 0x20, 0x40}, {1, 0, 0, 0, 0}},
        {0x80000003u, {0x01}, {0}},
        {0x80000006u, {0x0F, 0x30}, {1, 1}},
        {0x80000007u, {0x02}, {0}},
        {0x80000008u, {0x01, 0x10, 0x20}, {0, 0, 0}},
        {0x8000000Bu, {0x0F}, {1}},
        {0x80000010u, {0xFF}, {1}},
        {0xC000000Eu, {0xFF}, {1}},
    };
    for (const DescribeCase& c : cases) {
        SCOPED_TRACE(c.reg);
        // The count goes in as the capacity of both arrays and comes back as the number of fields,
        // so it is set again for each case.
        uint32_t count = 8;
        int32_t kinds[8] = {};
        uint64_t masks[8] = {};
        nVUAPALS100::tStatus s;
        map().describe(c.reg, count, kinds, masks, s);
        EXPECT_EQ(s.code, 0);
        // Stops the test on a wrong count, because the count bounds the array ranges copied below.
        ASSERT_EQ(count, c.masks.size());
        EXPECT_EQ(std::vector<uint64_t>(masks, masks + count), c.masks);
        EXPECT_EQ(std::vector<int32_t>(kinds, kinds + count), c.kinds);
    }
    // Register 0 has more than four fields, so this capacity is refused with an error.
    uint32_t count = 4;
    int32_t kinds[8] = {};
    uint64_t masks[8] = {};
    map().describe(0x80000000u, count, kinds, masks, status);
    EXPECT_EQ(status.code, kCapacityTooSmall);
    nVUAPALS100::tStatus s;
    count = 8;
    // Register 5 is not in the map, as the whole-map lists above also show. A fresh status is used
    // because the shared one still holds the capacity error.
    map().describe(0x80000005u, count, kinds, masks, s);
    EXPECT_EQ(s.code, kUnrecognisedRegister);
}

}  // namespace

}  // namespace umbra_dc_cpld_map_test
