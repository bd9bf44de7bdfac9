// The configuration primitives' aggregate on the board model: construction
// order and failure, channel selection, the state flags the FPGA keeps, the
// clock commit's PLL wait and the overload reset.
#include "vuumbraconfig/ConfigPrimitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vuUmbraHLConfig/CommitRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"

namespace {

using vumrecacq_test::raisedBy;
using Lines = std::vector<std::string>;
using Source = vufpgamodel::PublicStatusModel::ClockSource;

// One millisecond in the unit of clock.now, which is nanoseconds: 3000 * kMs is three seconds.
constexpr int64_t kMs = 1000000;

class ConfigPrimitivesTest : public vutest::CommitTest {
  protected:
    ConfigPrimitivesTest() {
        // A fixture constructor cannot stop a test, so a missing board context leaves primitives
        // null and the ASSERT_NE opening each test ends it before any use.
        if (boardContext != nullptr) {
            primitives = std::make_unique<vuumbraconfig::ConfigPrimitives>(bus, *boardContext);
        }
        // Cleared last, so that a test's trace begins with its own calls.
        engine().clearRecords();
    }
    std::unique_ptr<vuumbraconfig::ConfigPrimitives> primitives;
};

TEST_F(ConfigPrimitivesTest, ConstructionWritesNothingAndAMissingBoardSpaceFailsIt) {
    ASSERT_NE(primitives, nullptr);
    primitives.reset();
    EXPECT_TRUE(spaceTrace().empty());
    ASSERT_TRUE(table().drop(511, 0));
    nVUAPALS100::tStatus s;
    // A second map is built after the 511 entry was dropped from the table; the fixture's own
    // context comes from before the drop.
    vuifw::SubsystemMap map(bus, s);
    vuifw::Context* root = map.getContext(0, s);
    vuifw::Context* boardSpace = root->findSubsystem(2000, 0, s);
    ASSERT_NE(boardSpace, nullptr);
    const auto error =
        raisedBy([&] { vuumbraconfig::ConfigPrimitives built(bus, *boardSpace); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8185u));
    EXPECT_TRUE(spaceTrace().empty());
}

TEST_F(ConfigPrimitivesTest, AChannelOtherThanZeroOrOneTouchesNoChip) {
    ASSERT_NE(primitives, nullptr);
    // The two DAC writes take channel 2, the first past the range; the other calls carry channel 5
    // in their settings. Each must be refused before its first write, the CPLD's device select
    // included.
    const std::function<void()> calls[] = {
        [&] { primitives->writeOffsetDacCode(2, 0x1000); },
        [&] { primitives->writeVarnAcDacCode(2, 0x1000); },
        [&] { primitives->applyVarnChannelSettings(vutest::channelSettings(5, 2, 3), 0); },
        [&] { primitives->applyLevelTranslatorSettings(vutest::channelSettings(5, 2, 3)); },
        [&] { primitives->applyChannelSettings(true, vutest::channelSettings(5, 2, 3), 0); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(raisedBy(call).code, static_cast<int32_t>(0xBFFA8322u));
        EXPECT_TRUE(spaceTrace().empty());
    }
    // A valid channel shows that the trace does record such writes, so the empty traces above mean
    // a refusal. The chip's words lie between two writes of the device select, and the settling
    // block follows.
    primitives->writeOffsetDacCode(1, 0x1000);
    EXPECT_EQ(spaceTrace(), (Lines{"select", "505/1", "select", "512"}));
}

TEST_F(ConfigPrimitivesTest, AChannelApplyRunsItsChipsInOrder) {
    ASSERT_NE(primitives, nullptr);
    primitives->applyChannelSettings(true, vutest::channelSettings(1, 2, 3), 0);
    // Only the selects are dropped and neighbours are not merged again, so each settling start
    // stays visible as its own "512".
    Lines chips;
    for (const std::string& space : spaceTrace()) {
        if (space != "select") chips.push_back(space);
    }
    // Front-end chip 1 and offset DAC 1 (each starting a settling timer),
    // translator, digital-correction control, settling block.
    EXPECT_EQ(chips, (Lines{"507/1", "512", "505/1", "512", "509", "550", "512"}));
    EXPECT_EQ(board->samplePath().digitalCorrection->channel(1).control, 1u);
}

TEST_F(ConfigPrimitivesTest, StateFlagsNeedBothBits) {
    ASSERT_NE(primitives, nullptr);
    struct Case {
        uint64_t board6, public0;
        bool enabled;
    };
    // Either half alone, in board register 6 or in bit 0 of public register 0xA004, reads as not
    // enabled; only the two together do.
    for (const Case& c : {Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
        setBoardRegister(6, c.board6);
        setPowerControl(c.public0);
        EXPECT_EQ(primitives->isPowerEnabled(), c.enabled);
    }
    // The setter writes both halves, board register 1 and bit 4 of 0xA004. Clearing just the board
    // half below is enough to make the flag read false.
    primitives->setClockCommitted(true);
    EXPECT_EQ(boardRegister(1), 1u);
    EXPECT_EQ(powerControl() & 0x10, 0x10u);
    EXPECT_TRUE(primitives->isClockCommitted());
    setBoardRegister(1, 0);
    EXPECT_FALSE(primitives->isClockCommitted());
}

TEST_F(ConfigPrimitivesTest, TheClockConfigurationMirrorRoundTripsAndRefusesAnUnknownCode) {
    ASSERT_NE(primitives, nullptr);
    primitives->writeClockConfigurationMirror(3, 1);
    // The type sits above the source byte: (1 << 8) | 3 = 0x103.
    EXPECT_EQ(boardRegister(7), 0x103u);
    int32_t source = -1, type = -1;
    primitives->readClockConfigurationMirror(source, type);
    EXPECT_EQ(source, 3);
    EXPECT_EQ(type, 1);
    // Source 4 is one past the last valid code, 3, while the type part stays at the valid 0.
    setBoardRegister(7, 0x004);
    const auto error = raisedBy([&] { primitives->readClockConfigurationMirror(source, type); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8306u));
    EXPECT_TRUE(error.has("Invalid Reference Clock Source")) << error.json;
}

TEST_F(ConfigPrimitivesTest, AnExternalClockNeverWaitsForThePllAndSetsBitEight) {
    ASSERT_NE(primitives, nullptr);
    // With the lock flag held off, any wait for the PLL would run up the model clock and break the
    // 100 ms bound below.
    status().setFlag(vufpgamodel::PublicStatusModel::Flag::kFpgaPllLocked, false);
    primitives->applyClockSettings(clockSettings(1, 0));
    EXPECT_LT(clock.now.load(), 100 * kMs);
    EXPECT_EQ(powerControl() & 0x100, 0x100u);
    EXPECT_EQ(status().strobes(2), 0u);
    // The onboard clock clears it again once its PLL locks.
    status().setFlag(vufpgamodel::PublicStatusModel::Flag::kFpgaPllLocked, true);
    primitives->applyClockSettings(clockSettings(0, 0));
    EXPECT_EQ(powerControl() & 0x100, 0u);
    EXPECT_EQ(status().strobes(2), 1u);
}

TEST_F(ConfigPrimitivesTest, AReferenceThatNeverLocksFailsAfterThreeSeconds) {
    ASSERT_NE(primitives, nullptr);
    // Reference 1 needs the clock input, so with that source absent the PLL cannot lock and the
    // commit has to run into its time limit.
    status().setSourcePresent(Source::kClockIn, false);
    const int64_t start = clock.now.load();
    const auto error = raisedBy([&] { primitives->applyClockSettings(clockSettings(0, 1)); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8302u));
    EXPECT_TRUE(error.has("hsaiConfigErrors::kErrorOnboardPllUnlocked")) << error.json;
    EXPECT_GE(clock.now.load() - start, 3000 * kMs);
    // The strobe that follows a successful lock in the test above must not fire after a timeout.
    EXPECT_EQ(status().strobes(2), 0u);
}

TEST_F(ConfigPrimitivesTest, ResetOverloadPulsesTheOverloadedFiftyOhmChannel) {
    ASSERT_NE(primitives, nullptr);
    primitives->applyCpldChannelSettings(vutest::channelSettings(0, 1, 3), false);
    primitives->applyCpldChannelSettings(vutest::channelSettings(1, 2, 3), false);
    // No overload: only the strobe.
    const int64_t start = clock.now.load();
    primitives->resetOverload();
    EXPECT_EQ(board->cpld().overloadResets(0), 0u);
    EXPECT_EQ(status().strobes(0), 1u);
    EXPECT_LT(clock.now.load() - start, 150 * kMs);
    // The overload is raised and removed again, yet bit 0 still reads 1: the status is latched,
    // and the reset has to act on the latch rather than on the present input.
    status().setInputOverload(0, true);
    status().setInputOverload(0, false);
    EXPECT_EQ(primitives->readChannelOverload() & 1, 1);
    primitives->resetOverload();
    EXPECT_EQ(board->cpld().overloadResets(0), 1u);
    // Channel 1 was never overloaded, so its reset line must stay still.
    EXPECT_EQ(board->cpld().overloadResets(1), 0u);
    EXPECT_EQ(status().strobes(0), 2u);
    // start is not taken anew, so this span covers both resets; the first alone stayed below 150
    // ms.
    EXPECT_GE(clock.now.load() - start, 150 * kMs);
    EXPECT_EQ(primitives->readChannelOverload(), 0);
}

TEST_F(ConfigPrimitivesTest, NoPowerGoodWithinTheLimitIsADcPowerError) {
    ASSERT_NE(primitives, nullptr);
    // Power not enabled: the strobe starts nothing.
    const auto error = raisedBy([&] { primitives->powerUpFrontEnd(100); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA830Cu));
    EXPECT_EQ(status().strobes(1), 0u);
    // The same call with the same limit now succeeds, so power enable has to come before the
    // front-end power-up.
    primitives->setPowerEnabled(true);
    primitives->powerUpFrontEnd(100);
    EXPECT_EQ(status().strobes(1), 1u);
}

}  // namespace
