// The settling block's register map over the board model: which operations
// each register class takes, the pass-through writes and the order of the
// whole-map operations.
#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vuumbraconfig/FrontEndRig.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"

namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
// Checks the settling register map through the primitive that owns it, on the modelled board. One
// test asks which of get, set and read each kind of register id accepts; the others compare the
// bus accesses of pass-through writes and whole-map operations, and the field layout of a channel
// register. Refused operations are told by the unrecognised-id code, not by an exception, so
// status objects are reset or checked after the calls.
constexpr int64_t kUnrecognisedId = -52005;

class KestrelSettlingRegMapTest : public vutest::FrontEndTest {
  protected:
    KestrelSettlingRegMapTest() {
        if (spaces.boardFpga != nullptr) {
            settling = std::make_unique<vuumbraconfig::SettlingTimersPrimitive>(
                bus, *spaces.boardFpga);
        }
        // Drops the accesses made while the primitive was built, so the lists hold only what a
        // test causes.
        engine().clearRecords();
    }
    umbraRegMaps::tKestrelSettlingRegMap& map() { return settling->map(); }
    // Turns addresses into register indexes by subtracting the base of space 512. Nothing is
    // filtered by space, so a stray access elsewhere would appear as an unexpected index and fail
    // the comparison.
    std::vector<uint64_t> registersAccessed(bool isWrite) {
        std::vector<uint64_t> result;
        const uint64_t base = baseOf(512, 0);
        for (const auto& access : engine().accesses()) {
            if (access.isWrite == isWrite) result.push_back(access.address - base);
        }
        return result;
    }

    std::unique_ptr<vuumbraconfig::SettlingTimersPrimitive> settling;
};

TEST_F(KestrelSettlingRegMapTest, EachRegisterClassTakesItsOperations) {
    ASSERT_NE(settling, nullptr);
    struct IdCase {
        uint32_t id;
        bool gettable, settable, readable;
    };
    // Whole registers and single fields have separate ids but follow the class of their register:
    // 0x80000010 and 0x24000021 both take all three operations, while both pass-through ids refuse
    // all three.
    const IdCase cases[] = {
        {0xC0000000u, true, false, true},   // read-only
        {0x40000008u, true, false, true},   // read-only field
        {0x80000002u, true, true, false},   // write-only with shadow
        {0x80000003u, false, false, false}, // pass-through
        {0x00000006u, false, false, false}, // pass-through field
        {0x80000010u, true, true, true},    // read/write
        {0x24000021u, true, true, true},    // read/write field
        {0x80000030u, false, false, false}, // not a register of the map
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id);
        uint64_t value = 0;
        nVUAPALS100::tStatus s;
        map().get(c.id, value, s);
        EXPECT_EQ(s.code, c.gettable ? 0 : kUnrecognisedId);
        // A fresh status before each call keeps an earlier refusal from being read as the result
        // of the next one.
        s = {};
        map().set(c.id, 1, s);
        EXPECT_EQ(s.code, c.settable ? 0 : kUnrecognisedId);
        s = {};
        map().read(c.id, value, s);
        EXPECT_EQ(s.code, c.readable ? 0 : kUnrecognisedId);
    }
}

TEST_F(KestrelSettlingRegMapTest, PassThroughRegistersWriteEveryValueStraightAway) {
    ASSERT_NE(settling, nullptr);
    map().setAndWrite(0x00000003u, 5, false, status);             // field: non-zero is 1
    map().setAndWrite(0x00000007u, 0, false, status);             // field: zero is 0
    map().setAndWrite(0x0000000Au, 0x1FFFFFFFFu, false, status);  // field: low 32 bits
    // The value has 33 bits. The field id above cuts it to 0xFFFFFFFF, while the whole-register id
    // for the same register 10 lets bit 32 through.
    map().setAndWrite(0x8000000Au, 0x1FFFFFFFFu, false, status);  // whole: every bit
    map().write(0x80000006u, true, status);                       // accepted, writes nothing
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(writesTo(512), (Writes{{3, 1}, {7, 0}, {10, 0xFFFFFFFFu}, {10, 0x1FFFFFFFFu}}));
}

TEST_F(KestrelSettlingRegMapTest, WholeMapOperationsFollowTheMapOrder) {
    ASSERT_NE(settling, nullptr);
    map().writeAll(false, status);
    map().refreshAll(status);
    EXPECT_EQ(status.code, 0);
    // Pass-through registers such as 3, 6, 7 and 10 are absent: they keep no value that a
    // whole-map write could send.
    EXPECT_EQ(registersAccessed(true), (std::vector<uint64_t>{2, 16, 17, 18, 19, 20, 32, 33}));
    // Register 2 is written above but not read here because it is write-only; the read-only
    // registers 0 and 8 appear only in this list.
    EXPECT_EQ(registersAccessed(false),
              (std::vector<uint64_t>{0, 1, 4, 5, 8, 9, 16, 17, 18, 19, 20, 32, 33}));
}

TEST_F(KestrelSettlingRegMapTest, ChannelRegistersDescribeFiveFields) {
    ASSERT_NE(settling, nullptr);
    // Goes in as the room in both arrays and comes back as the number of fields.
    uint32_t count = 5;
    int32_t kinds[5] = {};
    uint64_t masks[5] = {};
    map().describe(0x80000021u, count, kinds, masks, status);
    EXPECT_EQ(status.code, 0);
    ASSERT_EQ(count, 5u);
    // Kind 1 goes with the masks of several bits and kind 0 with the single-bit masks 0x040 and
    // 0x200.
    EXPECT_EQ((std::vector<int32_t>(kinds, kinds + 5)), (std::vector<int32_t>{1, 1, 0, 1, 0}));
    // The masks do not overlap and together cover bits 0 to 9 without a gap.
    EXPECT_EQ((std::vector<uint64_t>(masks, masks + 5)),
              (std::vector<uint64_t>{0x00F, 0x030, 0x040, 0x180, 0x200}));
}

}  // namespace
