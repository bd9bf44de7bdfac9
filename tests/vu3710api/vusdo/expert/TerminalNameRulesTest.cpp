// The terminal-name rules: stripping the device qualifier from a trigger
// source, the qualified names of the exported events, and the whitespace
// trimming they share.
#include <gtest/gtest.h>

#include <string>

#include "vusdo/expert/TerminalNameRules.h"
#include "vusdo/utility/TrimWhitespace.h"

namespace {

TEST(TerminalNameRules, UnqualifyWithDeviceDev1) {
    struct Case {
        const char* terminal;
        const char* expected;
    };
    // The name is split at its first slash, so "Dev1/PXI_Trig0/extra" keeps "PXI_Trig0/extra". The
    // part before the slash is matched ignoring case and surrounding whitespace. When nothing but
    // blanks follows the slash, the text comes back whole, blanks included.
    for (const Case& row : {Case{"Dev1/PFI0", "PFI0"},
                            {"dev1 / PFI0", "PFI0"},
                            {"\tDEV1\n/\rPFI0\v\f", "PFI0"},
                            {"Dev2/PFI0", "Dev2/PFI0"},
                            {"/Dev1/PFI0", "/Dev1/PFI0"},
                            {"Dev1/", "Dev1/"},
                            {"Dev1/  ", "Dev1/  "},
                            {"PFI0", "PFI0"},
                            {"", ""},
                            {"Dev1/PXI_Trig0/extra", "PXI_Trig0/extra"},
                            {"Dev1\xC2\xA0/PFI0", "Dev1\xC2\xA0/PFI0"}}) {
        EXPECT_EQ(vusdo::unqualifiedTerminalName(row.terminal, "Dev1"), row.expected)
            << row.terminal;
    }
    // The device name is compared as given, not trimmed.
    EXPECT_EQ(vusdo::unqualifiedTerminalName("Dev1/PFI0", " Dev1"), "Dev1/PFI0");
    // An empty device name strips nothing, although the text before the slash is empty too.
    EXPECT_EQ(vusdo::unqualifiedTerminalName("/PFI0", ""), "/PFI0");
}

TEST(TerminalNameRules, ExportedEventNames) {
    EXPECT_EQ(vusdo::exportedEventTerminalName("Dev1", "Done"), "/Dev1/Done");
    EXPECT_EQ(vusdo::exportedEventTerminalName("Dev1", "ReadyForReference"),
              "/Dev1/ReadyForReference");
    EXPECT_EQ(vusdo::exportedEventTerminalName("", "Done"), "//Done");
    // Only the event name is trimmed; blanks in the device name end up in the result.
    EXPECT_EQ(vusdo::exportedEventTerminalName(" Dev1 ", " \tDone\r\n"), "/ Dev1 /Done");
    EXPECT_EQ(vusdo::kExportedEvents.size(), 8u);
    EXPECT_STREQ(vusdo::kExportedEvents[3], "Done");
}

TEST(TerminalWhitespace, ExactlyTheSixCharacters) {
    // The same six characters stand on both sides, so each trim shows that it leaves the other end
    // alone.
    std::string text = " \t\n\v\f\rPFI0 \t\n\v\f\r";
    vusdo::trimTrailingWhitespace(text);
    EXPECT_EQ(text, " \t\n\v\f\rPFI0");
    vusdo::trimLeadingWhitespace(text);
    EXPECT_EQ(text, "PFI0");
    // Text made only of whitespace must shrink to empty without running past its end, from either
    // side.
    std::string blank = " \t ";
    vusdo::trimLeadingWhitespace(blank);
    EXPECT_EQ(blank, "");
    blank = "\n\n";
    vusdo::trimTrailingWhitespace(blank);
    EXPECT_EQ(blank, "");
    // Other control characters and non-ASCII spaces are kept.
    std::string kept =
        "\x1f"
        "A\xC2\xA0";
    // The literal above is split after \x1f because A is also a hex digit and would otherwise be
    // read as part of the escape.
    vusdo::trimLeadingWhitespace(kept);
    vusdo::trimTrailingWhitespace(kept);
    EXPECT_EQ(kept,
              "\x1f"
              "A\xC2\xA0");
}

}  // namespace
