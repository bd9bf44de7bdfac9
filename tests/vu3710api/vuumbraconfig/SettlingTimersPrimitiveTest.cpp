// The settling timers on the board model's settling block: timer starts and
// waits with their timeouts, the channel configuration registers and the
// settling parameters.
#include "vuumbraconfig/SettlingTimersPrimitive.h"

#include <gtest/gtest.h>

#include <memory>

#include "hsaiKestrel/ChannelSettings.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/FrontEndRig.h"
#include "vuUmbraHLConfig/SettlingDefaults.h"

namespace settling_timers_primitive_test {

namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
using Map = umbraRegMaps::tKestrelSettlingRegMap;
using vumrecacq_test::raisedBy;

// These codes are written as the unsigned bit patterns and cast, because the raised code is a
// signed 32-bit value and the patterns lie above its positive range.
constexpr int32_t kInvalidVerticalRange = static_cast<int32_t>(0xBFFA8320u);
constexpr int32_t kBusTimeout = -52007;
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);
constexpr int32_t kTooNew = static_cast<int32_t>(0xBFFA8187u);
// The fake clock counts in nanoseconds, so one million ticks make a millisecond.
constexpr int64_t kMs = 1000000;

// Fixture that builds the primitive over the board FPGA group. If the group was not found,
// settling stays null, which is why the tests assert it before use.
class SettlingTimersPrimitiveTest : public vutest::FrontEndTest {
  protected:
    SettlingTimersPrimitiveTest() {
        if (spaces.boardFpga != nullptr) {
            settling = std::make_unique<vuumbraconfig::SettlingTimersPrimitive>(
                bus, *spaces.boardFpga);
        }
        // Drops the accesses made during discovery and construction, so the recorded lists
        // compared below hold only what the test itself caused.
        engine().clearRecords();
    }
    // Pairs of register offset and value for space 512, in bus order. The tests compare whole
    // lists, so an extra, missing or reordered write fails them.
    Writes writes() { return writesTo(512); }
    vufpgamodel::SettlingModel& model() { return board->settling(); }
    // Milliseconds the fake clock moved while call ran.
    template <typename Call>
    int64_t elapsedMs(Call&& call) {
        // The division rounds down, so a result of at least 5000 means that 5000 full milliseconds
        // of fake time passed.
        const int64_t start = clock.now.load();
        call();
        return (clock.now.load() - start) / kMs;
    }

    std::unique_ptr<vuumbraconfig::SettlingTimersPrimitive> settling;
};

// A timer start is a command, not a setting: the second 40000 must reach the bus although register
// 6 was just given the same value. The channel and parameter registers behave differently and skip
// equal values.
TEST_F(SettlingTimersPrimitiveTest, EveryTimerStartIsWrittenAndAcknowledged) {
    ASSERT_NE(settling, nullptr);
    settling->startSettlingTimer(0);
    settling->startSettlingTimer(40000);
    settling->startSettlingTimer(40000);
    EXPECT_EQ(writes(), (Writes{{6, 0}, {6, 40000}, {6, 40000}}));
    EXPECT_EQ(model().timerStarts(), (std::vector<uint32_t>{0, 40000, 40000}));
    for (const auto& access : engine().accesses()) EXPECT_TRUE(access.acknowledged);
    EXPECT_EQ(settling->accessor().getWriteTimeout(), 5000);
}

TEST_F(SettlingTimersPrimitiveTest, ATimerStartWaitsFiveSecondsForItsAcknowledgement) {
    ASSERT_NE(settling, nullptr);
    // Offset 6 is the timer start register. Silencing it leaves the write without an
    // acknowledgement, so the start ends only when the write timeout runs out.
    engine().silenceAddress(1, baseOf(512, 0) + 6);
    const int64_t waited =
        elapsedMs([&] { EXPECT_EQ(raisedBy([&] { settling->startSettlingTimer(7); }).code,
                                  kBusTimeout); });
    EXPECT_GE(waited, 5000);
    // The margin of 100 ms allows for the clock step that passes the limit, while still catching a
    // second wait or a longer timeout.
    EXPECT_LT(waited, 5100);
}

// The wait is a write of 1 to register 3 that is acknowledged once the block has settled. The
// caller's limit therefore has to be set as the accessor's write timeout for this one write and
// put back to 5000 on both the normal and the failing way out.
TEST_F(SettlingTimersPrimitiveTest, AWaitUsesItsTimeoutAndRestoresTheWriteTimeout) {
    ASSERT_NE(settling, nullptr);
    settling->waitForSettling(250);
    EXPECT_EQ(writes(), (Writes{{3, 1}}));
    EXPECT_EQ(model().waits(), 1u);
    EXPECT_EQ(settling->accessor().getWriteTimeout(), 5000);

    model().setNeverSettles(true);
    const int64_t waited = elapsedMs(
        [&] { EXPECT_EQ(raisedBy([&] { settling->waitForSettling(250); }).code, kBusTimeout); });
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 350);
    EXPECT_EQ(settling->accessor().getWriteTimeout(), 5000);
    // The model counts the wait that timed out as well, which shows that the request reached the
    // block.
    EXPECT_EQ(model().waits(), 2u);

    // A timer start afterwards waits 5000 ms again.
    engine().silenceAddress(1, baseOf(512, 0) + 6);
    // The raised error is ignored here, as only the duration matters: a leftover timeout of 250 ms
    // would end this start far too early.
    EXPECT_GE(elapsedMs([&] { raisedBy([&] { settling->startSettlingTimer(1); }); }), 5000);
}

// Guards against a wait that stays quiet when it runs in a destructor during unwinding. The error
// has to be thrown there too, and the write timeout has to be restored.
TEST_F(SettlingTimersPrimitiveTest, AWaitThatFailsThrowsEvenWhileAnotherErrorUnwinds) {
    ASSERT_NE(settling, nullptr);
    model().setNeverSettles(true);
    struct WaitOnExit {
        vuumbraconfig::SettlingTimersPrimitive& settling;
        int32_t code = 0;
        ~WaitOnExit() {
            // raisedBy catches the error inside the destructor. If it left the destructor during
            // unwinding, the program would terminate.
            code = raisedBy([&] { settling.waitForSettling(5); }).code;
            EXPECT_EQ(code, kBusTimeout);
        }
    };
    // The wait object is destroyed before the handler is entered, so the failed wait is over when
    // the timeout is checked below.
    try {
        WaitOnExit wait{*settling};
        throw std::runtime_error("commit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(settling->accessor().getWriteTimeout(), 5000);
}

// The register holds the range in its low bits, the coupling code from bit 4 and the impedance
// code from bit 7. Impedance 2, range 9 and coupling 2 give 0x100 + 0x20 + 9 = 0x129. The repeated
// settings of channel 1 write nothing, and channel 2, which has no register, is passed over
// without an error.
TEST_F(SettlingTimersPrimitiveTest, ChannelSettingsFillTheChannelRegisters) {
    ASSERT_NE(settling, nullptr);
    settling->applyChannelSettings(vutest::channelSettings(0, 2, 9, 2));
    settling->applyChannelSettings(vutest::channelSettings(1, 1, 1, 1));
    settling->applyChannelSettings(vutest::channelSettings(1, 1, 1, 1));
    settling->applyChannelSettings(vutest::channelSettings(2, 1, 3, 1));
    EXPECT_EQ(writes(), (Writes{{32, 0x129}, {33, 0x091}}));

    // Codes other than 1 and 2 keep what the register holds.
    settling->applyChannelSettings(vutest::channelSettings(0, 3, 4, 0));
    // Impedance 3 and coupling 0 are not taken over, so 0x120 stays from the first call and only
    // the range changes from 9 to 4.
    EXPECT_EQ(writes().back(), (std::pair<uint64_t, uint64_t>{32, 0x124}));
    EXPECT_EQ(model().registerValue(32), 0x124u);
}

TEST_F(SettlingTimersPrimitiveTest, ARangeOutsideOneToNineChangesNothing) {
    ASSERT_NE(settling, nullptr);
    for (int32_t range : {0, 10, -1}) {
        SCOPED_TRACE(range);
        EXPECT_EQ(raisedBy([&] { settling->applyChannelSettings(vutest::channelSettings(0, 1, range, 1)); })
                      .code,
                  kInvalidVerticalRange);
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(settling->map().get(Map::kChannel0), 0u);
    // Record 16 is a position in the map and belongs to channel 0's register 32, not to register
    // 16. It is still pending, so the rejected range did not make the shadow count as written.
    EXPECT_TRUE(settling->map().record(16).dirty);
}

// Bit 9 is 0x200, so 0x115 becomes 0x315. The flag makes otherwise equal settings of channel 0
// differ from the shadow and so forces a write, while channel 1 stays at 0x115 and is not written
// again.
TEST_F(SettlingTimersPrimitiveTest, BitNineRidesOnTheNextChannelZeroWrite) {
    ASSERT_NE(settling, nullptr);
    settling->applyChannelSettings(vutest::channelSettings(0, 2, 5, 1));
    settling->applyChannelSettings(vutest::channelSettings(1, 2, 5, 1));
    settling->setChannel0ConfigBit9(true);
    EXPECT_EQ(writes().size(), 2u);  // the bit alone writes nothing
    settling->applyChannelSettings(vutest::channelSettings(0, 2, 5, 1));
    settling->applyChannelSettings(vutest::channelSettings(1, 2, 5, 1));
    EXPECT_EQ(writes(), (Writes{{32, 0x115}, {33, 0x115}, {32, 0x315}}));
    settling->setChannel0ConfigBit9(false);
    settling->applyChannelSettings(vutest::channelSettings(0, 2, 5, 1));
    EXPECT_EQ(writes().back(), (std::pair<uint64_t, uint64_t>{32, 0x115}));
}

TEST_F(SettlingTimersPrimitiveTest, ReadBacksDecodeTheFpgaRegisters) {
    ASSERT_NE(settling, nullptr);
    // Both registers still hold 0. An impedance or coupling code other than 1 reads back as 2, but
    // a range of 0 has no such fallback and raises.
    EXPECT_EQ(settling->readChannelImpedances(), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(settling->readChannelCouplings(), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(raisedBy([&] { settling->readChannelVerticalRanges(); }).code,
              kInvalidVerticalRange);
    // Three reads for three calls: each call reads both registers afresh, and the range call reads
    // channel 1 too although channel 0's range is already invalid.
    EXPECT_EQ(readsOf(512, 0, 32), 3u);
    EXPECT_EQ(readsOf(512, 0, 33), 3u);

    model().setRegister(32, 0x099);  // 50 ohm, DC, range 9
    model().setRegister(33, 0x1A3);  // impedance code 3, AC, range 3
    EXPECT_EQ(settling->readChannelImpedances(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(settling->readChannelCouplings(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(settling->readChannelVerticalRanges(), (std::vector<int32_t>{9, 3}));
}

TEST_F(SettlingTimersPrimitiveTest, AReadBackReplacesAPendingShadow) {
    ASSERT_NE(settling, nullptr);
    // The failure applies to one access only, so the later read back of the same register
    // succeeds.
    failRegister(512, 0, 32, false);
    EXPECT_EQ(raisedBy([&] { settling->applyChannelSettings(vutest::channelSettings(0, 1, 2, 1)); }).code,
              kBusInstructionError);
    EXPECT_TRUE(settling->map().record(16).dirty);
    model().setRegister(32, 0x0A7);
    settling->readChannelImpedances();
    // The failed settings had left 0x092 pending. The read back discards that value, so it will
    // not be written later.
    EXPECT_FALSE(settling->map().record(16).dirty);
    EXPECT_EQ(settling->map().get(Map::kChannel0), 0x0A7u);
    // Settings equal to what the FPGA holds now write nothing.
    settling->applyChannelSettings(vutest::channelSettings(0, 1, 7, 2));
    // Impedance 1, range 7 and coupling 2 make 0x080 + 0x20 + 7 = 0x0A7, which the shadow now
    // holds.
    EXPECT_TRUE(writes().empty());
}

TEST_F(SettlingTimersPrimitiveTest, DefaultsGoToTheirRegistersOnceInOrder) {
    ASSERT_NE(settling, nullptr);
    const vuUmbraHLConfig::SettlingDefaults defaults{100000, 75000, 1, 100000, 50000};
    settling->writeSettlingDefaults(defaults);
    settling->writeSettlingDefaults(defaults);
    // The write order differs from the member order: the fourth member goes to register 16 and is
    // written last, after the fifth in register 20. The second call adds nothing because the
    // shadows already match.
    EXPECT_EQ(writes(),
              (Writes{{19, 100000}, {17, 75000}, {18, 1}, {20, 50000}, {16, 100000}}));
    EXPECT_EQ(model().registerValue(16), 100000u);
}

TEST_F(SettlingTimersPrimitiveTest, ADefaultsFailureStopsTheRest) {
    ASSERT_NE(settling, nullptr);
    failRegister(512, 0, 17, false);
    const vuUmbraHLConfig::SettlingDefaults defaults{1, 2, 3, 4, 5};
    EXPECT_EQ(raisedBy([&] { settling->writeSettlingDefaults(defaults); }).code,
              kBusInstructionError);
    EXPECT_EQ(writes(), (Writes{{19, 1}}));
    // The value for register 18 was not even stored in its shadow, so the values are set and
    // written one register at a time.
    EXPECT_EQ(settling->map().get(Map::kParameter18), 0u);
    // The retry writes the failed register and the rest.
    settling->writeSettlingDefaults(defaults);
    // Register 19 appears once, from the first attempt. It was written then, so the retry skips
    // it.
    EXPECT_EQ(writes(), (Writes{{19, 1}, {17, 2}, {18, 3}, {20, 5}, {16, 4}}));
}

TEST_F(SettlingTimersPrimitiveTest, TheHighHalfOfAShadowIsKeptAndWrittenWhole) {
    ASSERT_NE(settling, nullptr);
    settling->map().set(Map::kParameter16, 0x1234567800000000u, status);
    // The fourth member, 9, replaces only the low 32 bits of register 16's shadow. The write then
    // carries all 64 bits, including the high half set above.
    settling->writeSettlingDefaults({0, 0, 0, 9, 0});
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(settling->map().get(Map::kParameter16), 0x1234567800000009u);
    EXPECT_EQ(writes().back(), (std::pair<uint64_t, uint64_t>{16, 0x1234567800000009u}));
}

TEST_F(SettlingTimersPrimitiveTest, TheBlockMustBeThereInAnAcceptedVersion) {
    // The table has to change before discover(), since the group found by the fixture came from
    // the earlier table. The version is checked in the constructor, so no primitive exists after
    // the error.
    ASSERT_TRUE(table().setVersions(512, 0, 1, 1));
    Spaces tooNew = discover();
    ASSERT_NE(tooNew.boardFpga, nullptr);
    const auto raised = raisedBy(
        [&] { vuumbraconfig::SettlingTimersPrimitive primitive(bus, *tooNew.boardFpga); });
    EXPECT_EQ(raised.code, kTooNew);
    EXPECT_TRUE(raised.has("Target Version is too new"));
    EXPECT_TRUE(raised.has("vuumbraconfig/SettlingTimersPrimitive"));

    ASSERT_TRUE(table().drop(512, 0));
    Spaces missing = discover();
    ASSERT_NE(missing.boardFpga, nullptr);
    EXPECT_EQ(raisedBy([&] {
                  vuumbraconfig::SettlingTimersPrimitive primitive(bus, *missing.boardFpga);
              }).code,
              static_cast<int32_t>(0xBFFA8185u));
}

}  // namespace

}  // namespace settling_timers_primitive_test
