// The status primitive reading and waiting for the board status bits of the
// FPGA public registers on the board model, and pulsing the control strobes;
// the model's status bits react to the power-up, the CPLD's front-end paths
// and overload resets, and its knobs.
#include "vuumbraconfig/StatusPrimitive.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/CpldRig.h"

namespace status_primitive_test {

namespace {

using vumrecacq_test::raisedBy;
using Flag = vufpgamodel::PublicStatusModel::Flag;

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

    vufpgamodel::PublicStatusModel& model() { return board->publicStatus(); }
    // Writes a public register through the bus.
    void writePublic(uint32_t address, uint64_t value) {
        access->write(address, value, status);
        EXPECT_EQ(status.code, 0);
    }
    // Enables the power and pulses strobe 0: power good rises after a few
    // reads of 0x8404.
    void powerUp() {
        writePublic(0xA004, 1);
        primitive->strobeControlBit0();
    }
    // Channel 0 on the 50 ohm path, channel 1 on the 1 Mohm path.
    void routeFiftyOhmAndOneMegohm() {
        cpld->writeFrontEndPath(0, true, 6, true, false, false);
        cpld->writeFrontEndPath(1, true, 0, false, false, false);
    }
    // Sets, then clears the overload-reset bit of a channel's front-end chip
    // through its serial window, the chip selected by the CPLD.
    void clearThroughFrontEnd(unsigned channel) {
        cpld->selectSpiDevice(static_cast<uint8_t>(8 + channel));
        vuifw::Context* window = group->findSubsystem(507, channel, status);
        ASSERT_NE(window, nullptr);
        vuifw::RegisterAccess chip(&bus, window, true);
        chip.write(0, 0x10, status);
        chip.write(0, 0, status);
        EXPECT_EQ(status.code, 0);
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
    routeFiftyOhmAndOneMegohm();
    model().setInputOverload(0, true);
    model().setInputOverload(1, true);
    // 0x8404 shows 0b1001: channel 0 on bit 0 (50 ohm), channel 1 on bit 3 (1 Mohm).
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

TEST_F(StatusPrimitiveTest, AnOverloadStaysLatchedUntilItsChannelsReset) {
    ASSERT_NE(primitive, nullptr);
    routeFiftyOhmAndOneMegohm();
    model().setInputOverload(0, true);
    model().setInputOverload(0, false);
    model().setInputOverload(1, true);
    model().setInputOverload(1, false);
    EXPECT_EQ(primitive->readChannelOverload({1, 2}, 3), 3);
    cpld->resetChannelOverload(0);
    EXPECT_EQ(primitive->readChannelOverload({1, 2}, 3), 2);
    // The CPLD's reset clears the 50 ohm latch only; the 1 Mohm one is the
    // front-end chip's (its overload-reset bit set, then cleared).
    cpld->resetChannelOverload(1);
    EXPECT_EQ(primitive->readChannelOverload({1, 2}, 3), 2);
    auto& frontEnd = board->frontEndChips().frontEnd(1);
    frontEnd.latchOverload();
    EXPECT_TRUE(board->cpld().overloadLatched(1, false));
    clearThroughFrontEnd(1);
    EXPECT_EQ(primitive->readChannelOverload({1, 2}, 3), 0);
    // An overload still present latches again after the reset.
    model().setInputOverload(1, true);
    clearThroughFrontEnd(1);
    EXPECT_EQ(primitive->readChannelOverload({1, 2}, 3), 2);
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
    EXPECT_TRUE(primitive->waitForFpgaPllLock(0));
    EXPECT_EQ(reads(0x8404), 2u);
    EXPECT_EQ(clock.yields.load(), 0);
    // A lock that shows late is found by the polls.
    engine().clearRecords();
    model().delay(0x8404, 1u << 13, 5);
    EXPECT_TRUE(primitive->waitForFpgaPllLock(3000));
    EXPECT_EQ(reads(0x8404), 7u);
    EXPECT_EQ(clock.yields.load(), 5);
    model().setFlag(Flag::kFpgaPllLocked, false);
    EXPECT_FALSE(primitive->waitForFpgaPllLock(10));
}

TEST_F(StatusPrimitiveTest, DcPowerNeverGoodGivesFalseAfterTheLimitAndOneFinalRead) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_FALSE(primitive->waitForDcPowerGood(50));
    EXPECT_GE(clock.now.load(), 50 * kYieldStep);
    // One read per poll (the last one past the limit) and the final read.
    EXPECT_EQ(reads(0x8404), static_cast<size_t>(clock.yields.load()) + 2);
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10}));
}

TEST_F(StatusPrimitiveTest, PowerGoodRisesAfterPowerEnableAndStrobeZero) {
    ASSERT_NE(primitive, nullptr);
    struct Case {
        const char* name;
        bool enable;
        bool strobe;
        uint64_t reads;  // 0x8404 reads until power good; 0: never
    };
    const Case cases[] = {
        {"enable and strobe", true, true, 2},
        {"slow supply", true, true, 6},
        {"strobe without enable", false, true, 0},
        {"enable without strobe", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().setPowerGoodReads(c.reads == 0 ? 2 : c.reads);
        writePublic(0xA004, c.enable ? 1 : 0);
        if (c.strobe) primitive->strobeControlBit0();
        EXPECT_FALSE(primitive->isDramReady());
        engine().clearRecords();
        EXPECT_EQ(primitive->waitForDcPowerGood(20), c.reads != 0);
        if (c.reads != 0) {
            EXPECT_EQ(reads(0x8404), c.reads + 1);
        }
        // Warm-up and DRAM ready follow power good.
        EXPECT_EQ(primitive->isDramReady(), c.reads != 0);
        EXPECT_EQ((primitive->readDeviceStatus({1, 2}, 3) & 0x80u) != 0, c.reads != 0);
        // Power off drops them all.
        writePublic(0xA004, 0);
        EXPECT_FALSE(primitive->waitForDcPowerGood(0));
        EXPECT_FALSE(primitive->isDramReady());
    }
}

TEST_F(StatusPrimitiveTest, AWarmUpThatNeverEndsLeavesBitSevenClearAfterThreeSeconds) {
    ASSERT_NE(primitive, nullptr);
    powerUp();
    EXPECT_TRUE(primitive->waitForDcPowerGood(100));
    model().hold(0x840C, 1, 0);
    for (const Flag flag : {Flag::kDcPowerFault, Flag::kStatusBit12, Flag::kStatusBit16,
                            Flag::kStatusBit20, Flag::kDataClockFlag, Flag::kGtxStatusBit31}) {
        model().setFlag(flag, true);
    }
    const int64_t start = clock.now.load();
    const uint16_t word = primitive->readDeviceStatus({1, 2}, 3);
    EXPECT_EQ(word, 0x17Cu);
    EXPECT_GE(clock.now.load() - start, 3000 * kYieldStep);
    EXPECT_LT(clock.now.load() - start, 3010 * kYieldStep);
}

TEST_F(StatusPrimitiveTest, TheDeviceStatusWordMapsEachBit) {
    ASSERT_NE(primitive, nullptr);
    powerUp();
    ASSERT_TRUE(primitive->waitForDcPowerGood(100));
    routeFiftyOhmAndOneMegohm();
    struct Case {
        std::function<void(bool)> knob;
        uint16_t word;
    };
    const auto flag = [this](Flag f) { return [this, f](bool on) { model().setFlag(f, on); }; };
    const auto overload = [this](unsigned channel) {
        return [this, channel](bool on) {
            model().setInputOverload(channel, on);
            if (on) return;
            cpld->resetChannelOverload(static_cast<int>(channel));
            clearThroughFrontEnd(channel);
        };
    };
    const Case cases[] = {
        {overload(0), 1u << 0},
        {overload(1), 1u << 1},
        {flag(Flag::kDcPowerFault), 1u << 2},
        {flag(Flag::kStatusBit12), 1u << 3},
        {flag(Flag::kStatusBit16), 1u << 4},
        {flag(Flag::kStatusBit20), 1u << 5},
        {flag(Flag::kDataClockFlag), 1u << 6},
        {flag(Flag::kGtxStatusBit31), 1u << 8},
    };
    const int64_t yields = clock.yields.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        c.knob(true);
        EXPECT_EQ(primitive->readDeviceStatus({1, 2}, 3), c.word | 0x80u);
        c.knob(false);
        EXPECT_EQ(primitive->readDeviceStatus({1, 2}, 3), 0x80u);
    }
    EXPECT_EQ(clock.yields.load(), yields);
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
    powerUp();
    model().hold(0xA000, 0x3, 0x1);
    EXPECT_TRUE(primitive->waitForDcPowerGood(100));
    EXPECT_FALSE(primitive->isDramReady());
    model().release(0xA000);
    EXPECT_TRUE(primitive->isDramReady());
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10, 10, 10, 10}));
}

TEST_F(StatusPrimitiveTest, TheFpgaStatusIsReadWhole) {
    ASSERT_NE(primitive, nullptr);
    // Bit 31 is the link error flag; the others as the board holds them.
    model().setFlag(Flag::kGtxStatusBit31, true);
    model().hold(0x8008, 0x13, 0x13);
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
    EXPECT_EQ(model().strobes(0), 1u);
    EXPECT_EQ(model().strobes(1), 2u);
    EXPECT_EQ(model().strobes(2), 1u);
    // Only strobe 0 deselects.
    EXPECT_EQ(writtenValues(11), (std::vector<uint64_t>{10}));
}

}  // namespace

}  // namespace status_primitive_test
