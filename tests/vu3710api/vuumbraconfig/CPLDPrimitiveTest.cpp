// The CPLD primitive driving the board model's CPLD: what each operation
// writes, when it writes, and how value and bus errors stop it.
#include "vuumbraconfig/CPLDPrimitive.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hsaiKestrel/ChannelSettings.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/CpldRig.h"

namespace cpld_primitive_test {

namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
using vumrecacq_test::raisedBy;

// The codes are signed 32-bit values with the top bit set, hence negative, and are compared with
// the code taken from the raised error.
constexpr int32_t kConfiguration = static_cast<int32_t>(0xBFFA8300u);
constexpr int32_t kConfigInvalidValue = static_cast<int32_t>(0xBFFA8306u);
constexpr int32_t kInvalidImpedance = static_cast<int32_t>(0xBFFA8321u);
constexpr int32_t kInvalidAnalogPath = static_cast<int32_t>(0xBFFA8326u);
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

class CPLDPrimitiveTest : public vutest::CpldTest {};

// Impedance 1 stands for 50 ohm and 2 for 1 Mohm; coupling 1 is DC and 2 is AC. The error cases
// pass values outside these on purpose.
hsaiKestrel::ChannelSettings settingsOf(uint32_t channel, uint32_t impedance, uint32_t coupling,
                                        int32_t range, uint32_t beyondRange) {
    hsaiKestrel::ChannelSettings settings;
    settings.channel = channel;
    settings.impedance = impedance;
    settings.coupling = coupling;
    settings.verticalRangeSetting = range;
    settings.offsetBeyondRange = beyondRange;
    return settings;
}

TEST_F(CPLDPrimitiveTest, SelectingADeviceWritesItsLowFourBitsEveryTime) {
    ASSERT_NE(cpld, nullptr);
    // 17 is 0x11, whose low four bits are 1. The repeated call must reach the CPLD again, since
    // selection is not skipped for an unchanged value.
    cpld->selectSpiDevice(17);
    cpld->selectSpiDevice(17);
    EXPECT_EQ(writes(), (Writes{{11, 1}, {11, 1}}));
    EXPECT_TRUE(model().selects(vuumbraconfig::kSpiClockChip));
    cpld->selectSpiDevice(vuumbraconfig::kSpiNone);
    EXPECT_EQ(model().selectedDevice(), 10u);
}

TEST_F(CPLDPrimitiveTest, ASelectFailureIsThrownUnlessAnotherErrorIsPropagating) {
    ASSERT_NE(cpld, nullptr);
    failRegister(11);
    EXPECT_EQ(raisedBy([&] { cpld->selectSpiDevice(3); }).code, kBusInstructionError);

    // A deselect from a destructor while the chip's own failure unwinds.
    struct Deselect {
        vuumbraconfig::CPLDPrimitive& cpld;
        // A destructor is noexcept by default, so an exception leaving this call would end the
        // process through std::terminate and the catch below would never run. The select error has
        // to be swallowed while another exception unwinds.
        ~Deselect() { cpld.selectSpiDevice(vuumbraconfig::kSpiNone); }
    };
    try {
        Deselect deselect{*cpld};
        throw std::runtime_error("chip write failed");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "chip write failed");
    }
}

// The fields before expected are the inputs of one call; expected is the whole byte sent to the
// channel's path register.
struct PathCase {
    const char* name;
    uint32_t impedance;
    uint32_t coupling;
    int32_t range;
    uint32_t beyondRange;
    bool alternate;
    uint64_t expected;
};

TEST_F(CPLDPrimitiveTest, ChannelSettingsGiveTheFrontEndPathByte) {
    ASSERT_NE(cpld, nullptr);
    const PathCase cases[] = {
        {"1 Mohm range 4 alternate", 2, 1, 4, 0, true, 0x04},
        {"1 Mohm range 9", 2, 1, 9, 0, false, 0x02},
        {"1 Mohm range 7 alternate", 2, 2, 7, 0, true, 0x05},
        {"50 ohm DC", 1, 1, 1, 0, false, 0x1E},
        {"50 ohm AC alternate", 1, 2, 5, 0, true, 0x17},
        {"1 Mohm range 2 beyond range", 2, 1, 2, 1, false, 0x60},
        {"1 Mohm range 5 beyond range", 2, 1, 5, 1, false, 0x21},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared for each case, so the comparison sees exactly one write.
        engine().clearRecords();
        cpld->applyChannelSettings(settingsOf(1, c.impedance, c.coupling, c.range, c.beyondRange),
                                   c.alternate);
        // The channel number is also the register number here: channel 1 writes register 1, and
        // the calls for channel 0 further down write register 0.
        EXPECT_EQ(writes(), (Writes{{1, c.expected}}));
        EXPECT_EQ(model().registerValue(1), c.expected);
    }
    // Unchanged settings are written again.
    engine().clearRecords();
    cpld->applyChannelSettings(settingsOf(0, 1, 1, 1, 0), false);
    cpld->applyChannelSettings(settingsOf(0, 1, 1, 1, 0), false);
    EXPECT_EQ(writes(), (Writes{{0, 0x1E}, {0, 0x1E}}));
}

// Settings are checked in full before the path register is touched, so a rejected setting leaves
// the front end on its old path.
TEST_F(CPLDPrimitiveTest, ValueErrorsComeBeforeAnyWrite) {
    ASSERT_NE(cpld, nullptr);
    struct ErrorCase {
        const char* name;
        hsaiKestrel::ChannelSettings settings;
        int32_t code;
        const char* text;
    };
    // The second case has both a bad range and a bad impedance and expects the range error, which
    // fixes the order of the two checks. Ranges 0 and 10 are the first values on either side of
    // the accepted 1 to 9.
    const ErrorCase cases[] = {
        {"range 0", settingsOf(0, 2, 1, 0, 0), kConfigInvalidValue,
         "Invalid Vertical Range Setting"},
        {"range 0, bad impedance", settingsOf(0, 3, 1, 0, 0), kConfigInvalidValue,
         "Invalid Vertical Range Setting"},
        {"range 10", settingsOf(0, 1, 1, 10, 0), kConfigInvalidValue,
         "Invalid Vertical Range Setting"},
        {"impedance 0", settingsOf(0, 0, 1, 3, 0), kInvalidImpedance,
         "hsaiDevCapsErrors::kErrorInvalidImpedance"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto raised = raisedBy([&] { cpld->applyChannelSettings(c.settings, false); });
        EXPECT_EQ(raised.code, c.code);
        EXPECT_TRUE(raised.has(c.text)) << raised.json;
    }
    // Checked once after the loop, this covers all the cases together, as the records are not
    // cleared between them.
    EXPECT_TRUE(writes().empty());
}

// The path code is a static calculation, so this test needs neither the bus nor a constructed
// primitive.
TEST_F(CPLDPrimitiveTest, AStageOutsideTheFrontEndIsAnInvalidAnalogPath) {
    const auto raised = raisedBy([] { vuumbraconfig::CPLDPrimitive::pathCode(2, 3, false); });
    EXPECT_EQ(raised.code, kInvalidAnalogPath);
    EXPECT_TRUE(raised.has("Invalid Analog Path")) << raised.json;
    EXPECT_EQ(vuumbraconfig::CPLDPrimitive::pathCode(1, 7, false), 6u);
}

// Other channel numbers are ignored without an error, both in the settings call and in the direct
// path call, where the channel may even be negative.
TEST_F(CPLDPrimitiveTest, OnlyChannelsZeroAndOneHaveAPath) {
    ASSERT_NE(cpld, nullptr);
    cpld->applyChannelSettings(settingsOf(2, 1, 1, 1, 0), false);
    cpld->writeFrontEndPath(-1, true, 5, true, false, false);
    EXPECT_TRUE(writes().empty());
}

// Channel 0 is reset through register 2, and channel 1 through register 3 in the next test. The
// pulse is a 1, a wait and a 0.
TEST_F(CPLDPrimitiveTest, AnOverloadResetIsA150MsPulseThatClearsTheLatchedOverload) {
    ASSERT_NE(cpld, nullptr);
    model().latchOverload(0);
    model().latchOverload(1);
    cpld->resetChannelOverload(0);
    EXPECT_EQ(writes(), (Writes{{2, 1}, {2, 0}}));
    // The rig's clock adds up the requested sleep time; 150 ms is 150000000 ns.
    EXPECT_GE(clock.sleptNanoseconds.load(), 150000000);
    EXPECT_FALSE(model().overloadLatched(0));
    EXPECT_TRUE(model().overloadLatched(1));

    engine().clearRecords();
    const int64_t slept = clock.sleptNanoseconds.load();
    cpld->resetChannelOverload(2);
    EXPECT_TRUE(writes().empty());
    // A channel without an overload register must not cost the caller the wait either.
    EXPECT_EQ(clock.sleptNanoseconds.load(), slept);
}

TEST_F(CPLDPrimitiveTest, AFailedOverloadPulseStillWaitsThenThrows) {
    ASSERT_NE(cpld, nullptr);
    model().latchOverload(1);
    failRegister(3);
    EXPECT_EQ(raisedBy([&] { cpld->resetChannelOverload(1); }).code, kBusInstructionError);
    EXPECT_GE(clock.sleptNanoseconds.load(), 150000000);
    EXPECT_TRUE(model().overloadLatched(1));
    // The single access is the failed write of the 1. The closing 0 is not sent once the first
    // write has failed, though the wait still takes place.
    EXPECT_EQ(engine().accesses().size(), 1u);
}

// Three calls give two writes: the second asks for the byte 0x04 that the register already holds.
// This differs from the device select and the path registers, which are sent each time.
TEST_F(CPLDPrimitiveTest, ClockSelectIsWrittenWhenItChanges) {
    ASSERT_NE(cpld, nullptr);
    cpld->writeClockSelect(4, 0);
    cpld->writeClockSelect(4, 0);
    cpld->writeClockSelect(0x12, 7);
    EXPECT_EQ(writes(), (Writes{{6, 0x04}, {6, 0x32}}));
}

TEST_F(CPLDPrimitiveTest, ClockOutputFollowsTheSelectReadBack) {
    ASSERT_NE(cpld, nullptr);
    cpld->writeClockSelect(4, 0);
    engine().clearRecords();
    // Exporting the clock is refused while the select is 4, and the refusal comes before the
    // output register is written.
    EXPECT_EQ(raisedBy([&] { cpld->configureClockOutput(true); }).code, kConfiguration);
    EXPECT_TRUE(writes().empty());

    struct OutputCase {
        uint8_t select;
        bool exportClock;
        uint64_t output;
    };
    // The selects run 2, 1, 4, so register 7 has to change from 2 to 1 to 0 and no case can pass
    // on the value left by the one before.
    for (const OutputCase& c : {OutputCase{2, true, 2}, OutputCase{1, false, 1},
                                OutputCase{4, false, 0}}) {
        SCOPED_TRACE(int{c.select});
        cpld->writeClockSelect(c.select, 0);
        cpld->configureClockOutput(c.exportClock);
        EXPECT_EQ(model().registerValue(7), c.output);
    }
}

TEST_F(CPLDPrimitiveTest, AFailedClockReadBackIsThrownWithoutAWrite) {
    ASSERT_NE(cpld, nullptr);
    cpld->writeClockSelect(4, 0);
    engine().clearRecords();
    failRegister(6);
    // The output value depends on the select register, so when register 6 cannot be read there is
    // nothing valid to write and register 7 is left alone.
    EXPECT_EQ(raisedBy([&] { cpld->configureClockOutput(false); }).code, kBusInstructionError);
    // The shadow still decides the export check, before the read's failure.
    EXPECT_EQ(raisedBy([&] { cpld->configureClockOutput(true); }).code, kConfiguration);
    EXPECT_TRUE(writes().empty());
}

TEST_F(CPLDPrimitiveTest, AFailedClockOutputWriteIsThrown) {
    ASSERT_NE(cpld, nullptr);
    // Register 7 is the clock output, so here the select read back succeeds and the failure comes
    // from the final write.
    failRegister(7);
    EXPECT_EQ(raisedBy([&] { cpld->configureClockOutput(false); }).code, kBusInstructionError);
}

TEST_F(CPLDPrimitiveTest, DefaultPathsAreWrittenToChannelZeroThenOne) {
    ASSERT_NE(cpld, nullptr);
    cpld->writeDefaultAnalogPaths();
    cpld->writeDefaultAnalogPaths();
    EXPECT_EQ(writes(), (Writes{{0, 0x1D}, {1, 0x1D}, {0, 0x1D}, {1, 0x1D}}));

    engine().clearRecords();
    failRegister(0);
    EXPECT_EQ(raisedBy([&] { cpld->writeDefaultAnalogPaths(); }).code, kBusInstructionError);
    EXPECT_TRUE(writes().empty());
    // One access means that channel 1 is not tried after channel 0 fails. Failed accesses are
    // counted here but do not appear among the writes.
    EXPECT_EQ(engine().accesses().size(), 1u);
}

TEST_F(CPLDPrimitiveTest, AdcControlIsAlwaysWritten) {
    ASSERT_NE(cpld, nullptr);
    cpld->writeAdcControl(true, false, false);
    cpld->writeAdcControl(false, false, false);
    cpld->writeAdcControl(false, false, false);
    // The first flag alone gives 1, so the other two add 0x30 between them.
    cpld->writeAdcControl(true, true, true);
    EXPECT_EQ(writes(), (Writes{{8, 1}, {8, 0}, {8, 0}, {8, 0x31}}));
}

TEST_F(CPLDPrimitiveTest, TheRevisionDateIsReadAfreshAndFailsToTheShadows) {
    ASSERT_NE(cpld, nullptr);
    model().setRevisionDate(0x21, 0x06, 0x30, 0x14);
    // The outputs are set in both calls below, even in the one that throws, so a caller that
    // catches the error still holds usable numbers.
    uint8_t year = 0, month = 0, day = 0, hour = 0;
    cpld->readRevisionDate(year, month, day, hour);
    EXPECT_EQ(accesses(false), (Writes{{12, 0x21}, {13, 0x06}, {14, 0x30}, {15, 0x14}}));
    EXPECT_EQ((std::vector<int>{year, month, day, hour}), (std::vector<int>{0x21, 6, 0x30, 0x14}));

    model().setRevisionDate(0x22, 0x07, 0x01, 0x09);
    failRegister(14);
    EXPECT_EQ(raisedBy([&] { cpld->readRevisionDate(year, month, day, hour); }).code,
              kBusInstructionError);
    // Year and month are fresh. Day fails and falls back to the 0x30 of the first read, and hour
    // stays 0x14 instead of 0x09 because reading stops at the failure.
    EXPECT_EQ((std::vector<int>{year, month, day, hour}), (std::vector<int>{0x22, 7, 0x30, 0x14}));
}

TEST_F(CPLDPrimitiveTest, ConstructionNeitherReadsNorWrites) {
    ASSERT_NE(group, nullptr);
    vuumbraconfig::CPLDPrimitive another(bus, *group);
    EXPECT_TRUE(engine().accesses().empty());
    // Each shadow starts at 0 and is marked dirty, meaning that its value is not known to match
    // the hardware.
    for (size_t i = 0; i < another.map().registerCount(); ++i) {
        EXPECT_TRUE(another.map().record(i).dirty);
        EXPECT_EQ(another.map().record(i).value, 0u);
    }
}

}  // namespace

}  // namespace cpld_primitive_test
