// Case folding data of the case-insensitive UTF-8 comparison: the full Unicode
// case folding of a few code point ranges, one fixed-width entry per code point.
#pragma once

#include <cstdint>

// The folds of the code points first..last. Entry i (code point first + i) is
// entries[i * width .. i * width + width - 1]; a fold shorter than width ends
// with 0 entries. Code points outside every range fold to themselves.
struct utf8_CaseFoldRange {
    uint32_t first;
    uint32_t last;
    uint32_t width;  // 1, 2 or 3 code points per entry
    const uint32_t* entries;
};

inline constexpr int utf8_caseFoldRangeCount = 6;

// Ascending, non-overlapping ranges; defined in the generated CaseFoldTable.cpp.
extern const utf8_CaseFoldRange utf8_caseFoldRanges[utf8_caseFoldRangeCount];
