// Terminal value names, their device terminals and terminal lists.
#include "vusdo/expert/TerminalNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TerminalNames, ValueNamesGiveTheirDeviceTerminals) {
    // The mapping is not one to one: VAL_LBUS_5, VAL_TTL5 and VAL_ECL0 all give PXI_Trig5, so a
    // value name cannot be recovered from its terminal. Matching is exact, and a change in case, a
    // leading blank or an index past the known ones leaves the text as it was.
    const struct {
        const char* value;
        const char* terminal;
    } cases[] = {
        {"VAL_IMMEDIATE", ""},
        {"VAL_NO_SOURCE", ""},
        {"VAL_PFI_0", "PFI0"},
        {"VAL_PFI_7", "PFI7"},
        {"VAL_AUX_0_PFI_0", "AUX0/PFI0"},
        {"VAL_AUX_0_PFI_7", "AUX0/PFI7"},
        {"VAL_LBUS_3", "PXI_Trig3"},
        {"VAL_TTL3", "PXI_Trig3"},
        {"VAL_LBUS_5", "PXI_Trig5"},
        {"VAL_TTL5", "PXI_Trig5"},
        {"VAL_ECL0", "PXI_Trig5"},
        {"VAL_ECL1", "PXI_Trig6"},
        {"VAL_TTL6", "PXI_Trig6"},
        {"VAL_LBUS_7", "PXI_Trig7"},
        {"VAL_TTL7", "PXI_Trig7"},
        {"VAL_PXI_STAR", "PXI_Star"},
        // Anything else comes back unchanged.
        {"val_pfi_0", "val_pfi_0"},
        {"PFI0", "PFI0"},
        {"VAL_PFI_8", "VAL_PFI_8"},
        {"VAL_PFI_10", "VAL_PFI_10"},
        {"VAL_PFI_", "VAL_PFI_"},
        {"VAL_ECL2", "VAL_ECL2"},
        {" VAL_PFI_1", " VAL_PFI_1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vusdo::deviceTerminalName(c.value), c.terminal) << c.value;
        // The expected answer comes from the same column: a name has no terminal exactly when its
        // device terminal is empty, which covers the empty string as well.
        EXPECT_EQ(vusdo::isNoTerminal(c.value), std::string(c.terminal).empty()) << c.value;
    }
}

TEST(TerminalNames, ListsDropEmptyItemsAndNamesWithoutTerminal) {
    EXPECT_THAT(vusdo::parseTerminalList(""), IsEmpty());
    EXPECT_THAT(vusdo::parseTerminalList("VAL_NO_SOURCE,VAL_PFI_0"), ElementsAre("VAL_PFI_0"));
    // The result is sorted rather than kept in list order, and it holds the value names, not the
    // device terminals they stand for.
    EXPECT_THAT(vusdo::parseTerminalList("VAL_PFI_0,,VAL_LBUS_2,"),
                ElementsAre("VAL_LBUS_2", "VAL_PFI_0"));
    // Duplicates that differ in case collapse to the first; items keep blanks.
    EXPECT_THAT(vusdo::parseTerminalList("VAL_PFI_1,val_pfi_1"), ElementsAre("VAL_PFI_1"));
    // The kept blank sorts before "V", which puts the second item first. With that blank,
    // deviceTerminalName would no longer recognize the name.
    EXPECT_THAT(vusdo::parseTerminalList("VAL_PFI_0, VAL_PFI_1"),
                ElementsAre(" VAL_PFI_1", "VAL_PFI_0"));
    EXPECT_THAT(vusdo::parseTerminalList(",,,VAL_IMMEDIATE"), IsEmpty());
}

}  // namespace
