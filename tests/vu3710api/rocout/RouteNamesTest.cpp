// Qualified names and case-fold keys of route terminals.
#include "rocout/RouteNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RouteNames, QualifiesShortNamesWithTheDevice) {
    const struct {
        const char* name;
        const char* qualified;
    } cases[] = {
        {"PFI0", "/Dev1/PFI0"},
        {"/Dev2/PXI_Trig0", "/Dev2/PXI_Trig0"},  // already qualified
        {"/PFI0", "/Dev1//PFI0"},                // no second "/"
        {"/ab", "/Dev1//ab"},                    // not longer than 3 characters
        {"/a/b", "/a/b"},
        {"//", "/Dev1///"},
        {" \t\n\v\f\rPFI1 \r\n", "/Dev1/PFI1"},
        {"AUX0/PFI3", "/Dev1/AUX0/PFI3"},
        {"  ", ""},
        {"", ""},
        {"\xa0PFI0", "/Dev1/\xa0PFI0"},  // only ASCII blanks are trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rocout::qualifyTerminalName("Dev1", c.name), c.qualified) << c.name;
    }
}

TEST(RouteNames, KeysAreTheFullCaseFoldAndNeverReadPastTheName) {
    const struct {
        std::string name;
        std::string key;
    } cases[] = {
        {"/Dev1/PFI0", "/dev1/pfi0"},
        {"/DEV1/pxi_TRIG0", "/dev1/pxi_trig0"},
        {"\u00c4B", "\u00e4b"},                    // Ä
        {"Stra\u00dfe", "strasse"},                // ß folds to "ss"
        {"\xef\xbc\xa1", "\xef\xbd\x81"},          // full-width A
        {"\xef\xac\x83", "ffi"},                   // ligature ffi, three code points
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes, no fold
        // A lead byte cut short and bytes that start no sequence stand for
        // their own value, encoded again.
        {"A\xc3", "a\xc3\xa3"},
        {"\xe2\x82", "\xc3\xa2\xc2\x82"},
        {"\xff", "\xc3\xbf"},
        {"\x80", "\xc2\x80"},
        {std::string("a\0B", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rocout::routeKey(c.name), c.key) << c.name;
    // A lead byte before the end of a view is decoded within the view only.
    const std::string text = "\xc3\x84";
    EXPECT_EQ(rocout::routeKey(std::string_view(text).substr(0, 1)), "\xc3\xa3");
}

}  // namespace
