// The high-level commit on the board model: power-up at construction, the
// fixed-point conversions, the channel path, the clock commit with its
// fallback, status and sensors through the device utility stand-in.
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vuUmbraHLConfig/CommitRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"

namespace umbra_hl_commit_hardware_test {

namespace {

using vumrecacq_test::raisedBy;
using Lines = std::vector<std::string>;
using Source = vufpgamodel::PublicStatusModel::ClockSource;
using vuUmbraHLConfig::UmbraHLCommitHardware;

constexpr int64_t kMs = 1000000;
// Settling time that marks a full power-up. Counting its starts tells a first construction from
// one that finds the board already powered.
constexpr uint32_t kPowerOnTicks = 1250000;

class UmbraHLCommitHardwareTest : public vutest::CommitTest {
  protected:
    // limitMs bounds the constructor's wait for power good, in milliseconds of the model clock.
    std::unique_ptr<UmbraHLCommitHardware> build(int32_t limitMs = 100) {
        return std::make_unique<UmbraHLCommitHardware>(bus, *boardContext, devicePath, limitMs);
    }
    // A commit built on the board, the records cleared.
    UmbraHLCommitHardware& commit() {
        // Built once and then reused, so a test that calls this in a loop keeps the same object,
        // while the records are cleared on every call. Traces therefore never hold the
        // constructor's writes.
        if (!built) built = build();
        engine().clearRecords();
        return *built;
    }
    size_t timerStarts(uint32_t ticks) {
        const auto& starts = board->settling().timerStarts();
        return static_cast<size_t>(std::count(starts.begin(), starts.end(), ticks));
    }
    // Looks only at writes since the last clearRecords, so the answer depends on where the test
    // cleared them.
    bool touched(const std::string& space) {
        const Lines trace = spaceTrace();
        return std::find(trace.begin(), trace.end(), space) != trace.end();
    }
    void expectMirror(int32_t source, int32_t type, bool committed) {
        int32_t s = -1, t = -1;
        // Starts as the opposite of the expected value, and the two codes at -1, so an output the
        // call leaves unwritten fails the check. The return value and the output flag must also
        // agree with each other.
        bool c = !committed;
        EXPECT_EQ(built->readClockCommitState(s, t, c), committed);
        EXPECT_EQ(s, source);
        EXPECT_EQ(t, type);
        EXPECT_EQ(c, committed);
    }

    std::unique_ptr<UmbraHLCommitHardware> built;
};

TEST_F(UmbraHLCommitHardwareTest, AnUnpoweredBoardIsPoweredUpAndAPoweredOneOnlyResetsItsFrontEnd) {
    ASSERT_NE(boardContext, nullptr);
    auto first = build();
    EXPECT_TRUE(touched("508"));  // phase DAC initialisation
    EXPECT_EQ(boardRegister(6), 1u);
    EXPECT_EQ(powerControl() & 1, 1u);
    EXPECT_EQ(status().strobes(0), 1u);
    EXPECT_EQ(status().strobes(1), 1u);
    EXPECT_EQ(timerStarts(kPowerOnTicks), 1u);
    // Kept as a baseline because the model goes on counting across commit objects; the second
    // construction must raise it.
    const uint64_t frontEndResets = board->frontEndChips().frontEnd(0).overloadResets();
    // A new commit on the still-configured FPGA.
    first.reset();
    engine().clearRecords();
    auto second = build();
    // The power flag is still set in the FPGA, so the second construction writes neither the phase
    // DAC (508) nor the board registers (511) and starts no further power-on settling. The strobe
    // counts rise from 1 to 2, as the front end is still reset and powered up.
    EXPECT_FALSE(touched("508"));
    EXPECT_FALSE(touched("511"));
    EXPECT_EQ(timerStarts(kPowerOnTicks), 1u);
    EXPECT_EQ(status().strobes(0), 2u);
    EXPECT_EQ(status().strobes(1), 2u);
    EXPECT_GT(board->frontEndChips().frontEnd(0).overloadResets(), frontEndResets);
}

TEST_F(UmbraHLCommitHardwareTest, NoPowerGoodWithinTheLimitFailsTheConstruction) {
    ASSERT_NE(boardContext, nullptr);
    // Pins bit 9 of 0x8404 to 0, so power good never appears and the constructor has to give up at
    // its limit.
    status().hold(0x8404, 1u << 9, 0);
    const auto error = raisedBy([&] { build(100); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA830Cu));
    EXPECT_GE(clock.now.load(), 100 * kMs);
    EXPECT_EQ(boardRegister(6), 1u);  // left set in the FPGA
    EXPECT_EQ(powerControl() & 1, 1u);
    // The failure comes before the front-end strobe and before the power-on settling, so neither
    // may have started.
    EXPECT_EQ(status().strobes(1), 0u);
    EXPECT_EQ(timerStarts(kPowerOnTicks), 0u);
}

TEST(ToFixedPoint, QuantizesToTheNearestStepAndSaturates) {
    using namespace vuUmbraHLConfig;
    struct Case {
        FixedPoint::Format format;
        double value;
        uint32_t bits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The equalization format has 18 bits, 17 of them fraction: 0.5 * 2^17 = 0x10000, and -0.5 is
    // 2^18 - 0x10000 = 0x30000. 1.0 would need 0x20000, which is the sign bit, so it saturates at
    // 0x1FFFF. 2^-18 is half a step and rounds up to 1. The gain has 14 fraction bits in 16: 2.5
    // gives 40960, above 32767, hence 0x7FFF. Fine coefficients have 28 fraction bits, so 2^-20
    // gives 2^8 = 0x100. NaN becomes 0 and infinities take the limits.
    const Case cases[] = {
        {kEqualizationFormat, 0.5, 0x10000},   {kEqualizationFormat, -0.5, 0x30000},
        {kEqualizationFormat, 1.0, 0x1FFFF},   {kEqualizationFormat, -1.0, 0x20000},
        {kEqualizationFormat, std::ldexp(1.0, -18), 1},
        {kEqualizationFormat, nan, 0},         {kEqualizationFormat, inf, 0x1FFFF},
        {kEqualizationFormat, -inf, 0x20000},  {kCorrectionGainFormat, 1.0, 0x4000},
        {kCorrectionGainFormat, 2.5, 0x7FFF},  {kCorrectionGainFormat, -1.0, 0xC000},
        {kCorrectionOffsetFormat, 0.0, 0},     {kIocFineFormat, std::ldexp(1.0, -20), 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toFixedPoint(c.format, c.value), c.bits);
    }
}

TEST_F(UmbraHLCommitHardwareTest, AParkedChannelTakesTheParkedStateWithItsOwnCorrections) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    hl.applyChannelSettings(true, vutest::channelSettings(0, 2, 5));
    // Channel 0 was configured only as background; from here the trace holds channel 1 alone.
    engine().clearRecords();
    hsaiKestrel::ChannelSettings s = vutest::channelSettings(1, 1, 7, 2);
    // A code unlike the parked one, so that the 0x8000 read back below can only come from the
    // parked state.
    s.offsetDacCode = 0x1111;
    s.equalizationFilter.coefficients.assign(16, 0.25);
    s.interleavingOffsetCorrection.coefficient0 = 0.5;
    s.adcCoreOffsets.coreOffset0 = 12;
    hl.applyChannelSettings(false, s);
    Lines chips;
    // Taken by value because the entry is renamed. Dropping the selects can leave equal
    // neighbours, and renaming 510 puts the ADC's two spaces side by side, so runs are merged
    // again here.
    for (std::string space : spaceTrace()) {
        if (space == "510") space = "504";  // the ADC's select and window
        if (space != "select" && (chips.empty() || chips.back() != space)) chips.push_back(space);
    }
    // CPLD and settling, front-end chip 1 and DAC 1 (each starting a settling
    // timer), translator, digital-correction control, settling, ADC,
    // equalization, interleaving.
    EXPECT_EQ(chips, (Lines{"502", "512", "507/1", "512", "505/1", "512", "509", "550", "504",
                            "513", "514"}));
    EXPECT_EQ(hl.readCommittedImpedances()[1], 2);
    EXPECT_EQ(hl.readCommittedCouplings()[1], 1);
    EXPECT_EQ(hl.readCommittedVerticalRanges()[1], 3);
    // The middle of the 16-bit range, not the requested 0x1111. The corrections set above do reach
    // the hardware: core offset 12, and taps of 0.25 * 2^17 = 0x8000.
    EXPECT_EQ(board->frontEndChips().offsetDac(1).code(), 0x8000);
    EXPECT_EQ(board->samplePath().digitalCorrection->channel(1).control, 0u);
    EXPECT_EQ(board->samplePath().adc->coreOffset(1, 0), 12);
    ASSERT_EQ(board->samplePath().equalization->coefficients(1).size(), 16u);
    EXPECT_EQ(board->samplePath().equalization->coefficients(1)[0], 0x8000u);
    // Another channel fails in the channel step.
    engine().clearRecords();
    // Only the channel changes. The error must arrive before front-end chip 1 or the equalization
    // filter is written.
    s.channel = 2;
    EXPECT_EQ(raisedBy([&] { hl.applyChannelSettings(true, s); }).code,
              static_cast<int32_t>(0xBFFA8322u));
    EXPECT_FALSE(touched("507/1"));
    EXPECT_FALSE(touched("513"));
}

TEST_F(UmbraHLCommitHardwareTest, EqualizationLoadsSixteenWordsUnderTheChannelMask) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    struct Case {
        int32_t channel;
        size_t count;
        uint8_t mask;
    };
    // Short vectors load zero words after their coefficients; channels outside
    // 0 to 7 only clear the mask.
    const Case cases[] = {{1, 16, 2}, {0, 3, 1}, {7, 300, 0x80}, {8, 16, 0},
                          {-1, 16, 0}, {32, 257, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        engine().clearRecords();
        hl.writeEqualizationFilter(c.channel, std::vector<double>(c.count, 0.5));
        std::vector<uint64_t> words, masks;
        // In the filter's space, register 2 takes the coefficient words and register 3 the channel
        // mask.
        for (const auto& [reg, value] : writesTo(513)) {
            if (reg == 2) words.push_back(value);
            if (reg == 3) masks.push_back(value);
        }
        // An unchanged mask is not written again.
        const uint64_t mask =
            masks.empty() ? board->samplePath().equalization->channelMask() : masks.front();
        EXPECT_EQ(mask, c.mask);
        if (c.mask == 0) {
            EXPECT_TRUE(words.empty());
            continue;
        }
        // The filter takes the taps in its own order: count the converted ones.
        ASSERT_EQ(words.size(), 16u);
        // Every tap is 0.5, which converts to 0x10000, so converted taps and padding can be told
        // apart. Three taps give 3 such words and 13 zeros; 300 taps give 16 and none.
        const auto converted = std::count(words.begin(), words.end(), uint64_t{0x10000});
        EXPECT_EQ(static_cast<size_t>(converted), std::min<size_t>(c.count, 16));
        EXPECT_EQ(std::count(words.begin(), words.end(), uint64_t{0}), 16 - converted);
    }
}

TEST_F(UmbraHLCommitHardwareTest, CorrectionCoefficientsAreConvertedToTheirFormats) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    // Gain and offset use different formats: 2.5 saturates the 16-bit gain at 0x7FFF, while -0.5
    // fits the 18-bit offset as 0x30000.
    hl.setDigitalCorrectionCoefficients(1, 2.5, -0.5);
    EXPECT_EQ(board->samplePath().digitalCorrection->channel(1).gain, 0x7FFF);
    EXPECT_EQ(board->samplePath().digitalCorrection->channel(1).offset, 0x30000u);
    hsaiKestrel::InterleavingOffsetCorrectionConfiguration ioc;
    ioc.fineCoefficient0 = std::ldexp(1.0, -20);
    ioc.coefficient2 = -1.0;
    ioc.controlWord = 5;
    hl.setInterleavingOffsetCorrection(0, ioc);
    const auto& model = *board->samplePath().interleavingCorrection;
    EXPECT_EQ(model.channel(0).applied.fineCoefficients, 0x100u);
    // The coefficients are packed 18 bits apart, so coefficient 2 starts at bit 36, and -1.0 is
    // the most negative 18-bit value, 0x20000. The bits below stay zero because the other two were
    // left at their defaults.
    EXPECT_EQ(model.channel(0).applied.coefficients, uint64_t{0x20000} << 36);
    EXPECT_EQ(model.channel(0).applied.controlWord, 5u);
}

TEST_F(UmbraHLCommitHardwareTest, ClockCommitsWriteThePhaseDacTheirConfigurationNames) {
    ASSERT_NE(boardContext, nullptr);
    struct Case {
        const char* name;
        uint32_t clockType, reference;
        uint64_t fpgaPhaseDac;  // board register 3
        bool writesA, writesB;
        uint16_t code;
    };
    // Bit 16 of board register 3 enables the code in its low bits. With (1 << 16) | 1234 the DAC
    // takes 1234; with 1234 alone the bit is clear and the code of the clock settings, 0x0ABC, is
    // used. The onboard clock writes output 1, the PXI clock output 0, and an external clock
    // writes neither.
    const Case cases[] = {
        {"onboard", 0, 0, 0, false, true, 0x0ABC},
        {"PXI Clock, FPGA phase enabled", 0, 2, (1u << 16) | 1234, true, false, 1234},
        {"PXI Clock, FPGA phase disabled", 0, 2, 1234, true, false, 0x0ABC},
        {"external", 1, 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UmbraHLCommitHardware& hl = commit();
        setBoardRegister(3, c.fpgaPhaseDac);
        const auto& dac = board->frontEndChips().phaseDac();
        // The model keeps every word since the board was made, and the loop reuses one commit
        // object, so only growth from this count shows a write by this commit.
        const size_t words = dac.words().size();
        hl.commitClockSettings(clockSettings(c.clockType, c.reference));
        EXPECT_EQ(dac.words().size() > words, c.writesA || c.writesB);
        if (c.writesA) {
            EXPECT_EQ(dac.code(0), c.code);
        }
        if (c.writesB) {
            EXPECT_EQ(dac.code(1), c.code);
        }
        // The mirror has to name the committed source and type in each case, including the
        // external clock, which leaves the DAC alone.
        expectMirror(static_cast<int32_t>(c.reference), static_cast<int32_t>(c.clockType), true);
    }
}

TEST_F(UmbraHLCommitHardwareTest, AnAbsentReferenceFallsBackToTheOnboardTimebase) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    status().setSourcePresent(Source::kClockIn, false);
    // Taken after construction, so the single further strobe expected below belongs to the
    // fallback; the attempt that never locked adds none.
    const uint64_t strobes = status().strobes(2);
    // The caller still gets the PLL error although the fallback succeeds, so an exception here
    // does not mean that the board has no committed clock.
    const auto error = raisedBy([&] { hl.commitClockSettings(clockSettings(0, 1)); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8302u));
    // The chip runs the onboard program, locked, committed with no reference.
    EXPECT_EQ(board->cpld().registerValue(6) & 0x0F, 1u);
    EXPECT_EQ(status().strobes(2), strobes + 1);
    expectMirror(0, 0, true);
    EXPECT_TRUE(board->samplePath().adc->startUpComplete());
}

TEST_F(UmbraHLCommitHardwareTest, TheCommittedStateOutlivesTheCommitObject) {
    ASSERT_NE(boardContext, nullptr);
    commit().commitClockSettings(clockSettings(1, 3));
    built->writeFpgaPhaseValue(0.5);
    // Nothing in the old object may be needed: the new one must find the clock state, the phase
    // value and the power flag in the FPGA.
    built.reset();
    engine().clearRecords();
    built = build();
    expectMirror(3, 1, true);
    EXPECT_EQ(powerControl() & 0x111, 0x111u);  // power, committed, external clock
    EXPECT_EQ(built->readFpgaPhaseValue(), 0.5);
    EXPECT_FALSE(touched("508"));  // no second phase-DAC initialisation
}

TEST_F(UmbraHLCommitHardwareTest, AFailingExternalClockCommitMakesNoFallback) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    // A good commit comes first, so the committed flag is already set and the failing one must be
    // seen to take it back.
    hl.commitClockSettings(clockSettings(0, 0));
    const auto error = raisedBy([&] { hl.commitClockSettings(clockSettings(1, 0, 2)); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA831Eu));
    int32_t s = -1, t = -1;
    // Starts true so that the check below shows the call really wrote false.
    bool committed = true;
    EXPECT_FALSE(hl.readClockCommitState(s, t, committed));
    EXPECT_FALSE(committed);
}

TEST_F(UmbraHLCommitHardwareTest, TheDeviceStatusHidesTheClockBitOfAnExternalClock) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    // The flag stays raised through both commits, so the change of bit 0x8 can only come from the
    // committed clock type.
    status().setFlag(vufpgamodel::PublicStatusModel::Flag::kStatusBit12, true);
    hl.commitClockSettings(clockSettings(0, 0));
    EXPECT_EQ(hl.readDeviceStatus() & 0x8, 0x8);
    hl.commitClockSettings(clockSettings(1, 0));
    EXPECT_EQ(hl.readDeviceStatus() & 0x8, 0);
}

TEST_F(UmbraHLCommitHardwareTest, TheExportClockTakesItsTwoCombinations) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    hl.commitClockSettings(clockSettings(0, 2));
    hl.configureExportClock(2, 2);
    EXPECT_EQ(board->cpld().registerValue(7), 2u);
    engine().clearRecords();
    // The pair is refused before any write, so the export clock setting already in the CPLD is
    // left as it was.
    const auto error = raisedBy([&] { hl.configureExportClock(1, 1); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA831Au));
    EXPECT_TRUE(error.has("Invalid Export Clock configuration")) << error.json;
    EXPECT_TRUE(spaceTrace().empty());
    hl.configureExportClock(3, 0);
    EXPECT_EQ(board->cpld().registerValue(7), 0u);
}

TEST_F(UmbraHLCommitHardwareTest, SensorsAreReadThroughTheDeviceUtility) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    for (int32_t n = 0; n < 5; ++n) {
        // Each sensor gets its own value: powers 10, 20, 30, 40, 50 and temperatures 30 to 34.
        vu3710utest_setPower(n, 10.0 * (n + 1), 0);
        vu3710utest_setTemperature(n, 30.0 + n, 0);
    }
    struct Case {
        bool power;
        uint32_t kind;
        double value;
        const char* log;  // the numbers read, in order
    };
    // Power kind 1 is sensor 2 less sensors 0 and 1, 30 - (10 + 20) = 0; kind 7 is the sum of 0
    // and 1; kind 3 is a constant that reads nothing. Temperature kind 1 is the difference between
    // sensors 4 and 1, 34 - 31 = 3. Several power kinds yield 30.0, so the value alone cannot tell
    // them apart and the log of sensors read decides. Their order is checked too.
    const Case cases[] = {
        {true, 1, 30.0 - (10.0 + 20.0), "2,0,1"}, {true, 2, 30.0, "2"}, {true, 3, 38.25, ""},
        {true, 4, 30.0, "2"},  {true, 7, 30.0, "0,1"},  {false, 1, 34.0 - 31.0, "1,4"},
        {false, 2, 31.0, "1"}, {false, 3, 34.0, "4"},  {false, 9, 30.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Reset gives each case an empty log but also drops recording, the device path and the
        // sensor values, so all of them are set up again.
        vu3710utest_reset();
        vu3710utest_setRecording(true);
        char path[64] = {};
        vu3710u_getDevicePath(1, 17, 0, 0, path, sizeof path);
        for (int32_t n = 0; n < 5; ++n) {
            vu3710utest_setPower(n, 10.0 * (n + 1), 0);
            vu3710utest_setTemperature(n, 30.0 + n, 0);
        }
        EXPECT_EQ(c.power ? hl.readPower(c.kind) : hl.readTemperature(c.kind), c.value);
        std::string numbers;
        std::string log = vu3710utest_log();
        // Each reading is logged as the device path, a comma and the sensor number. Taking one
        // character after the comma is enough because the numbers stop at 4.
        for (size_t at = log.find(devicePath + ","); at != std::string::npos;
             at = log.find(devicePath + ",", at + 1)) {
            if (!numbers.empty()) numbers += ",";
            numbers += log.substr(at + devicePath.size() + 1, 1);
        }
        EXPECT_EQ(numbers, c.log);
    }
}

TEST_F(UmbraHLCommitHardwareTest, SensorAndClockingFailuresAreThrown) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    // Sensor 4 is one of the two behind temperature kind 1. Its failure code must come out
    // unchanged instead of a difference worked out from a failed reading.
    vu3710utest_setTemperature(4, 0.0, -12345);
    auto error = raisedBy([&] { hl.readTemperature(1); });
    EXPECT_EQ(error.code, -12345);
    EXPECT_TRUE(error.has("error____code_____")) << error.json;
    EXPECT_TRUE(error.has("UmbraHLCommitHardware")) << error.json;
    EXPECT_NO_THROW(hl.readClockingStatus());
    // The call itself succeeds here and the status it reports is what raises the clock fault. In
    // the last check the call fails, and its own code, -77, is passed on.
    vu3710utest_setClockingStatus(3);
    error = raisedBy([&] { hl.readClockingStatus(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA830Bu));
    EXPECT_TRUE(error.has("hsaiConfigErrors::kErrorClockFault")) << error.json;
    vu3710utest_failCall("vu3710u_readClockingStatus", -77);
    EXPECT_EQ(raisedBy([&] { hl.readClockingStatus(); }).code, -77);
}

TEST_F(UmbraHLCommitHardwareTest, DramReadinessIsPolledUntilTheLimit) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    EXPECT_TRUE(hl.waitForDramReady(0));
    // Holds bit 0 set and bit 1 clear, so one of the two bits alone must not count as ready.
    status().hold(0xA000, 0x3, 0x1);
    const int64_t start = clock.now.load();
    EXPECT_FALSE(hl.waitForDramReady(20));
    EXPECT_GE(clock.now.load() - start, 20 * kMs);
    EXPECT_FALSE(hl.waitForDramReady(0));  // one read at least
}

TEST_F(UmbraHLCommitHardwareTest, SettlingReArmsTheInterleavingCorrection) {
    ASSERT_NE(boardContext, nullptr);
    UmbraHLCommitHardware& hl = commit();
    hl.writeInterleavingOffsetCorrection(0, 0, true);  // channel 0 remembered off
    // Settling switches each channel's correction back to its remembered state, so channel 0 stays
    // off, while channel 1, never set in this test, comes on.
    hl.settleThenReadIoc(1000);
    const auto& model = *board->samplePath().interleavingCorrection;
    EXPECT_EQ(model.channel(0).control & 1, 0u);
    EXPECT_EQ(model.channel(1).control & 1, 1u);  // none remembered: on
}

}  // namespace

}  // namespace umbra_hl_commit_hardware_test
