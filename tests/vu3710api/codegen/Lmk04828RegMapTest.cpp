// The clock chip's register map: identifiers, views, defaults and describe.
#include "codegen/armgen/umbraRegMaps/Lmk04828RegMap.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/codegen/RecordingBus.h"
#include "vuumbraconfig/ByteOffsetRegisterAccessor.h"

namespace {

using nVUAPALS100::tStatus;
using umbraRegMaps::tLmk04828RegMap;

constexpr int64_t kInvalidParameter = -52005;

// Fixture with a map that reaches the whole chip through a recording bus. An identifier holds the
// byte offset in its low bits, a position in bits 24 to 29, the read view in bit 30 and the choice
// of the whole register in bit 31.
class Lmk04828RegMapTest : public testing::Test {
  protected:
    uint64_t get(uint32_t id) {
        tStatus local;
        uint64_t value = 0xDEAD;
        map.get(id, value, local);
        EXPECT_EQ(local.code, 0) << std::hex << id;
        return value;
    }
    void expectError(const tStatus& status, int64_t code, uint64_t line) const {
        EXPECT_STREQ(status.file, "./objects/codegen/armgen/umbraRegMaps/Lmk04828RegMap");
        vutest::expectMapError(status, map, code, line);
    }
    // Chip registers lie four bytes apart in the map, so chip address 0x144 has the offset 0x510.
    size_t indexOf(uint32_t chipAddress) const {
        return vutest::registerIndex(map, chipAddress * 4);
    }

    // The order of these three members matters: the accessor refers to the rig and the map to the
    // accessor, so each must be built after the one it uses and destroyed before it.
    vutest::AddressSpaceRig rig;
    vuumbraconfig::ByteOffsetRegisterAccessor accessor{rig.bus, rig.space};
    tLmk04828RegMap map{&accessor, 0, 0, 0xFFFFFFFF};
};

TEST_F(Lmk04828RegMapTest, ANewMapHoldsThePowerOnValuesAllDirty) {
    EXPECT_EQ(get(0x00000400), 2u);  // DCLKout0_DIV
    EXPECT_EQ(get(0x4000000C), 6u);  // ID_DEVICE_TYPE
    EXPECT_EQ(get(0x80000510), 0u);
    EXPECT_EQ(get(0x20000510), 0u);  // SYNC_DIS2
    EXPECT_EQ(get(0x8000050C), 0x91u);
    EXPECT_EQ(get(0x800005F4), 0x33u);
    EXPECT_EQ(get(0xC0000610), 0x80u);
    // The pair registers lie at 0x100 + 8 x pair + k. Pair 2 with k = 6 is chip address 0x116, and
    // 4 x 0x116 is the offset 0x458.
    EXPECT_EQ(get(0x80000458), 0x71u);  // pair 2, k = 6
    EXPECT_EQ(get(0x80000478), 0x71u);  // pair 3, k = 6 (0x11E)
    EXPECT_EQ(get(0x800004D8), 0x79u);  // pair 6, k = 6 (0x136)
    ASSERT_EQ(map.registerCount(), 130u);
    // A new map counts as not yet written, so a register can go out even while it still holds its
    // default.
    for (size_t i = 0; i < map.registerCount(); ++i) EXPECT_TRUE(map.record(i).dirty);
    EXPECT_STREQ(map.getVersionKey(), "Lmk04828RegMap_version");
    EXPECT_STREQ(map.getOldestCompatibleVersionKey(), "Lmk04828RegMap_oldestCompatibleVersion");
}

TEST_F(Lmk04828RegMapTest, WholeRegisterIdsIgnoreThePositionBits) {
    for (uint32_t bits = 0; bits < 64; ++bits) {
        // Bits 24 to 29 take all 64 patterns. For example, 0x85000400 still means the whole
        // register at 0x400.
        EXPECT_EQ(get(0x80000400 | (bits << 24)), 2u);
    }
    tStatus status;
    uint64_t value = 9;
    // The register at 0x400 has no read view, so setting bit 30 makes the identifier invalid, and
    // the value comes back as 0.
    map.get(0xC0000400, value, status);
    expectError(status, kInvalidParameter, 20143);
    EXPECT_EQ(value, 0u);
}

TEST_F(Lmk04828RegMapTest, SetFieldFollowsTheFieldsWidth) {
    tStatus status;
    // A one-bit field takes 2 as true and stores 1; masking it to one bit would have stored 0.
    map.set(0x28000400, 2, status);  // DCLKout0_IDL
    EXPECT_EQ(get(0x28000400), 1u);
    map.set(0x80000400, 0xFFFFFF00, status);
    // 0x25 & 0x1F = 5 goes into the low five bits and the other bits of 0xFFFFFF00 stay, which
    // gives 0xFFFFFF05.
    map.set(0x00000400, 0x25, status);  // DCLKout0_DIV: 5 bits
    EXPECT_EQ(get(0x80000400), 0xFFFFFF05u);
    // A value wider than the register loses its upper bits, so the leading 1 is dropped.
    map.set(0x800005F0, 0x123456789, status);
    EXPECT_EQ(get(0x800005F0), 0x23456789u);
    map.set(0x000005F0, 0xABCDEF0123, status);  // R17C_VALUE: 32 bits
    EXPECT_EQ(get(0x800005F0), 0xCDEF0123u);
    // Set through the read view and read back through the write view: both share one stored value.
    map.set(0xC0000508, 7, status);
    EXPECT_EQ(get(0x80000508), 7u);
    EXPECT_EQ(status.code, 0);

    // Both identifiers can be read but not set, and the refusal must leave the stored values as
    // they were.
    for (uint32_t id : {0x4000000Cu, 0xC0000610u}) {
        tStatus refused;
        map.set(id, 1, refused);
        expectError(refused, kInvalidParameter, 21533);
    }
    EXPECT_EQ(get(0x4000000C), 6u);
    EXPECT_EQ(get(0xC0000610), 0x80u);
}

TEST_F(Lmk04828RegMapTest, AnUnchangedValueLeavesDirtyAsItWas) {
    const size_t reg = indexOf(0x144);
    tStatus status;
    // The value is already 0, but it has not been written yet, so the mark must stay or a later
    // write would skip the register.
    map.set(0x20000510, 0, status);
    EXPECT_TRUE(map.record(reg).dirty);
    map.write(0x80000510, false, status);
    EXPECT_FALSE(map.record(reg).dirty);
    // After the write the same value leaves the register clean; only the change to 1 below marks
    // it again.
    map.set(0x20000510, 0, status);
    EXPECT_FALSE(map.record(reg).dirty);
    map.set(0x20000510, 1, status);
    EXPECT_TRUE(map.record(reg).dirty);
    EXPECT_EQ(status.code, 0);
}

TEST_F(Lmk04828RegMapTest, DescribeListsAViewsFields) {
    uint32_t count = 2;
    int32_t kinds[8] = {};
    uint64_t masks[8] = {};
    tStatus small;
    map.describe(0x80000400, count, kinds, masks, small);
    expectError(small, -52019, 25250);
    // With too little room count keeps the caller's 2, whereas an unknown view, as at the end of
    // this test, sets it to 0.
    EXPECT_EQ(count, 2u);

    tStatus status;
    count = 3;
    map.describe(0x80000400, count, kinds, masks, status);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 3), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(std::vector<uint64_t>(masks, masks + 3), (std::vector<uint64_t>{0x1F, 0x20, 0x40}));
    count = 8;
    map.describe(0xC0000000, count, kinds, masks, status);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(kinds[0], 0);
    EXPECT_EQ(masks[0], 0x10u);
    count = 8;
    kinds[0] = -1;
    // A view that exists but has no fields is a success with count 0. The -1 put into kinds[0]
    // shows that the arrays are not touched.
    map.describe(0x40000508, count, kinds, masks, status);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(kinds[0], -1);
    count = 8;
    map.describe(0x800005F4, count, kinds, masks, status);
    EXPECT_EQ(kinds[0], 3);
    EXPECT_EQ(masks[0], 0xFFFFFFFFu);
    EXPECT_EQ(status.code, 0);

    // Each of these asks for a read view that the register at 0x400 does not have; position bits
    // and bit 31 make no difference to that.
    for (uint32_t id : {0x40000400u, 0x7E000400u, 0xC0000400u}) {
        tStatus missing;
        count = 8;
        map.describe(id, count, kinds, masks, missing);
        expectError(missing, -52002, 26782);
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(Lmk04828RegMapTest, EveryViewsCapacityCheckHasItsLine) {
    // Views in ascending chip address, the write view before the read view:
    // the first at 25167, each next 7 + 2 x the fields of the one before; an
    // empty view has no check and the next view follows it by 3.
    uint64_t expected = 25167;
    size_t views = 0;
    for (uint32_t offset = 0; offset <= 0x620; offset += 4) {
        for (uint32_t key : {offset, offset | 0x40000000u}) {
            uint32_t count = 64;
            int32_t kinds[64];
            uint64_t masks[64];
            tStatus status;
            // The first call has room to spare and finds the number of fields. A key without a
            // view is skipped and leaves the expected line where it is.
            map.describe(key, count, kinds, masks, status);
            if (status.code == -52002) continue;
            ++views;
            if (count == 0) {
                expected += 3;
                continue;
            }
            uint32_t none = 0;
            tStatus small;
            // The second call offers no room, so it must stop at this view's own capacity check
            // and report that line.
            map.describe(key, none, kinds, masks, small);
            EXPECT_EQ(small.code, -52019);
            EXPECT_EQ(small.line, expected) << std::hex << key;
            expected += 7 + 2 * count;
        }
    }
    EXPECT_EQ(views, 132u);
    tStatus status;
    uint32_t count = 0;
    map.describe(0x50C, count, nullptr, nullptr, status);
    uint32_t count142 = 0;
    tStatus status142;
    map.describe(0x508, count142, nullptr, nullptr, status142);
    // Between the two checks lie the one-field write view of 0x508, which takes 7 + 2 x 1 = 9
    // lines, and its empty read view, which takes 3, together 12. With count at 0 the null arrays
    // are not reached.
    EXPECT_EQ(status.line, status142.line + 12);
}

TEST_F(Lmk04828RegMapTest, IdentifierCensus) {
    // Distinct normalised identifiers (keys for write and refresh) that each
    // operation accepts, over every offset, position pattern and view.
    std::set<uint32_t> get, set, setAndWrite, read, write, refresh;
    uint64_t value = 0;
    for (uint32_t offset = 0; offset <= 0x620; offset += 4) {
        for (uint32_t position = 0; position < 64; ++position) {
            for (uint32_t top : {0u, 0x40000000u, 0x80000000u, 0xC0000000u}) {
                const uint32_t id = top | (position << 24) | offset;
                // Whole-register identifiers ignore the position, so 0x85000400 is counted as
                // 0x80000400. The key for write and refresh goes further and drops bit 31 too,
                // leaving just the offset and the view.
                const uint32_t normal = (id & 0x80000000u) ? (id & 0xC0FFFFFFu) : id;
                const uint32_t key = id & 0x40FFFFFFu;
                // Each call gets a status of its own, because a negative code left by a refused
                // call would turn the calls after it into no-ops.
                tStatus s1, s2, s3, s4, s5, s6;
                map.get(id, value, s1);
                if (s1.code == 0) get.insert(normal);
                map.set(id, value, s2);
                if (s2.code == 0) set.insert(normal);
                map.setAndWrite(id, value, false, s3);
                if (s3.code == 0) setAndWrite.insert(normal);
                map.read(id, value, s4);
                if (s4.code == 0) read.insert(normal);
                map.write(id, false, s5);
                if (s5.code == 0) write.insert(key);
                map.refresh(id, s6);
                if (s6.code == 0) refresh.insert(key);
            }
        }
    }
    EXPECT_EQ(get.size(), 479u);
    EXPECT_EQ(set.size(), 460u);
    EXPECT_EQ(setAndWrite.size(), 460u);
    EXPECT_EQ(read.size(), 477u);
    EXPECT_EQ(write.size(), 125u);
    // This equals the number of views that describe finds in the test above.
    EXPECT_EQ(refresh.size(), 132u);
}

TEST_F(Lmk04828RegMapTest, ANegativeStatusChangesNothing) {
    tStatus status;
    // A status that already holds an error makes every operation a no-op: the outputs keep their
    // values, nothing goes out on the bus and the register keeps its default of 2.
    status.setCode(-52008, "x", "y", 1);
    uint64_t value = 0xAB;
    uint32_t count = 5;
    vutest::callEveryOperation(map, 0x00000400, value, count, status);
    EXPECT_EQ(value, 0xABu);
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(rig.bus.requests.empty());
    EXPECT_EQ(get(0x80000400), 2u);
    EXPECT_EQ(status.code, -52008);
}

TEST_F(Lmk04828RegMapTest, AWindowSelectsTheRegistersItCovers) {
    // The window starts at offset 0x500, is 0x20 bytes long and appears at bus address 0x8000. It
    // covers offsets 0x500 to 0x51F, which are chip addresses 0x140 to 0x147.
    tLmk04828RegMap windowed{&accessor, 0x8000, 0x500, 0x20};
    for (size_t i = 0; i < windowed.registerCount(); ++i) {
        const uint32_t chip = windowed.descriptor().registers[i].address / 4;
        EXPECT_EQ(windowed.record(i).reachable, chip >= 0x140 && chip <= 0x147) << std::hex << chip;
    }
    EXPECT_EQ(windowed.record(indexOf(0x140)).address, 0x8000u);
    // A reset must keep the window. Chip address 0x147 has the offset 0x51C, so it stays at 0x8000
    // + 0x51C - 0x500 = 0x801C.
    windowed.reset();
    EXPECT_EQ(windowed.record(indexOf(0x147)).address, 0x801Cu);
    EXPECT_FALSE(windowed.record(indexOf(0x148)).reachable);
}

TEST_F(Lmk04828RegMapTest, TheAccessorAddressesOneWordPerRegister) {
    tStatus status;
    // The offsets 0x510 to 0x513 all give 0x144 when divided by 4, so the four writes and four
    // reads go to one chip address. The value 0x1FF passes whole and is not cut to 8 bits.
    for (uint32_t offset = 0x510; offset <= 0x513; ++offset) {
        accessor.write(offset, 0x1FF, status);
        accessor.read(offset, status);
    }
    ASSERT_EQ(rig.bus.requests.size(), 8u);
    for (const auto& request : rig.bus.requests) {
        EXPECT_EQ(request.address, 0x144u);
        EXPECT_EQ(request.timeoutMs, 1000);
        if (request.isWrite) {
            EXPECT_TRUE(request.acknowledged);
            EXPECT_EQ(request.value, 0x1FFu);
        }
    }
    EXPECT_EQ(status.code, 0);
}

TEST_F(Lmk04828RegMapTest, TypedFieldsByName) {
    tStatus status;
    EXPECT_EQ(map.get(tLmk04828RegMap::kDCLKout4_DIV), 8u);
    // Sets bit 3 of the default 0x71, which gives 0x79, and changes only the stored value.
    map.set(tLmk04828RegMap::kDCLKout4_5_PD, 1, status);
    EXPECT_EQ(get(0x80000458), 0x79u);
    // Clearing bit 0 turns 0x79 into 0x78. The single bus write carries both changes, to chip
    // address 0x458 / 4 = 0x116.
    map.setAndWrite(tLmk04828RegMap::kSDCLKout5_PD, 0, false, status);
    ASSERT_EQ(rig.bus.writes(), 1u);
    EXPECT_EQ(rig.bus.requests[0].address, 0x116u);
    EXPECT_EQ(rig.bus.requests[0].value, 0x78u);
    EXPECT_EQ(status.code, 0);
}

}  // namespace
