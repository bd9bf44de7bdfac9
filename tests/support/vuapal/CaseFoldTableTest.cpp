// Checks the compiled case folding table against the Unicode case folding data
// it was generated from, when that data is installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/vuapal/CaseFoldTable.h"
#include "support/vuapal/Utf8Compare.h"

namespace {

// The comparison with the data is skipped where this file is absent; the check of the table's own
// order and consistency runs anyway.
const char kCaseFoldingPath[] = "/usr/share/unicode/CaseFolding.txt";

// The full case folding (statuses C and F) of every code point the data lists.
std::map<uint32_t, std::vector<uint32_t>> readFullCaseFolding(std::ifstream& in) {
    std::map<uint32_t, std::vector<uint32_t>> folds;
    std::string line;
    while (std::getline(in, line)) {
        // Cuts the trailing remark. A line that is only a remark becomes empty, yields no three
        // fields and is passed over below.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string code, status, mapping;
        if (!std::getline(fields, code, ';') || !std::getline(fields, status, ';') ||
            !std::getline(fields, mapping, ';')) {
            continue;
        }
        // The field follows "; " and so starts with a blank, which would make the comparison with
        // "C" fail.
        status.erase(0, status.find_first_not_of(' '));
        // Statuses S and T are the simple and the Turkic alternatives. Taking them in would append
        // a second mapping to a code point that already has its full one.
        if (status != "C" && status != "F") continue;
        std::vector<uint32_t>& fold = folds[static_cast<uint32_t>(std::stoul(code, nullptr, 16))];
        std::istringstream codePoints(mapping);
        // A full folding can be several code points, separated by blanks: U+00DF maps to 0073
        // 0073.
        for (std::string cp; codePoints >> cp;) {
            fold.push_back(static_cast<uint32_t>(std::stoul(cp, nullptr, 16)));
        }
    }
    return folds;
}

std::vector<uint32_t> fold(uint32_t codePoint) {
    // Three is the longest full folding in Unicode, so this is the room utf8_caseFold needs.
    uint32_t out[3] = {};
    const int count = utf8_caseFold(codePoint, out);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 3);
    return std::vector<uint32_t>(out, out + count);
}

TEST(CaseFoldTable, MatchesUnicodeFullCaseFoldingInItsRanges) {
    std::ifstream in(kCaseFoldingPath);
    if (!in) GTEST_SKIP() << kCaseFoldingPath << " is not installed";
    const auto folds = readFullCaseFolding(in);
    // Guards against a file that parses to almost nothing, as each code point would then be
    // expected to fold to itself.
    ASSERT_GT(folds.size(), 1000u);

    for (const utf8_CaseFoldRange& range : utf8_caseFoldRanges) {
        for (uint32_t cp = range.first; cp <= range.last; ++cp) {
            const auto found = folds.find(cp);
            // The data lists only code points that change, so one that is not listed must come
            // back as itself, even inside a range of the table.
            const std::vector<uint32_t> expected =
                found == folds.end() ? std::vector<uint32_t>{cp} : found->second;
            EXPECT_EQ(fold(cp), expected) << std::hex << "U+" << cp;
        }
    }
}

TEST(CaseFoldTable, RangesAscendAndFoldsAreFixedPoints) {
    uint32_t previousLast = 0;
    for (const utf8_CaseFoldRange& range : utf8_caseFoldRanges) {
        // Strictly greater means that ranges neither overlap nor repeat. Starting from 0 also
        // requires the first range to begin above U+0000.
        EXPECT_GT(range.first, previousLast);
        EXPECT_LE(range.first, range.last);
        previousLast = range.last;
        // Folding folded text again changes nothing, so the comparison is consistent.
        for (uint32_t cp = range.first; cp <= range.last; ++cp) {
            // Each code point of a longer folding is folded by itself, and it may lie outside the
            // ranges, where it must come back unchanged too.
            for (const uint32_t folded : fold(cp)) {
                EXPECT_EQ(fold(folded), std::vector<uint32_t>{folded}) << std::hex << "U+" << cp;
            }
        }
    }
}

}  // namespace
