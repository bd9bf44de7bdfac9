// The register-map engine's rules on the generated public, board and DAC maps.
#include "codegen/arm/RegisterMap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "codegen/armgen/umbraRegMaps/AD5541RegMap.h"
#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"
#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/codegen/RecordingBus.h"

namespace register_map_test {

namespace {

using nVUAPALS100::tStatus;
using umbraRegMaps::tRsPublicRegs;

// Checks the rules by which a register map keeps a shadow value and a dirty state for its
// registers and turns operations into bus traffic. In the ids used here, 0x80000000 selects a
// whole register, 0x40000000 its read view, and an id without either a field. Setting changes only
// the shadow, writing sends it when dirty or forced, and reading or refreshing replaces it from
// the bus. The fixtures join a map to a recording bus, so each test compares the shadow, the
// status and the logged requests. A new map starts dirty, so tests that count traffic first send
// everything once.
constexpr int64_t kInvalidParameter = -52005;
constexpr int64_t kResourceNotFound = -52006;
// What describe answers for an unknown key; the other operations refuse a bad id with
// kInvalidParameter.
constexpr int64_t kFeatureUnsupported = -52002;
constexpr int64_t kTimedOut = -52007;

class PublicMapTest : public testing::Test {
  protected:
    // Reads the shadow through a status of its own, so a test can still look at it after its
    // shared status has gone into error. The 0xDEAD start value would show a get that reports
    // success without filling in the result.
    uint64_t get(uint32_t id) {
        uint64_t value = 0xDEAD;
        tStatus local;
        map.get(id, value, local);
        EXPECT_EQ(local.code, 0) << std::hex << id;
        return value;
    }
    // Sends everything once so that every register is clean.
    void settle() {
        map.writeAll(false, status);
        ASSERT_EQ(status.code, 0);
        // Drops the log of the initial writes so that a test sees only its own traffic.
        rig.bus.requests.clear();
    }

    // Must precede the map, which is constructed with the address of the rig's accessor.
    vutest::AddressSpaceRig rig;
    tRsPublicRegs map{&rig.access};
    tStatus status;
};

// The second call finds the register clean and the value equal, so the count stays at 1; only the
// forced call sends the same value again.
TEST_F(PublicMapTest, SetAndWriteSendsAChangeOnceAndAForcedValueEveryTime) {
    map.setAndWrite(0x8000, 1, false, status);
    map.setAndWrite(0x8000, 1, false, status);
    EXPECT_EQ(rig.bus.writes(), 1u);
    map.setAndWrite(0x8000, 1, true, status);
    EXPECT_EQ(rig.bus.writes(), 2u);
    EXPECT_EQ(rig.bus.registers[0x8000], 1u);
    EXPECT_EQ(status.code, 0);
}

// The cases share one map and build on each other. The last one expects 0x80000001 because bit 0
// of 0x8000 is still set from the first. In the fourth, 0x12345 is cut to 16 bits, 0x2345, and
// shifted up to 0x23450000.
TEST_F(PublicMapTest, SetKeepsOnlyTheFieldsWidth) {
    struct Case {
        uint32_t id;
        uint64_t value;
        uint32_t whole;
        uint64_t stored;
    };
    const Case cases[] = {
        {0x00008000, 2, 0x80008000, 1},                    // 1-bit field: any non-zero is 1
        {0x00007000, 0x1F, 0x80007000, 7},                 // 3-bit field
        {0x80008214, 0x100000001, 0x80008214, 1},          // whole 32-bit register
        {0x02008300, 0x12345, 0x80008300, 0x23450000},     // bits 16-31
        {0x3E008000, 1, 0x80008000, 0x80000001},           // bit 31 of 0x8000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        map.set(c.id, c.value, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(get(c.whole), c.stored);
    }
    // Fills the low nine bits and must leave the neighbour field alone: 0x23450000 with 0x1FF
    // gives 0x234501FF.
    map.set(0x00008300, 0x1FF, status);
    EXPECT_EQ(get(0x80008300), 0x234501FFu);
    EXPECT_EQ(get(0x02008300), 0x2345u);
    EXPECT_EQ(get(0x3E008000), 1u);
}

TEST_F(PublicMapTest, AnUnchangedSetKeepsADirtyRegisterDirty) {
    map.set(0x8000, 0, status);  // new map: dirty, value 0
    map.write(0x8000, false, status);
    EXPECT_EQ(rig.bus.writtenAddresses(), std::vector<uint64_t>{0x8000});
    rig.bus.requests.clear();
    map.set(0x8000, 0, status);  // clean and unchanged: stays clean
    map.writeAll(false, status);
    // The other registers were never sent, so this writeAll does cause traffic; only 0x8000 must
    // be missing from it.
    for (uint64_t address : rig.bus.writtenAddresses()) EXPECT_NE(address, 0x8000u);
}

// The set leaves 5 in the shadow and the register dirty. The refresh overwrites it with 0x20 from
// the bus and also clears the dirty state, which is why the following writeAll sends nothing.
TEST_F(PublicMapTest, RefreshDiscardsAnUnsentValue) {
    settle();
    rig.bus.registers[0x8000] = 0x20;
    map.set(0x80008000, 5, status);
    map.refresh(0x8000, status);
    EXPECT_EQ(get(0x80008000), 0x20u);
    map.writeAll(false, status);
    EXPECT_TRUE(rig.bus.writtenAddresses().empty());
    EXPECT_EQ(status.code, 0);
}

TEST_F(PublicMapTest, StrobesAreClearedOnlyAfterASuccessfulWrite) {
    settle();
    // One-shot fault: the first write of 0x8408 fails, the retry gets through.
    rig.bus.failAt(0x8408, kTimedOut);
    map.setAndWrite(0x8408, 1, false, status);
    EXPECT_EQ(status.code, kTimedOut);
    EXPECT_EQ(get(0x80008408), 1u);  // still dirty with its strobe bit

    tStatus retry;
    map.writeAll(false, retry);
    EXPECT_EQ(retry.code, 0);
    // Both the failed attempt and the retry are in the log; no other register is dirty after
    // settle().
    EXPECT_EQ(rig.bus.writtenAddresses(), (std::vector<uint64_t>{0x8408, 0x8408}));
    EXPECT_EQ(rig.bus.registers[0x8408], 1u);
    // The bus still holds the 1 that was sent, but the shadow's strobe bit is back to 0. Without
    // that clearing, the next set of 1 would count as unchanged and never be sent.
    EXPECT_EQ(get(0x80008408), 0u);

    // The same strobe again: the cleared shadow makes it a change.
    map.setAndWrite(0x8408, 1, false, retry);
    EXPECT_EQ(rig.bus.writes(), 3u);
    // A forced write sends the cleared shadow, so the bus register drops to 0.
    map.write(0x8408, true, retry);
    EXPECT_EQ(rig.bus.registers[0x8408], 0u);
}

// The bus ignores requests made with a status in error, so 15 logged writes show that a failure at
// 0x8004 does not carry over to the registers after it. The caller gets the timeout because 0x8004
// is declared before 0x8200.
TEST_F(PublicMapTest, WriteAllTriesEveryRegisterAndKeepsTheFirstError) {
    rig.bus.failAt(0x8004, kTimedOut);
    rig.bus.failAt(0x8200, static_cast<int32_t>(0xBFFA8189));
    map.writeAll(false, status);
    EXPECT_EQ(status.code, kTimedOut);
    EXPECT_EQ(rig.bus.writes(), 15u);
    rig.bus.requests.clear();
    tStatus again;
    map.writeAll(false, again);
    // Only the two failed registers stayed dirty; the other 13 were sent and are clean.
    EXPECT_EQ(rig.bus.writtenAddresses(), (std::vector<uint64_t>{0x8004, 0x8200}));
    EXPECT_EQ(again.code, 0);
}

// The order is that of the declarations, not of the addresses: 0x7000 is written last. Read-only
// registers such as 0x8008 are missing from the writes, and write-only ones such as 0x8004 from
// the reads, without an error.
TEST_F(PublicMapTest, WriteAllAndRefreshAllFollowDeclarationOrder) {
    map.writeAll(false, status);
    const std::vector<uint64_t> written{0x8000, 0x8004, 0x8200, 0x8208, 0x820C,
                                        0x8210, 0x8214, 0x8300, 0x8304, 0x8308,
                                        0x8400, 0x8408, 0x9000, 0xA004, 0x7000};
    EXPECT_EQ(rig.bus.writtenAddresses(), written);
    for (const auto& request : rig.bus.requests) EXPECT_EQ(request.value, 0u);

    map.refreshAll(status);
    const std::vector<uint64_t> read{0x8000, 0x8008, 0x8100, 0x8204, 0x820C, 0x8210,
                                     0x8214, 0x830C, 0x8310, 0x8314, 0x8318, 0x831C,
                                     0x8320, 0x8324, 0x8328, 0x832C, 0x8330, 0x8334,
                                     0x8400, 0x8404, 0x840C, 0x9000, 0xA000, 0xA004};
    EXPECT_EQ(rig.bus.readAddresses(), read);
    EXPECT_EQ(status.code, 0);

    rig.bus.requests.clear();
    map.writeAll(false, status);
    // Neither the first writeAll nor the refresh leaves a register dirty, so there is nothing to
    // send.
    EXPECT_TRUE(rig.bus.requests.empty());
    // Both reset and markAllDirty make every writable register due again, even with its value
    // unchanged.
    map.reset();
    map.writeAll(false, status);
    EXPECT_EQ(rig.bus.writtenAddresses(), written);
    rig.bus.requests.clear();
    map.markAllDirty();
    map.writeAll(false, status);
    EXPECT_EQ(rig.bus.writtenAddresses(), written);
}

TEST_F(PublicMapTest, IdsOutsideTheirViewAreRefusedWithoutTraffic) {
    struct Case {
        const char* what;
        int op;  // 0 set, 1 read, 2 write, 3 refresh, 4 setAndWrite, 5 get
        uint32_t id;
    };
    const Case cases[] = {
        {"set of a read-only register", 0, 0x40008008},
        {"set of a read-only register without bit 30", 0, 0x00008008},
        {"read of a write-only strobe", 1, 0x1000820C},
        {"read of a write-only register", 1, 0x00008004},
        {"write of a read-only key", 2, 0x40008008},
        {"write of an undefined read view", 2, 0x40008000},
        {"refresh of a write-only register", 3, 0x00008004},
        {"setAndWrite of a read-only field", 4, 0x4000840C},
        {"get of an undefined field", 5, 0x04008000},
        {"get of a whole id with bit 30 of a single-view register", 5, 0xC0008000},
        {"get of an undefined register", 5, 0x00008001},
        {"get of a read-view field id (fields have write-view ids only)", 5, 0x4000820C},
        {"read of a read-view field id", 1, 0x4000820C},
    };
    // Needed for the last check of this test: with all registers clean, any write in the final
    // writeAll could only come from a refused operation that had marked one dirty.
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tStatus local;
        uint64_t value = 0xAA;
        switch (c.op) {
            case 0: map.set(c.id, 1, local); break;
            case 1: map.read(c.id, value, local); break;
            case 2: map.write(c.id, true, local); break;
            case 3: map.refresh(c.id, local); break;
            case 4: map.setAndWrite(c.id, 1, true, local); break;
            default: map.get(c.id, value, local); break;
        }
        EXPECT_EQ(local.code, kInvalidParameter);
        EXPECT_STREQ(local.component, "vu3710api");
        EXPECT_STREQ(local.file, "./objects/codegen/armgen/umbraRegMaps/RsPublicRegs");
        EXPECT_GT(local.line, 0u);
        // A refused read or get sets its result to 0 instead of leaving the 0xAA. This differs
        // from a call with a status already in error, which leaves the result alone.
        if (c.op == 1 || c.op == 5) {
            EXPECT_EQ(value, 0u);
        }
    }
    EXPECT_TRUE(rig.bus.requests.empty());
    map.writeAll(false, status);
    EXPECT_TRUE(rig.bus.requests.empty());  // nothing was made dirty
}

// The strobe bit of 0x820C can be set and got back from the shadow, while a read has to go through
// a field present in the read view. With 3 on the bus, field b0 reads 1 and the whole read view
// reads 3.
TEST_F(PublicMapTest, StrobesOfAReadableRegisterAreReadOnlyThroughTheShadow) {
    map.set(0x1000820C, 1, status);
    EXPECT_EQ(get(0x1000820C), 1u);
    rig.bus.registers[0x820C] = 3;
    uint64_t value = 0;
    map.read(0x0000820C, value, status);  // b0 is in both views
    EXPECT_EQ(value, 1u);
    map.read(0xC000820C, value, status);
    EXPECT_EQ(value, 3u);
    map.read(0x3E008000, value, status);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(status.code, 0);
    // Both keys write and refresh a register with two views.
    map.set(0x8000820C, 7, status);
    // The write uses the read-view key, yet sends the 7 that was set through the write view.
    map.write(0x4000820C, false, status);
    EXPECT_EQ(rig.bus.registers[0x820C], 7u);
    map.refresh(0x4000820C, status);
    EXPECT_EQ(get(0x8000820C), 7u);
    EXPECT_EQ(status.code, 0);
}

// The id names one field, but the bus has no partial write, so all of 0x3D goes out, including
// bits outside that field.
TEST_F(PublicMapTest, WriteOfAFieldIdWritesItsWholeRegister) {
    settle();
    map.set(0x80008000, 0x3D, status);
    map.write(0x08008000, false, status);
    EXPECT_EQ(rig.bus.writtenAddresses(), std::vector<uint64_t>{0x8000});
    EXPECT_EQ(rig.bus.registers[0x8000], 0x3Du);
}

// The key chooses the view: 0x820C has two fields in its read view and three in its write view. A
// field id counts for its whole register, so 0x3E008000 lists six. A register without fields is a
// success with count 0, whereas an unknown key also gives 0 but with an error.
TEST_F(PublicMapTest, DescribeListsTheFieldsOfTheKeysView) {
    struct Case {
        uint32_t id;
        int64_t code;
        uint32_t count;
    };
    const Case cases[] = {
        {0x4000820C, 0, 2},     {0x820C, 0, 3},      {0x40009000, 0, 0},
        {0x40008000, kFeatureUnsupported, 0},        {0x80008008 | 0x40000000u, 0, 14},
        {0x3E008000, 0, 6},     {0x7000, 0, 1},      {0x12345, kFeatureUnsupported, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        tStatus local;
        // Goes in as the capacity of the arrays and comes back as the number of fields, so it has
        // to be set again before each call.
        uint32_t count = 16;
        int32_t kinds[16];
        uint64_t masks[16];
        map.describe(c.id, count, kinds, masks, local);
        EXPECT_EQ(local.code, c.code);
        EXPECT_EQ(count, c.count);
    }

    uint32_t count = 8;
    int32_t kinds[8] = {};
    uint64_t masks[8] = {};
    map.describe(0x40008404, count, kinds, masks, status);
    ASSERT_EQ(count, 8u);
    // Here the two-bit masks 0x3 and 0xC carry kind 1 and the single-bit masks kind 0.
    const int32_t expectedKinds[] = {1, 1, 0, 0, 0, 0, 0, 0};
    const uint64_t expectedMasks[] = {0x3, 0xC, 0x100, 0x200, 0x1000, 0x2000, 0x10000, 0x100000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kinds[i], expectedKinds[i]);
        EXPECT_EQ(masks[i], expectedMasks[i]);
    }
    count = 4;
    map.describe(0x8208, count, kinds, masks, status);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(masks[3], 0xFF000000u);
    EXPECT_EQ(kinds[3], 1);
    count = 2;
    map.describe(0x8300, count, kinds, masks, status);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(masks[0], 0x1FFu);
    EXPECT_EQ(masks[1], 0xFFFF0000u);
    EXPECT_EQ(status.code, 0);
}

// Too small a capacity is refused before the first element is stored, and count keeps the caller's
// value rather than the number needed. 0x7000 has one field against a capacity of 0.
TEST_F(PublicMapTest, DescribeNeverWritesPastTheCapacity) {
    uint32_t count = 0;
    int32_t kinds[2] = {-1, -1};
    uint64_t masks[2] = {9, 9};
    map.describe(0x7000, count, kinds, masks, status);
    EXPECT_EQ(status.code, -52019);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(kinds[0], -1);
    tStatus local;
    // One short of the six fields of 0x8000, so the refusal is not limited to a capacity of 0.
    count = 5;
    map.describe(0x8000, count, kinds, masks, local);
    EXPECT_EQ(local.code, -52019);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(masks[1], 9u);
}

// An earlier error turns every operation into a no-op: the results keep 0xAB and 3, the first code
// survives, and the shadow stays 0 although set and setAndWrite were called with 1.
TEST_F(PublicMapTest, AStatusInErrorChangesNothing) {
    status.setCode(-52008, "x", "y", 1);
    uint64_t value = 0xAB;
    uint32_t count = 3;
    vutest::callEveryOperation(map, 0x8000, value, count, status);
    EXPECT_EQ(value, 0xABu);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(rig.bus.requests.empty());
    EXPECT_EQ(status.code, -52008);
    EXPECT_EQ(get(0x80008000), 0u);
}

// When the bus fails, read answers from the shadow, 0x11, and not the 0x22 on the bus. The
// register also stays dirty, so the unsent value still goes out with the next writeAll.
TEST_F(PublicMapTest, AFailedReadKeepsTheShadow) {
    settle();
    map.set(0x80008000, 0x11, status);
    rig.bus.registers[0x8000] = 0x22;
    rig.bus.failAt(0x8000, kTimedOut);
    uint64_t value = 0;
    map.read(0x80008000, value, status);
    EXPECT_EQ(status.code, kTimedOut);
    EXPECT_EQ(value, 0x11u);
    tStatus again;
    map.writeAll(false, again);
    EXPECT_EQ(rig.bus.writtenAddresses(), std::vector<uint64_t>{0x8000});  // still dirty
}

// A register goes to the window's bus start plus its distance from the window's first address:
// 0x8004 becomes 0x100 + 4 = 0x104. Outside the window the operation fails before any request, but
// the new value stays in the shadow, dirty.
TEST_F(PublicMapTest, RegistersOutsideTheWindowAreNotReached) {
    settle();
    map.setWindow(0x100, 0x8000, 0x10);  // 0x8000 to 0x800F at 0x100 onwards
    map.setAndWrite(0x8004, 1, false, status);
    EXPECT_EQ(rig.bus.writtenAddresses(), std::vector<uint64_t>{0x104});
    tStatus outside;
    map.setAndWrite(0x8400, 1, false, outside);
    EXPECT_EQ(outside.code, kResourceNotFound);
    tStatus refresh;
    map.refresh(0x8404 | 0x40000000u, refresh);
    EXPECT_EQ(refresh.code, kResourceNotFound);
    EXPECT_EQ(rig.bus.requests.size(), 1u);
    // This window maps addresses one to one, so the pending 0x8400 now goes out under its own
    // address.
    map.setWindow(0, 0, 0xFFFFFFFF);
    tStatus inside;
    map.writeAll(false, inside);  // 0x8400 stayed dirty
    EXPECT_EQ(rig.bus.writtenAddresses(), (std::vector<uint64_t>{0x104, 0x8400}));
}

// Typed handles go through the same dirty and view rules as numeric ids, but return the value
// directly; a refused read therefore returns 0 and the status alone tells it from a real 0.
// Setting field kR8000_F4 to 1 gives 0x10 in the whole register.
TEST_F(PublicMapTest, TypedOperationsFollowTheSameRules) {
    map.setAndWrite(tRsPublicRegs::kR8000_F4, 1, false, status);
    map.setAndWrite(tRsPublicRegs::kR8000_F4, 1, false, status);
    EXPECT_EQ(rig.bus.writes(), 1u);
    EXPECT_EQ(map.get(tRsPublicRegs::kR8000), 0x10u);
    rig.bus.registers[0x8008] = 1;
    EXPECT_EQ(map.read(tRsPublicRegs::kGtxStatus_QpllLock, status), 1u);
    EXPECT_EQ(map.get(tRsPublicRegs::kGtxStatus), 1u);
    EXPECT_EQ(status.code, 0);
    tStatus refused;
    map.set(tRsPublicRegs::kGtxStatus_QpllLock, 0, refused);
    EXPECT_EQ(refused.code, kInvalidParameter);
    tStatus strobe;
    EXPECT_EQ(map.read(tRsPublicRegs::kR820C_F2, strobe), 0u);
    EXPECT_EQ(strobe.code, kInvalidParameter);
    EXPECT_STREQ(map.getVersionKey(), "RsPublicRegs_version");
    EXPECT_STREQ(map.getOldestCompatibleVersionKey(), "RsPublicRegs_oldestCompatibleVersion");
    static_assert(tRsPublicRegs::getVersionNumber() == 0);
    static_assert(tRsPublicRegs::getOldestCompatibleVersionNumber() == 0);
}

class BoardMapTest : public testing::Test {
  protected:
    vutest::AddressSpaceRig rig;
    umbraRegMaps::tKestrelWSFpgaRegMap map{&rig.access};
    tStatus status;
};

// The flag at bit 16 is set first, with 7 kept as 1. Then the low field cuts 0x12345 to 0x2345.
// That the register reads 0x12345 is thus the flag plus 0x2345, not the value passed in, as
// clearing the flag afterwards shows.
TEST_F(BoardMapTest, FieldsAnd64BitRegisters) {
    uint64_t value = 1;
    map.get(0xC0000000, value, status);
    EXPECT_EQ(value, 0u);
    map.set(0x02000003, 7, status);
    map.set(3, 0x12345, status);
    map.get(0x80000003, value, status);
    EXPECT_EQ(value, 0x12345u);  // 0x2345 and bit 16
    map.set(0x02000003, 0, status);
    map.get(0x80000003, value, status);
    EXPECT_EQ(value, 0x2345u);
    EXPECT_EQ(status.code, 0);

    tStatus refused;
    map.set(0x40000000, 5, refused);
    EXPECT_EQ(refused.code, kInvalidParameter);
    tStatus readOnly;
    map.write(0x40000000, true, readOnly);
    EXPECT_EQ(readOnly.code, kInvalidParameter);
}

// A double travels as its raw 64-bit pattern, and the change check compares those bits, so the
// repeated value is not sent. All 64 bits survive, as the all-ones value shows.
TEST_F(BoardMapTest, ADoublesBitsAreWrittenOnce) {
    const uint64_t bits = std::bit_cast<uint64_t>(-123.456e-7);
    map.setAndWrite(4, bits, false, status);
    map.setAndWrite(4, bits, false, status);
    EXPECT_EQ(rig.bus.writes(), 1u);
    EXPECT_EQ(rig.bus.registers[4], bits);
    map.set(0x80000004, ~uint64_t{0}, status);
    uint64_t value = 0;
    map.get(4, value, status);
    EXPECT_EQ(value, ~uint64_t{0});
    EXPECT_EQ(status.code, 0);
}

// Reading one field loads the entire register into the shadow. The field returns bits 8 to 15,
// 0xAB, and the get that follows finds the full 64-bit value without another request.
TEST_F(BoardMapTest, ReadRefreshesTheRegister) {
    rig.bus.registers[7] = 0xFFFFFFFF0000AB12;
    uint64_t value = 0;
    map.read(0x04000007, value, status);
    EXPECT_EQ(value, 0xABu);
    map.get(0x80000007, value, status);
    EXPECT_EQ(value, 0xFFFFFFFF0000AB12u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(BoardMapTest, DescribeAndTheWholeMap) {
    uint32_t count = 4;
    int32_t kinds[4];
    uint64_t masks[4];
    map.describe(3, count, kinds, masks, status);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(masks[0], 0xFFFFu);
    EXPECT_EQ(kinds[1], 0);
    EXPECT_EQ(masks[1], 0x10000u);
    count = 4;
    map.describe(0xC0000000, count, kinds, masks, status);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(kinds[0], 4);
    EXPECT_EQ(masks[0], ~uint64_t{0});
    EXPECT_EQ(status.code, 0);
    tStatus unknown;
    count = 4;
    // Register addresses in this map end at 7, so 8 has no entry.
    map.describe(8, count, kinds, masks, unknown);
    EXPECT_EQ(unknown.code, kFeatureUnsupported);
    EXPECT_EQ(count, 0u);

    map.writeAll(false, status);
    // Register 0 is read-only and is skipped by writeAll, but included in refreshAll.
    EXPECT_EQ(rig.bus.writtenAddresses(), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}));
    map.refreshAll(status);
    EXPECT_EQ(rig.bus.readAddresses(), (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(status.code, 0);
}

// A map whose single register cannot be read. Bulk refresh skips it silently and leaves the status
// at 0, while an explicit read or refresh of it is refused.
TEST(DacMapTest, OneWriteOnlyWord) {
    vutest::AddressSpaceRig rig;
    umbraRegMaps::tAD5541RegMap map{&rig.access};
    tStatus status;
    uint64_t value = 5;
    map.get(0x08008000, value, status);
    EXPECT_EQ(status.code, kInvalidParameter);
    EXPECT_EQ(value, 0u);

    // The first status is now in error and would turn the following calls into no-ops, hence a new
    // one.
    tStatus ok;
    map.set(0, 0x1234FFFF, ok);
    map.get(0x80000000, value, ok);
    EXPECT_EQ(value, 0x1234FFFFu);
    uint32_t count = 1;
    int32_t kind = -1;
    uint64_t mask = 0;
    map.describe(0, count, &kind, &mask, ok);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    map.refreshAll(ok);
    EXPECT_TRUE(rig.bus.requests.empty());
    map.writeAll(false, ok);
    map.writeAll(false, ok);
    // The second writeAll finds the register clean.
    EXPECT_EQ(rig.bus.writes(), 1u);
    EXPECT_EQ(ok.code, 0);

    for (int op = 0; op < 2; ++op) {
        tStatus refused;
        value = 7;
        if (op == 0) map.read(0, value, refused);
        else map.refresh(0x80000000, refused);
        EXPECT_EQ(refused.code, kInvalidParameter);
        if (op == 0) {
            EXPECT_EQ(value, 0u);
        }
    }
    EXPECT_STREQ(map.getVersionKey(), "AD5541RegMap_version");
    EXPECT_STREQ(map.getOldestCompatibleVersionKey(), "AD5541RegMap_oldestCompatibleVersion");
}

}  // namespace

}  // namespace register_map_test
