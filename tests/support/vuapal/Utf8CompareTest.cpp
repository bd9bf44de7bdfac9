// Tests of the case-insensitive UTF-8 comparison and of the case fold.
#include "support/vuapal/Utf8Compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace utf8_compare_test {

namespace {

// Compares copies of a and b held in heap buffers of exactly their size, so
// that any read past the end of a range is caught by the address sanitizer.
int compare(const std::string& a, const std::string& b) {
    // Even for an empty text this gives a pointer that is not null; ranges of null pointers have a
    // test of their own.
    auto aCopy = std::make_unique<char[]>(a.size());
    auto bCopy = std::make_unique<char[]>(b.size());
    std::memcpy(aCopy.get(), a.data(), a.size());
    std::memcpy(bCopy.get(), b.data(), b.size());
    return utf8_compareCaseInsensitive(aCopy.get(), aCopy.get() + a.size(), bCopy.get(),
                                       bCopy.get() + b.size());
}

// Returns just the code points the fold reports. The buffer has room for three, which U+FB03
// needs: it becomes f, f, i.
std::vector<uint32_t> fold(uint32_t codePoint) {
    uint32_t out[3] = {};
    const int count = utf8_caseFold(codePoint, out);
    return std::vector<uint32_t>(out, out + count);
}

// One pair of texts and the exact result, -1, 0 or 1, of comparing a with b. The swapped result
// follows from it, so a row needs no mirrored twin.
struct CompareCase {
    const char* name;
    std::string a;
    std::string b;
    int expected;
};

// Results rest on folded code points, not raw bytes: '_' is 0x5F and 'A' folds to 0x61, hence -1,
// though the raw 0x41 would sort first. In the unchecked lead byte row, C3 41 decodes to (3 << 6)
// | 1 = U+00C1, which folds to U+00E1, the same as C3 A1. The cut-off F0 9F 98 starts with the
// value 0xF0, below U+1F600. Literals are split where a letter such as e would otherwise be read
// as part of the hex escape.
const CompareCase kCompareCases[] = {
    {"identical", "abc", "abc", 0},
    {"both empty", "", "", 0},
    {"empty first", "", "a", -1},
    {"ascii case", "a", "A", 0},
    {"first difference decides", "abc", "ABD", -1},
    {"longer is greater", "ab", "a", 1},
    {"shorter is smaller", "a", "AB", -1},
    {"folded before comparing", "_", "A", -1},
    {"folded before comparing, other side", "Z", "a", 1},
    {"sharp s folds to ss",
     "Stra\xC3\x9F"
     "e",
     "STRASSE", 0},
    {"latin-1 capitals", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 0},
    {"dotted capital I folds to i and combining dot", "\xC4\xB0", "i\xCC\x87", 0},
    {"micro sign folds to greek mu", "\xC2\xB5", "\xCE\xBC", 0},
    {"latin extended additional", "\xE1\xB8\x80", "\xE1\xB8\x81", 0},
    {"long s with dot above", "\xE1\xBA\x9B", "\xE1\xB9\xA1", 0},
    {"capital sharp s is outside the ranges", "\xE1\xBA\x9E", "ss", 1},
    {"roman numerals", "\xE2\x85\xAB", "\xE2\x85\xBB", 0},
    {"circled letters", "\xE2\x92\xB6", "\xE2\x93\x90", 0},
    {"ligature ffi", "\xEF\xAC\x83", "FFI", 0},
    {"full-width letters fold among themselves", "\xEF\xBC\xA1\xEF\xBC\xA2",
     "\xEF\xBD\x81\xEF\xBD\x82", 0},
    {"full-width letters are not ascii letters", "\xEF\xBC\xA1\xEF\xBC\xA2", "ab", 1},
    {"greek capitals are not folded", "\xCE\x91", "\xCE\xB1", -1},
    {"greek capital mu is not micro", "\xCE\x9C", "\xC2\xB5", -1},
    {"cyrillic capitals are not folded", "\xD0\x96", "\xD0\xB6", -1},
    {"four-byte sequences", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
    {"stray continuation byte is its own value", "\x80", "\xC2\x80", 0},
    {"byte 0xFF is its own value", "\xFF", "\xC3\xBF", 0},
    {"lead byte takes the next byte unchecked",
     "\xC3"
     "A",
     "\xC3\xA1", 0},
    {"bytes after a NUL of equal texts are not compared", std::string("ab\0x", 4),
     std::string("ab\0y", 4), 0},
    {"bytes after a NUL still count when lengths differ", std::string("ab\0x", 4),
     std::string("AB\0y", 4), -1},
    // A sequence cut short by the end of the text counts byte by byte, so a
    // lead byte at the end is the Latin-1 code point of the same value.
    {"truncated two-byte sequence", "a\xC3", "A\xC3\x83", 0},
    {"truncated three-byte sequence", "x\xE2", "X\xC3\xA2", 0},
    {"truncated three-byte sequence with one continuation", "\xE2\x82", "\xC3\xA2\xC2\x82", 0},
    {"truncated four-byte sequence", "\xF0\x9F\x98", "\xF0\x9F\x98\x80", -1},
};

TEST(Utf8Compare, OrdersTextsIgnoringCase) {
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare(c.a, c.b), c.expected);
        // Swapping the texts must flip the sign, as a sort order needs; for equal texts -0 is
        // still 0.
        EXPECT_EQ(compare(c.b, c.a), -c.expected);
    }
}

TEST(Utf8Compare, AcceptsEmptyRangesWithoutStorage) {
    // Begin and end are the same null pointer, so the range is empty and must not be read.
    EXPECT_EQ(utf8_compareCaseInsensitive(nullptr, nullptr, nullptr, nullptr), 0);
    // An array without a closing NUL, so only the end pointer bounds the text.
    const char text[] = {'a'};
    EXPECT_EQ(utf8_compareCaseInsensitive(nullptr, nullptr, text, text + 1), -1);
}

// A code point and its full fold, which holds the code point itself where nothing changes.
struct FoldCase {
    uint32_t codePoint;
    std::vector<uint32_t> expected;
};

TEST(Utf8Compare, CaseFoldOfSingleCodePoints) {
    // Many entries sit at the edges of the folded ranges: 0x0040 lies just before A and 0xFF3B
    // just after the full-width Z, so both stay as they are. Inside a range the distance is fixed:
    // 0x2160 + 0x10 = 0x2170, 0x24B6 + 0x1A = 0x24D0, 0xFF21 + 0x20 = 0xFF41. Others, such as
    // 0x0232, move up by one to their small letter. 0x0391, 0x1E9E and 0x10400 pin down capitals
    // that this fold leaves alone.
    const FoldCase cases[] = {
        {0x0040, {0x0040}},         {0x0041, {0x0061}},         {0x0061, {0x0061}},
        {0x00B5, {0x03BC}},         {0x00DF, {0x0073, 0x0073}}, {0x0130, {0x0069, 0x0307}},
        {0x0232, {0x0233}},         {0x0233, {0x0233}},         {0x0391, {0x0391}},
        {0x1E00, {0x1E01}},         {0x1E9B, {0x1E61}},         {0x1E9E, {0x1E9E}},
        {0x2160, {0x2170}},         {0x216F, {0x217F}},         {0x24B6, {0x24D0}},
        {0x24CF, {0x24E9}},         {0xFB00, {0x0066, 0x0066}}, {0xFB03, {0x0066, 0x0066, 0x0069}},
        {0xFB06, {0x0073, 0x0074}}, {0xFF21, {0xFF41}},         {0xFF3A, {0xFF5A}},
        {0xFF3B, {0xFF3B}},         {0x10400, {0x10400}},
    };
    for (const FoldCase& c : cases) {
        // Prints the code point in hex, so a failure names its entry in the form used in the
        // table.
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << c.codePoint);
        EXPECT_EQ(fold(c.codePoint), c.expected);
    }
}

}  // namespace

}  // namespace utf8_compare_test
