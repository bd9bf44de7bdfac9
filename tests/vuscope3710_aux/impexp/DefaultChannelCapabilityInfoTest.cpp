/*
 * Checks the table of default channel names, which maps the indexes 0 to 63 to their decimal texts
 * and back. The tests read one global object and change nothing in it.
 */
#include "impexp/importexport/DefaultChannelCapabilityInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const impexp::DefaultChannelCapabilityInfo& info() {
    return impexp::gDefaultChannelCapabilityInfo;
}

TEST(DefaultChannelCapabilityInfoTest, IndexOfMatchesNamesExactly) {
    EXPECT_EQ(info().indexOf("0"), 0);
    EXPECT_EQ(info().indexOf("17"), 17);
    EXPECT_EQ(info().indexOf("63"), 63);
    // The lookup compares text and does not parse numbers: "01" and "1 " are refused although both
    // would read as 1.
    for (const char* name : {"64", "01", " 1", "1 ", "a", "", "-1"}) {
        EXPECT_EQ(info().indexOf(name), -1) << '"' << name << '"';
    }
    EXPECT_EQ(info().indexOf(nullptr), -1);
}

TEST(DefaultChannelCapabilityInfoTest, NamesCountAndList) {
    EXPECT_STREQ(info().nameOf(0), "0");
    EXPECT_STREQ(info().nameOf(63), "63");
    EXPECT_EQ(info().nameOf(64), nullptr);
    // This is -1 as an unsigned number, so the result of a failed indexOf gives null here too.
    EXPECT_EQ(info().nameOf(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(info().count(), 64u);
    std::string expected = "0";
    for (int i = 1; i < 64; ++i) {
        expected += ',';
        expected += std::to_string(i);
    }
    EXPECT_EQ(info().nameList(), expected);
}

TEST(DefaultChannelCapabilityInfoTest, EveryNameLeadsBackToItsIndex) {
    for (uint32_t i = 0; i < info().count(); ++i) {
        EXPECT_EQ(info().indexOf(info().nameOf(i)), static_cast<int32_t>(i));
    }
}

}  // namespace
