/*
 * Checks pure text functions that trim, split, classify and compare channel and terminal names.
 * Each test feeds literals or a table of cases and compares the result, so the tests share no
 * state and can run in any order. A qualified name is an instrument and a channel joined by one
 * slash, and the list check builds on that form.
 */
#include "impexp/importexport/ChannelNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelNamesTest, QualifiedNamesHoldExactlyOneSlash) {
    EXPECT_TRUE(impexp::isQualifiedChannelName("Davuv1/0"));
    EXPECT_TRUE(impexp::isQualifiedChannelName(" Davuv1/0 "));
    EXPECT_FALSE(impexp::isQualifiedChannelName(""));
    EXPECT_FALSE(impexp::isQualifiedChannelName("0"));
    EXPECT_FALSE(impexp::isQualifiedChannelName("Davuv1/a/0"));
}

// The split is at the first slash, after trimming: "a/b/c" gives "a" and "b/c". Without a slash
// the whole name is the channel and the instrument is empty.
TEST(ChannelNamesTest, InstrumentAndChannelPartsOfTrimmedNames) {
    EXPECT_EQ(impexp::channelOfChannelName(" \tDavuv1/0 \n"), "0");
    EXPECT_EQ(impexp::channelOfChannelName("0"), "0");
    EXPECT_EQ(impexp::channelOfChannelName(" 0 "), "0");
    EXPECT_EQ(impexp::instrumentOfChannelName("Davuv1/0"), "Davuv1");
    EXPECT_EQ(impexp::instrumentOfChannelName(" Davuv1/0"), "Davuv1");
    EXPECT_EQ(impexp::instrumentOfChannelName("0"), "");
    EXPECT_EQ(impexp::channelOfChannelName("a/b/c"), "b/c");
    EXPECT_EQ(impexp::instrumentOfChannelName("a/b/c"), "a");
}

// Kind 0 lacks the leading slash or a second part. Kind 2 needs a middle part that starts with
// "engine" in any letter case, so "Eng" stays kind 1.
TEST(ChannelNamesTest, TerminalNameKinds) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"/Sc", 0},
        {"Davuv1/TrigIn", 0},
        {"/Davuv1", 0},
        {"", 0},
        {"  /Sc  ", 0},
        {"/Davuv1/TrigIn", 1},
        {"/Davuv1/Trig/Out", 1},
        {" /Davuv1/TrigIn\t", 1},
        {"/Davuv1/Eng/Out", 1},
        {"/Davuv1/engine0/Out", 2},
        {"/Davuv1/Engine/Out", 2},
        {"/Davuv1/ENGINE12/Out/x", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(impexp::classifyTerminalName(c.name), c.kind) << c.name;
    }
}

// Instruments compare without regard to case. Blank items are skipped, so ",,," passes, yet the
// empty list fails.
TEST(ChannelNamesTest, ChannelListsOnOneInstrument) {
    const struct {
        const char* list;
        bool oneInstrument;
    } cases[] = {
        {"Davuv1/0,davuv1/1", true},
        {"Davuv1/0 , Davuv1/1", true},
        {"Davuv1/0,Davuv2/1", false},
        {"Davuv1/0,1", false},
        {"Davuv1/a/0", false},
        {",,Davuv1/0, ,", true},
        {"", false},
        {",,,", true},
        {" , ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(impexp::channelListOnOneInstrument(c.list), c.oneInstrument) << c.list;
    }
}

}  // namespace
