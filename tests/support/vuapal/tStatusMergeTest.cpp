/*
 * Checks how merge on tStatus chooses between a held and an incoming record, and what it copies
 * when it takes the incoming one. A table of code pairs drives the choice, with fullStatus
 * building the records by writing fields directly instead of through setCode. The other tests
 * probe the limits of the copy: long file names, records whose structSize covers only the start,
 * extension words that end at a zero, and texts without a terminator.
 */
#include "support/vuapal/ApalStatus.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

using nVUAPALS100::tStatus;

// Records are passed between components by address: the layout is fixed.
static_assert(offsetof(tStatus, code) == 8);
// Ten bytes lie between component and file, so a component holds nine characters and its
// terminator.
static_assert(offsetof(tStatus, component) == 16);
static_assert(offsetof(tStatus, file) == 26);
static_assert(offsetof(tStatus, line) == 128);
static_assert(offsetof(tStatus, extension) == 136);

namespace {

struct CodeRuleCase {
    int64_t held;
    int64_t incoming;
    bool taken;
};

// A held 0 takes a warning (positive) or an error (negative), a held warning gives way only to an
// error, and a held error stays: 5 takes -1 but not 6, and -1 refuses -2.
constexpr CodeRuleCase kCodeRuleCases[] = {
    {0, -1, true}, {0, 0, false}, {0, 5, true},    {5, -1, true},
    {5, 6, false}, {5, 0, false}, {-1, -2, false}, {-1, 5, false},
};

// The copies have no length check, so the caller must keep component within nine characters and
// file within 100.
tStatus fullStatus(int64_t code, const char* component, const char* file, uint64_t line) {
    tStatus status;
    status.code = code;
    std::memcpy(status.component, component, std::strlen(component) + 1);
    std::memcpy(status.file, file, std::strlen(file) + 1);
    status.line = line;
    return status;
}

}  // namespace

TEST(tStatusMerge, KeepsTheFirstErrorAndLetsErrorsReplaceWarnings) {
    for (const CodeRuleCase& c : kCodeRuleCases) {
        SCOPED_TRACE(testing::Message() << c.held << " <- " << c.incoming);
        tStatus status = fullStatus(c.held, "old", "old.cpp", 1);
        EXPECT_EQ(status.merge(fullStatus(c.incoming, "new", "new.cpp", 2)), c.taken);
        EXPECT_EQ(status.code, c.taken ? c.incoming : c.held);
        EXPECT_STREQ(status.component, c.taken ? "new" : "old");
        EXPECT_STREQ(status.file, c.taken ? "new.cpp" : "old.cpp");
        EXPECT_EQ(status.line, c.taken ? 2u : 1u);
    }
}

// The 150 characters are 49 'h', 52 '-' and 49 't'. The stored name keeps both ends around "..":
// 49 + 2 + 49 = 100, plus the terminator.
TEST(tStatusMerge, CopiesCodeComponentAndShortenedFile) {
    std::string file(150, '-');
    const std::string head(49, 'h');
    const std::string tail(49, 't');
    file.replace(0, head.size(), head);
    file.replace(file.size() - tail.size(), tail.size(), tail);

    tStatus other;
    ASSERT_TRUE(other.setCode(-52000, "vu3710api", file.c_str(), 77));

    tStatus status;
    EXPECT_TRUE(status.merge(other));
    EXPECT_EQ(status.code, -52000);
    EXPECT_STREQ(status.component, "vu3710api");
    EXPECT_EQ(std::string(status.file), head + ".." + tail);
    EXPECT_EQ(status.line, 77u);
}

TEST(tStatusMerge, ShortRecordReceivesOnlyTheCode) {
    // Only the first 16 bytes belong to a short record: the rest must stay untouched.
    tStatus status;
    std::memset(static_cast<void*>(&status), 0xAB, sizeof status);
    status.structSize = 16;
    status.code = 0;
    // The snapshot is taken after structSize and code are set, and later only its eight code bytes
    // are patched. Comparing whole records then exposes a write to any other byte, padding
    // included.
    unsigned char expected[sizeof status];
    std::memcpy(expected, &status, sizeof status);

    EXPECT_TRUE(status.merge(fullStatus(-3, "vu3710api", "file.cpp", 10)));
    EXPECT_EQ(status.code, -3);
    const int64_t code = -3;
    std::memcpy(expected + offsetof(tStatus, code), &code, sizeof code);
    EXPECT_EQ(std::memcmp(&status, expected, sizeof status), 0);
}

TEST(tStatusMerge, MergingAShortRecordGivesAnEmptyLocation) {
    tStatus other;
    std::memset(static_cast<void*>(&other), 0xCD, sizeof other);  // beyond the short record
    other.structSize = 16;
    other.code = -7;

    tStatus status = fullStatus(0, "", "", 0);
    status.extension[0] = 42;
    status.extension[1] = 43;
    EXPECT_TRUE(status.merge(other));
    EXPECT_EQ(status.code, -7);
    EXPECT_STREQ(status.component, "");
    EXPECT_STREQ(status.file, "");
    EXPECT_EQ(status.line, 0u);
    // The first word goes from 42 to 0, which ends the list, so the old 43 behind it no longer
    // counts and is left in place.
    EXPECT_EQ(status.extension[0], 0u);
    EXPECT_EQ(status.extension[1], 43u);
}

TEST(tStatusMerge, CopiesExtensionWordsUpToTheFirstZero) {
    tStatus other = fullStatus(-1, "c", "f", 1);
    const uint64_t words[] = {11, 12, 0, 14};
    std::memcpy(other.extension, words, sizeof words);

    tStatus status;
    for (uint64_t& word : status.extension) word = 99;
    ASSERT_TRUE(status.merge(other));
    EXPECT_EQ(status.extension[0], 11u);
    EXPECT_EQ(status.extension[1], 12u);
    EXPECT_EQ(status.extension[2], 0u);
    EXPECT_EQ(status.extension[3], 99u);

    // With 1 to 10 in the words there is no zero to stop at, so the copy has to end with the
    // array.
    for (size_t i = 0; i < std::size(other.extension); ++i) other.extension[i] = i + 1;
    tStatus full;
    ASSERT_TRUE(full.merge(other));
    EXPECT_EQ(full.extension[9], 10u);

    tStatus notTaken = fullStatus(-2, "", "", 0);
    notTaken.extension[0] = 5;
    EXPECT_FALSE(notTaken.merge(other));
    EXPECT_EQ(notTaken.extension[0], 5u);
}

TEST(tStatusMerge, ReadsUnterminatedTextsOfTheOtherRecordSafely) {
    tStatus other = fullStatus(-1, "", "", 5);
    std::memset(other.component, 'c', sizeof other.component);
    std::memset(other.file, 'f', sizeof other.file);

    tStatus status;
    ASSERT_TRUE(status.merge(other));
    // Ten 'c' without a terminator arrive as nine, because the last byte of the target is kept for
    // its own terminator.
    EXPECT_EQ(std::string(status.component), std::string(9, 'c'));
    EXPECT_EQ(std::string(status.file), std::string(100, 'f'));
}
