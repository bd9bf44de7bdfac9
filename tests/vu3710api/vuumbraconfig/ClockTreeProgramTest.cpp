// The clock-tree program of the clocking primitive on the board model: the
// register values and order of the four configurations, the counters and the
// divider table, and the initial sync.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"

namespace {

using vumrecacq_test::raisedBy;
using Lines = std::vector<std::string>;

// Compares the chip writes as text of the form "10E=0xF8", register first, in the order they were
// sent.
class ClockTreeProgramTest : public vutest::ClockingTest {
  protected:
    // The chip writes of a whole commit of s.
    Lines program(const hsaiKestrel::ClockSettings& s) {
        // Doesn't clear the records itself, so a test that commits more than once clears them
        // before each call.
        primitive->applyClockSettings(s);
        return chipWrites();
    }
    // The last value written to chip register reg ("" when none).
    static std::string last(const Lines& writes, const char* reg) {
        // Scans to the end so that a later write replaces an earlier one: 0x139 is written as 0x02
        // by the program and 0x03 by the initial sync, which gives "0x03". reg must have exactly
        // three digits, since four characters are compared and cut off, the equals sign included.
        std::string value;
        for (const std::string& w : writes) {
            if (w.compare(0, 4, std::string(reg) + "=") == 0) value = w.substr(4);
        }
        return value;
    }
};

// Sync hold (pairs 2/3 and 4/5), reset, program of the onboard clock and the
// initial sync, every write as the chip received it.
const Lines kOnboardWrites = {
    "10E=0xF8", "116=0x78", "10E=0xF0",
    // reset
    "000=0x80", "149=0x02",
    // output pairs
    "100=0x02", "101=0x23", "102=0x23", "103=0x00", "104=0x27", "106=0x70", "107=0x15",
    "108=0x0A", "109=0x55", "10A=0x55", "10B=0x00", "10C=0x24", "10E=0xF0", "10F=0x10",
    "110=0x10", "111=0x89", "112=0x89", "113=0x00", "114=0x20", "116=0x70", "117=0x11",
    "118=0x02", "119=0x55", "11A=0x55", "11B=0x00", "11C=0x24", "11E=0xF7", "11F=0x00",
    "120=0x0A", "121=0x55", "122=0x55", "123=0x00", "124=0x24", "126=0xF9", "127=0x00",
    "128=0x0A", "129=0x55", "12A=0x55", "12B=0x00", "12C=0x24", "12E=0xF9", "12F=0x00",
    "130=0x0A", "131=0x55", "132=0x55", "133=0x00", "134=0x24", "136=0xFB", "137=0x00",
    // VCO selection, SYSREF
    "138=0x00", "139=0x02", "13A=0x02", "13B=0x00", "13D=0x08", "13C=0x00", "13E=0x03",
    "13F=0x01", "140=0x00",
    // sync and dynamic delay
    "141=0x05", "142=0x00", "143=0x11", "144=0x00", "145=0x7F",
    // clock inputs
    "146=0x08", "147=0x06", "148=0x03", "149=0x03", "14B=0x04", "150=0x02", "151=0x00",
    "152=0x01", "153=0x00", "154=0x01", "155=0x00", "156=0x01",
    // PLL1
    "159=0x00", "15A=0x0A", "15B=0xC4", "15F=0x0B",
    // PLL2
    "160=0x00", "161=0x01", "162=0x44", "163=0x00", "164=0x00", "165=0x0A", "174=0x00",
    "166=0x00", "167=0x00", "168=0x0A", "169=0x59", "16E=0x13", "171=0xAA", "172=0x02",
    "173=0x00",
    // initial sync
    "143=0x91", "144=0xFF", "139=0x03", "143=0x92", "143=0x11", "143=0x31", "143=0x11",
};

// Compares the full list, so an added, missing or reordered write fails. The sync hold comes
// before the reset, and the chip must see one reset only.
TEST_F(ClockTreeProgramTest, OnboardWritesTheWholeProgramInOrder) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(program(settings(0, 0)), kOnboardWrites);
    EXPECT_EQ(board->clockChip().resets(), 1u);
}

// What a configuration changes against the onboard program: (register, last
// value written).
struct ConfigurationCase {
    const char* name;
    hsaiKestrel::ClockSettings settings;
    // Only the registers listed here are compared; a difference elsewhere goes unnoticed except
    // through the number of writes.
    std::vector<std::pair<const char*, const char*>> values;
};

TEST_F(ClockTreeProgramTest, EachConfigurationWritesItsOwnValues) {
    ASSERT_NE(primitive, nullptr);
    // Some entries equal the onboard value, such as 0x15A and 0x168 at 0x0A, and pin down that
    // they stay the same. Both external sources share this list because the choice between them is
    // made by the routing, outside the chip.
    const std::vector<std::pair<const char*, const char*>> external = {
        {"100", "0x01"}, {"110", "0x08"}, {"103", "0x01"}, {"10B", "0x01"}, {"113", "0x00"},
        {"11B", "0x01"}, {"123", "0x01"}, {"12B", "0x01"}, {"133", "0x01"}, {"138", "0x40"},
        {"13A", "0x01"}, {"13B", "0x00"}, {"140", "0xA0"}, {"146", "0x00"}, {"147", "0x12"},
        {"15A", "0x0A"}, {"168", "0x0A"}, {"173", "0x60"}};
    // PXI Clock and AUX 0 give the same chip program. Against onboard, 0x15A goes from 0x0A to
    // 0x64, that is from 10 to 100.
    const std::vector<std::pair<const char*, const char*>> input0 = {
        {"11F", "0x01"}, {"13F", "0x09"}, {"146", "0x08"}, {"147", "0x02"},
        {"159", "0x00"}, {"15A", "0x64"}, {"140", "0x00"}, {"173", "0x00"}};
    // Clock In differs from the other two references in 0x146 and 0x147, while 0x15A is 0x64 as
    // well.
    const std::vector<std::pair<const char*, const char*>> input1 = {
        {"11F", "0x01"}, {"13F", "0x09"}, {"146", "0x00"}, {"147", "0x1A"},
        {"159", "0x00"}, {"15A", "0x64"}};
    const ConfigurationCase cases[] = {
        {"external, Clock In", settings(1, 0, 0), external},
        {"external, DStar A", settings(1, 0, 1), external},
        {"external, reference field ignored", settings(1, 7, 0), external},
        {"PXI Clock", settings(0, 2), input0},
        {"AUX 0", settings(0, 3), input0},
        {"Clock In", settings(0, 1), input1},
    };
    // The same primitive commits all six cases in a row. The equal write count shows that a later
    // commit sends the whole program again and not just the registers that changed.
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine().clearRecords();
        const Lines writes = program(c.settings);
        EXPECT_EQ(writes.size(), kOnboardWrites.size());
        for (const auto& [reg, value] : c.values) EXPECT_EQ(last(writes, reg), value) << reg;
    }
}

TEST_F(ClockTreeProgramTest, DelayCountersAndDividerSelection) {
    ASSERT_NE(primitive, nullptr);
    // delay goes into the dataClockDivider setting and comes out split over two registers; divider
    // is an index that the driver turns into the value of 0x174.
    struct Case {
        uint16_t delay;
        uint32_t divider;
        const char* high;  // 0x13C
        const char* low;   // 0x13D
        const char* vco1;  // 0x174
    };
    // The count has 13 bits, upper five in 0x13C and lower eight in 0x13D. 0x1FFF is the largest
    // and splits into 0x1F and 0xFF; 0x2000 loses its only set bit and writes zero to both. The
    // index isn't written as it is: 1 becomes 0x05, 3 becomes 0x14 and 6 becomes 0x1E.
    const Case cases[] = {{8, 0, "0x00", "0x08", "0x00"},      {0x1FFF, 6, "0x1F", "0xFF", "0x1E"},
                          {0x2000, 1, "0x00", "0x00", "0x05"}, {0x0100, 3, "0x01", "0x00", "0x14"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        hsaiKestrel::ClockSettings s = settings(0, 0);
        s.dataClockDivider = c.delay;
        s.clockDividerSelect = c.divider;
        engine().clearRecords();
        const Lines writes = program(s);
        EXPECT_EQ(last(writes, "13C"), c.high);
        EXPECT_EQ(last(writes, "13D"), c.low);
        EXPECT_EQ(last(writes, "174"), c.vco1);
    }
}

TEST_F(ClockTreeProgramTest, AnInvalidDividerStopsBeforePll2) {
    ASSERT_NE(primitive, nullptr);
    hsaiKestrel::ClockSettings s = settings(0, 0);
    // 6 is accepted in the test above; 7 has no entry and raises.
    s.clockDividerSelect = 7;
    const auto error = raisedBy([&] { primitive->applyClockSettings(s); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8300u));
    EXPECT_TRUE(error.has("\"line\":524")) << error.json;
    EXPECT_TRUE(error.has("Invalid divider")) << error.json;
    const Lines writes = chipWrites();
    // The divider is looked up only when the program reaches PLL2. By then the hold, the reset and
    // all writes up to PLL1 have gone out, so the error leaves the chip partly programmed.
    EXPECT_EQ(writes.back(), "15F=0x0B");
    // Comparing text works as comparing numbers here, because register names are three uppercase
    // hex digits: "15F" sorts before "160".
    for (const std::string& w : writes) EXPECT_LT(w.substr(0, 3), std::string("160")) << w;
}

TEST_F(ClockTreeProgramTest, EveryChipWriteIsUnderTheClockChipSelection) {
    ASSERT_NE(primitive, nullptr);
    primitive->applyClockSettings(settings(0, 0));
    // Starts at 0, which is no valid match, so a chip write before the first selection fails too.
    uint64_t selected = 0;
    size_t chip = 0;
    for (const std::string& line : log()) {
        if (line.rfind("sel ", 0) == 0) selected = std::stoul(line.substr(4));
        // Selections, CPLD writes and public register writes carry a prefix and a space in the
        // log; a line without a space is a chip write.
        if (line.find(' ') == std::string::npos) {
            ++chip;
            EXPECT_EQ(selected, 1u) << line;
        }
    }
    // The number of writes in the onboard program. Without it the loop would pass on a log that
    // held no chip writes.
    EXPECT_EQ(chip, 106u);
}

TEST_F(ClockTreeProgramTest, TheResetKeepsTheOldMapWhenItsWriteFails) {
    ASSERT_NE(primitive, nullptr);
    primitive->applyClockSettings(settings(0, 0));
    // Kept only to compare addresses. A reset can replace the map, so a reference taken before it
    // shouldn't be used afterwards.
    umbraRegMaps::tLmk04828RegMap* old = &primitive->clockChipMap();
    // 0x000 is the first write of the reset. When it fails the map isn't replaced, and it still
    // holds the 0xFF that the initial sync put in 0x144.
    failChipRegister(0x000);
    EXPECT_EQ(raisedBy([&] { primitive->resetClockChip(); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    EXPECT_EQ(&primitive->clockChipMap(), old);
    EXPECT_EQ(primitive->clockChipMap().get(umbraRegMaps::tLmk04828RegMap::kR510), 0xFFu);

    engine().clearAddressFaults();
    // 0x149 is the second write. Its failure raises the same code, but the map has already been
    // replaced by then: the new map goes in between the two writes.
    failChipRegister(0x149);
    EXPECT_EQ(raisedBy([&] { primitive->resetClockChip(); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    // The fresh map is in place, its 0x144 at the chip default and unsent.
    EXPECT_EQ(primitive->clockChipMap().get(umbraRegMaps::tLmk04828RegMap::kR510), 0x00u);
    engine().clearAddressFaults();
}

}  // namespace
