// The front-end chips on the board model behind the CPLD: the control word
// packed from a channel's settings, the AC DAC settling, the overload-reset
// pulse and the chip's map.
#include "vuumbraconfig/VarnPrimitive.h"

#include <gtest/gtest.h>

#include <memory>

#include "hsaiKestrel/ChannelSettings.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ChipRig.h"
#include "vuumbraconfig/Utilities.h"

namespace varn_primitive_test {

namespace {

using Trace = std::vector<std::string>;
using Map = umbraRegMaps::tVarnb071212RegMap;
using vumrecacq_test::raisedBy;

// The codes have their top bit set, so each is written unsigned and cast to the negative int32_t
// that a raised error carries.
constexpr int32_t kConfigInvalidValue = static_cast<int32_t>(0xBFFA8306u);
constexpr int32_t kInvalidImpedance = static_cast<int32_t>(0xBFFA8321u);
constexpr int32_t kTooNew = static_cast<int32_t>(0xBFFA8187u);

// Shifts the field down to bit 0 and masks it; width must stay below 32 for the shift to be
// defined. field(word, 22, 2) gives bits 22 and 23 as a number from 0 to 3.
uint32_t field(uint32_t word, unsigned position, unsigned width) {
    return (word >> position) & ((1u << width) - 1);
}

class VarnPrimitiveTest : public vutest::ChipTest {
  protected:
    // The primitive borrows the CPLD and the settling object as raw pointers that the fixture goes
    // on owning, so it must not be used once they are gone. Tests check ready() first, since
    // spaces.configuration is dereferenced here.
    std::unique_ptr<vuumbraconfig::VarnPrimitive> chip(uint8_t channel) {
        return std::make_unique<vuumbraconfig::VarnPrimitive>(bus, *spaces.configuration,
                                                              channel, cpld.get(),
                                                              settling.get());
    }
    // The word the model's chip of channel 0 holds after applying settings.
    uint32_t wordOf(const hsaiKestrel::ChannelSettings& settings, uint8_t forced = 0) {
        auto c = chip(0);
        c->applyChannelSettings(settings, forced);
        return chips().frontEnd(0).controlWord();
    }
};

TEST_F(VarnPrimitiveTest, SettingsPackIntoTheControlWord) {
    ASSERT_TRUE(ready());
    struct Case {
        const char* name;
        uint32_t impedance;
        int32_t range;
        uint8_t control, bandwidth, forced;
        uint32_t coupling;
        uint32_t controlBits, oneMegOhm, dc, bandwidthBits, group;
    };
    // Control and bandwidth go in inverted and cut to their width: control 1 gives 6 (~1 & 7), and
    // so does 9, as only its low three bits count; bandwidth 3 gives 12 and 16 gives 15. Coupling
    // 1 sets the dc bit, 2 clears it. Forcing gives a 1 Mohm channel in range 1 the path bit and
    // group of a 50 ohm one, 0 and 2.
    const Case cases[] = {
        {"50 ohm any range", 1, 0, 0, 0, 0, 1, 7, 0, 1, 15, 2},
        {"50 ohm control 1", 1, 9, 1, 3, 0, 2, 6, 0, 0, 12, 2},
        {"1 Mohm ranges 1-3", 2, 3, 0, 0, 0, 1, 7, 1, 1, 15, 0},
        {"1 Mohm ranges 4-6", 2, 4, 7, 15, 0, 1, 0, 1, 1, 0, 1},
        {"1 Mohm ranges 7-9", 2, 9, 9, 16, 0, 1, 6, 1, 1, 15, 2},
        {"forced", 2, 1, 0, 0, 1, 1, 7, 0, 1, 15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = vutest::channelSettings(0, c.impedance, c.range);
        settings.varnControlSetting = c.control;
        settings.varnBandwidthCode = c.bandwidth;
        settings.coupling = c.coupling;
        const uint32_t word = wordOf(settings, c.forced);
        EXPECT_EQ(field(word, 0, 3), c.controlBits);
        EXPECT_EQ(field(word, 3, 1), c.oneMegOhm);
        EXPECT_EQ(field(word, 4, 1), 0u);
        EXPECT_EQ(field(word, 5, 1), c.dc);
        EXPECT_EQ(field(word, 6, 1), 1u);
        EXPECT_EQ(field(word, 7, 4), c.bandwidthBits);
        EXPECT_EQ(field(word, 22, 2), c.group);
    }
}

TEST_F(VarnPrimitiveTest, TheAcDacCodeIsCutInTheWordButComparedInFull) {
    ASSERT_TRUE(ready());
    auto c = chip(1);
    auto settings = vutest::channelSettings(1, 2, 5);
    // 0x0FFF has twelve bits and the field eleven, so the word carries 0x7FF. The second code
    // packs to the same word and no second one is sent, yet it differs from the full code applied
    // before, so the settling timer starts again.
    settings.varnAcDacCode = 0x0FFF;
    c->applyChannelSettings(settings, 0);
    EXPECT_EQ(field(chips().frontEnd(1).controlWord(), 11, 11), 0x7FFu);
    settings.varnAcDacCode = 0x07FF;  // the same word, another code
    c->applyChannelSettings(settings, 0);
    EXPECT_EQ(chips().frontEnd(1).words().size(), 1u);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{40000, 40000}));
}

TEST_F(VarnPrimitiveTest, OnlyAnAcDacChangeStartsATimer) {
    ASSERT_TRUE(ready());
    auto c = chip(0);
    auto settings = vutest::channelSettings(0, 1, 3);
    c->applyChannelSettings(settings, 0);  // the first decision always settles, code 0 too
    c->applyChannelSettings(settings, 0);
    // The bandwidth change sends a second word without a timer, the AC DAC change below a third
    // word with one. With the first call that makes three words and two timers, while all four
    // calls select the chip.
    settings.varnBandwidthCode = 4;
    c->applyChannelSettings(settings, 0);
    settings.varnAcDacCode = 9;
    c->applyChannelSettings(settings, 0);
    EXPECT_EQ(chips().frontEnd(0).words().size(), 3u);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{40000, 40000}));
    // Every call selects the chip and ends deselected.
    size_t selects = 0;
    for (const auto& text : writeTrace()) selects += text == "select 8" ? 1 : 0;
    EXPECT_EQ(selects, 4u);
    EXPECT_EQ(writeTrace().back(), "select 10");
}

TEST_F(VarnPrimitiveTest, TheSameSettingsTwiceSendOnlyTheSelects) {
    ASSERT_TRUE(ready());
    auto c = chip(0);
    const auto settings = vutest::channelSettings(0, 2, 2);
    c->applyChannelSettings(settings, 0);
    // Drops the records of the first call, so the trace holds only the second. The select and
    // deselect go out even when the word is unchanged.
    engine().clearRecords();
    c->applyChannelSettings(settings, 0);
    EXPECT_EQ(writeTrace(), (Trace{"select 8", "select 10"}));
}

TEST_F(VarnPrimitiveTest, WriteAcDacCodeSettlesAndLeavesTheChipSelected) {
    ASSERT_TRUE(ready());
    auto c = chip(1);
    // The first code settles even though it is 0, the repeat does not, and 0x812 does; cut to
    // eleven bits it is stored as 0x012.
    c->writeAcDacCode(0);
    c->writeAcDacCode(0);
    c->writeAcDacCode(0x812);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{40000, 40000}));
    EXPECT_EQ(field(chips().frontEnd(1).controlWord(), 11, 11), 0x012u);
    // Unlike applyChannelSettings, this method leaves its chip selected (9 is channel 1, 10 is
    // none), so deselecting is left to the caller.
    EXPECT_EQ(selected(), 9u);
}

TEST_F(VarnPrimitiveTest, AnOverloadResetPulsesBitFourAndClearsTheLatch) {
    ASSERT_TRUE(ready());
    auto c = chip(1);
    c->applyChannelSettings(vutest::channelSettings(1, 2, 9), 0);
    const uint32_t word = chips().frontEnd(1).controlWord();
    chips().frontEnd(1).latchOverload();
    // Clears the writes of the setup, so the two found below are the pulse alone: the word with
    // bit 4 raised, then the word as it was.
    engine().clearRecords();
    c->resetOverload();
    EXPECT_FALSE(chips().frontEnd(1).overloadLatched());
    const auto written = writesTo(507, 1);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].second, word | 0x10u);
    EXPECT_EQ(written[1].second, word);
    EXPECT_EQ(selected(), 9u);
    EXPECT_EQ(chips().frontEnd(1).overloadResets(), 1u);
}

TEST_F(VarnPrimitiveTest, TheDefaultStateClearsTheOneMegOhmPathAndDeselects) {
    ASSERT_TRUE(ready());
    auto c = chip(0);
    c->applyChannelSettings(vutest::channelSettings(0, 2, 4), 0);
    c->writeDefaultState();
    EXPECT_EQ(field(chips().frontEnd(0).controlWord(), 3, 1), 0u);
    EXPECT_EQ(selected(), 10u);

    failRegister(507, 0, 0, false);
    // Without this the map would find the default word already sent and skip the write, and the
    // failing register would not be reached. The deselect must happen on the error path too.
    c->map().markAllDirty();
    EXPECT_EQ(raisedBy([&] { c->writeDefaultState(); }).code, static_cast<int32_t>(0xBFFA8189u));
    EXPECT_EQ(selected(), 10u);
}

TEST_F(VarnPrimitiveTest, ValueErrorsComeBeforeAnySelect) {
    ASSERT_TRUE(ready());
    auto c = chip(0);
    // Impedance 3 is neither of the two values in use, and range 0 is refused with impedance 2
    // though 50 ohm accepts it. Both must raise before a select, so that there is none to undo.
    EXPECT_EQ(raisedBy([&] { c->applyChannelSettings(vutest::channelSettings(0, 3, 5), 0); }).code,
              kInvalidImpedance);
    EXPECT_EQ(raisedBy([&] { c->applyChannelSettings(vutest::channelSettings(0, 2, 0), 0); }).code,
              kConfigInvalidValue);
    EXPECT_TRUE(writeTrace().empty());
}

TEST_F(VarnPrimitiveTest, RangeGroups) {
    EXPECT_EQ(vuumbraconfig::varnRangeGroup(1, 0, false), 2);
    EXPECT_EQ(vuumbraconfig::varnRangeGroup(2, 5, false), 1);
    EXPECT_EQ(vuumbraconfig::varnRangeGroup(2, 5, true), 2);
    EXPECT_EQ(raisedBy([] { vuumbraconfig::varnRangeGroup(2, 0, false); }).code,
              kConfigInvalidValue);
    const auto raised = raisedBy([] { vuumbraconfig::varnRangeGroup(3, 5, false); });
    EXPECT_EQ(raised.code, kInvalidImpedance);
    EXPECT_TRUE(raised.has("\"Utilities\""));
    EXPECT_TRUE(raised.has("hsaiDevCapsErrors::kErrorInvalidImpedance"));
}

TEST_F(VarnPrimitiveTest, TheMapDescribesEightFieldsAndKeepsTwentyFourBits) {
    ASSERT_TRUE(ready());
    auto c = chip(0);
    // count goes in as the room in the arrays and comes back as the number of fields; room for 7
    // is refused below with -52019. The kinds line up with the field widths 3, 1, 1, 1, 1, 4, 11
    // and 2: 0 for one bit, 2 for eleven, 1 for the others.
    uint32_t count = 8;
    int32_t kinds[8] = {};
    uint64_t masks[8] = {};
    c->map().describe(0x80000000u, count, kinds, masks, status);
    ASSERT_EQ(count, 8u);
    EXPECT_EQ((std::vector<int32_t>(kinds, kinds + 8)),
              (std::vector<int32_t>{1, 0, 0, 0, 0, 1, 2, 1}));
    EXPECT_EQ(masks[6], 0x3FF800u);
    count = 7;
    c->map().describe(0, count, kinds, masks, status);
    EXPECT_EQ(status.code, -52019);
    EXPECT_EQ(status.line, 868u);

    status = {};
    // The map is used directly here, without the primitive's methods that select the chip, so the
    // test selects it itself.
    cpld->selectSpiDevice(vuumbraconfig::kSpiFrontEnd0);
    // The bus gets all 32 bits while the map keeps the low 24: 0xFF123456 is read back as
    // 0x123456.
    c->map().setAndWrite(Map::kControl, 0xFF123456u, false, status);
    EXPECT_EQ(writesTo(507).back().second, 0xFF123456u);
    EXPECT_EQ(c->map().get(Map::kControl), 0x123456u);
    // write and refresh take any id of register 0 without the read bit.
    c->map().write(0x3C000000u, true, status);
    c->map().refresh(0x0A000000u, status);
    EXPECT_EQ(status.code, 0);
    c->map().write(0x40000000u, true, status);
    EXPECT_EQ(status.code, -52005);
    EXPECT_EQ(status.line, 838u);
}

TEST_F(VarnPrimitiveTest, AChipSpaceTooNewRefusesThePrimitive) {
    ASSERT_TRUE(ready());
    ASSERT_TRUE(table().setVersions(507, 1, 1, 1));
    // The spaces found by ready() predate the new version, so discovery runs again. The
    // constructor itself then refuses the space, before a primitive exists.
    Spaces found = discover();
    const auto raised = raisedBy([&] {
        vuumbraconfig::VarnPrimitive c(bus, *found.configuration, 1, cpld.get(),
                                       settling.get());
    });
    EXPECT_EQ(raised.code, kTooNew);
    EXPECT_TRUE(raised.has("Target Version is too new"));
}

}  // namespace

}  // namespace varn_primitive_test
