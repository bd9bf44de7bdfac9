/*
 * Checks that clocking terminal names and their integer codes convert both ways, and which codes
 * count as non-default.
 */
#include "vusdo/session/ClockingTerminalNames.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ClockingTerminalNamesTest, NamesReadAsTerminals) {
    // Matching is exact: lower case or a trailing blank yields 0, the result for an unknown name.
    const struct {
        const char* name;
        int32_t terminal;
    } cases[] = {
        {"VAL_NO_SOURCE", 1},
        {"", 1},
        {"VAL_INTERNAL_TIMEBASE", 2},
        {"VAL_PXI_CLK", 3},
        {"VAL_PXI_CLOCK", 3},
        {"VAL_CLK_IN", 4},
        {"VAL_CLK_OUT", 5},
        {"VAL_PXIE_DSTAR_A", 6},
        {"VAL_AUX_0_CLK_IN", 7},
        {"VAL_AUX_0_CLK_OUT", 8},
        {"VAL_ONBOARD_CONFIGURABLE_RATE_CLK", 9},
        {"val_pxi_clk", 0},
        {"VAL_PXI_CLK ", 0},
        {"VAL_PFI_0", 0},
    };
    for (const auto& c : cases) {
        // The quotes make a trailing blank visible in a failure message.
        EXPECT_EQ(vusdo::clockingTerminalFromName(c.name), c.terminal) << '"' << c.name << '"';
    }
}

TEST(ClockingTerminalNamesTest, TerminalsWriteAsTheirNameAndReadBack) {
    // The round trip starts from the code because 3 has two spellings: VAL_PXI_CLOCK reads as 3,
    // which writes back as VAL_PXI_CLK.
    for (int32_t terminal = 1; terminal <= 9; ++terminal) {
        EXPECT_EQ(vusdo::clockingTerminalFromName(vusdo::clockingTerminalName(terminal)), terminal);
    }
    EXPECT_EQ(vusdo::clockingTerminalName(3), "VAL_PXI_CLK");
    EXPECT_EQ(vusdo::clockingTerminalName(0), "<invalid>");
    EXPECT_EQ(vusdo::clockingTerminalName(10), "<invalid>");
    EXPECT_EQ(vusdo::clockingTerminalName(-1), "<invalid>");
}

TEST(ClockingTerminalNamesTest, OnlyNoSourceAndTheOnboardClockAreDefault) {
    // Runs one past each end of 1 to 9, so the unnamed codes 0 and 10 must also report
    // non-default.
    for (int32_t terminal = 0; terminal <= 10; ++terminal) {
        EXPECT_EQ(vusdo::isNonDefaultClockingTerminal(terminal), terminal != 1 && terminal != 9)
            << terminal;
    }
}

}  // namespace
