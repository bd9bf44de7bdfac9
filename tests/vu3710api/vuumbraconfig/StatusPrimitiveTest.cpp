// The status primitive reading and waiting for the board status bits of the
// FPGA public registers on the board model, and pulsing the control strobes.
#include "vuumbraconfig/StatusPrimitive.h"

#include <gtest/gtest.h>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/CpldRig.h"

namespace {

using vumrecacq_test::raisedBy;

constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

class StatusPrimitiveTest : public vutest::CpldTest {
  protected:
    StatusPrimitiveTest() {
        if (cpld == nullptr) return;
        vuifw::Context* space = group->findSubsystem(502, 0, status);
        access = std::make_unique<vuifw::RegisterAccess>(&bus, space, true);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        primitive = std::make_unique<vuumbraconfig::StatusPrimitive>(cpld.get(), publicRegs.get());
    }

    // Reads show bits under mask of the public register at address.
    void show(uint64_t address, uint64_t mask, uint64_t bits) {
        engine().window(target).setStatusBits(base + address, mask, bits);
    }
    size_t count(uint64_t address, bool isWrite) {
        size_t n = 0;
        for (const auto& access : engine().accesses()) {
            if (access.target == target && access.address == base + address &&
                access.isWrite == isWrite) {
                ++n;
            }
        }
        return n;
    }
    size_t reads(uint64_t address) { return count(address, false); }
    std::vector<uint64_t> writtenValues(uint64_t address) {
        std::vector<uint64_t> values;
        for (const auto& access : engine().accesses()) {
            if (access.isWrite && access.target == target && access.address == base + address) {
                values.push_back(access.value);
            }
        }
        return values;
    }

    std::unique_ptr<vuifw::RegisterAccess> access;
    std::unique_ptr<umbraRegMaps::tRsPublicRegs> publicRegs;
    std::unique_ptr<vuumbraconfig::StatusPrimitive> primitive;
};

TEST_F(StatusPrimitiveTest, OverloadTakesEachChannelsPathBitUnderTheMask) {
    ASSERT_NE(primitive, nullptr);
    show(0x8404, 0xF, 0b1001);
    struct Case {
        uint8_t mask;
        uint8_t expected;
    };
    for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(int{c.mask});
        engine().clearRecords();
        EXPECT_EQ(primitive->readChannelOverload({1, 2}, c.mask), c.expected);
        EXPECT_EQ(reads(0x8404), 2u);
    }
    // Channel 0 at 1 Mohm looks at bit 2, channel 1 at 50 ohm at bit 1.
    EXPECT_EQ(primitive->readChannelOverload({2, 1}, 3), 0);
    engine().clearRecords();
    EXPECT_EQ(primitive->readChannelOverload({}, 3), 0);
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(StatusPrimitiveTest, AFailedOverloadReadIsThrownAfterTheLaterChannelsUseTheShadow) {
    ASSERT_NE(primitive, nullptr);
    engine().failAddress(target, base + 0x8404, 1, true);
    EXPECT_EQ(raisedBy([&] { primitive->readChannelOverload({1, 1}, 3); }).code,
              kBusInstructionError);
    EXPECT_EQ(engine().accesses().size(), 1u);
}

TEST_F(StatusPrimitiveTest, ALockedPllIsFoundAfterTwoReadsWithoutAYield) {
    ASSERT_NE(primitive, nullptr);
    show(0x8404, 1u << 13, 1u << 13);
    EXPECT_TRUE(primitive->waitForFpgaPllLock(0));
    EXPECT_EQ(reads(0x8404), 2u);
    EXPECT_EQ(clock.yields.load(), 0);
}

TEST_F(StatusPrimitiveTest, DcPowerNeverGoodGivesFalseAfterTheLimitAndOneFinalRead) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_FALSE(primitive->waitForDcPowerGood(50));
    EXPECT_GE(clock.now.load(), 50 * kYieldStep);
    // One read per poll (the last one past the limit) and the final read.
    EXPECT_EQ(reads(0x8404), static_cast<size_t>(clock.yields.load()) + 2);
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10}));
}

TEST_F(StatusPrimitiveTest, AWarmUpThatNeverEndsLeavesBitSevenClearAfterThreeSeconds) {
    ASSERT_NE(primitive, nullptr);
    show(0x8404, 0x111100, 0x111100);
    show(0x8204, 0x8, 0x8);
    show(0x8008, 0x80000000, 0x80000000);
    const uint16_t word = primitive->readDeviceStatus({1, 2}, 3);
    EXPECT_EQ(word, 0x17Cu);
    EXPECT_GE(clock.now.load(), 3000 * kYieldStep);
    EXPECT_LT(clock.now.load(), 3010 * kYieldStep);
}

TEST_F(StatusPrimitiveTest, TheDeviceStatusWordMapsEachBit) {
    ASSERT_NE(primitive, nullptr);
    struct Case {
        uint64_t address;
        uint64_t bit;
        uint16_t word;
    };
    const Case cases[] = {
        {0x8404, 1u << 0, 1u << 0},  {0x8404, 1u << 3, 1u << 1},  {0x8404, 1u << 8, 1u << 2},
        {0x8404, 1u << 12, 1u << 3}, {0x8404, 1u << 16, 1u << 4}, {0x8404, 1u << 20, 1u << 5},
        {0x8204, 1u << 3, 1u << 6},  {0x8008, 1u << 31, 1u << 8},
    };
    show(0x840C, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        show(c.address, c.bit, c.bit);
        EXPECT_EQ(primitive->readDeviceStatus({1, 2}, 3), c.word | 0x80u);
        engine().window(target).clearStatusBits(base + c.address);
    }
    EXPECT_EQ(clock.yields.load(), 0);
}

TEST_F(StatusPrimitiveTest, AFailedStatusReadStopsReadingAndIsThrown) {
    ASSERT_NE(primitive, nullptr);
    engine().failAddress(target, base + 0x8204, 1, true);
    EXPECT_EQ(raisedBy([&] { primitive->readDeviceStatus({1, 2}, 3); }).code,
              kBusInstructionError);
    // The warm-up wait looked at the shadow until its limit, without reading.
    EXPECT_EQ(reads(0x840C), 0u);
    EXPECT_EQ(reads(0x8008), 0u);
    EXPECT_GE(clock.now.load(), 3000 * kYieldStep);
}

TEST_F(StatusPrimitiveTest, DramIsReadyWithBothBits) {
    ASSERT_NE(primitive, nullptr);
    show(0xA000, 0x3, 0x1);
    EXPECT_FALSE(primitive->isDramReady());
    show(0xA000, 0x3, 0x3);
    EXPECT_TRUE(primitive->isDramReady());
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10, 10}));
}

TEST_F(StatusPrimitiveTest, TheFpgaStatusIsReadWhole) {
    ASSERT_NE(primitive, nullptr);
    show(0x8008, 0xFFFFFFFF, 0x80000013);
    EXPECT_EQ(primitive->readFpgaStatus(), 0x80000013u);
    EXPECT_TRUE(writtenValues(11).empty());
}

TEST_F(StatusPrimitiveTest, EachStrobeCallWritesOnePulse) {
    ASSERT_NE(primitive, nullptr);
    primitive->strobeControlBit1();
    primitive->strobeControlBit1();
    primitive->strobeControlBit2();
    primitive->strobeControlBit0();
    EXPECT_EQ(writtenValues(0x8408), (std::vector<uint64_t>{0x2, 0x2, 0x4, 0x1}));
    // Only strobe 0 deselects.
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10}));
}

}  // namespace
