// Case-insensitive UTF-8 comparison: decodes both texts lazily into streams of
// folded code points and compares the streams without allocating.
#include "support/vuapal/Utf8Compare.h"

#include <cstddef>
#include <cstring>

#include "support/vuapal/CaseFoldTable.h"
#include "support/vuapal/Utf8Decode.h"

int utf8_caseFold(uint32_t codePoint, uint32_t out[3]) noexcept {
    for (const utf8_CaseFoldRange& range : utf8_caseFoldRanges) {
        if (codePoint < range.first) break;  // ranges ascend
        if (codePoint > range.last) continue;
        const uint32_t* entry = range.entries + (codePoint - range.first) * range.width;
        int count = 1;
        out[0] = entry[0];
        while (count < static_cast<int>(range.width) && entry[count] != 0) {
            out[count] = entry[count];
            ++count;
        }
        return count;
    }
    out[0] = codePoint;
    return 1;
}

namespace {

// Reads one text as a stream of folded code points, holding the fold of at
// most one decoded code point at a time.
class FoldedCodePoints {
  public:
    FoldedCodePoints(const char* begin, const char* end) noexcept
        : next_(reinterpret_cast<const unsigned char*>(begin)),
          end_(reinterpret_cast<const unsigned char*>(end)) {}

    // Stores the next folded code point in value; false at the end of the text.
    bool read(uint32_t& value) noexcept {
        if (index_ == count_) {
            if (next_ == end_) return false;
            count_ = utf8_caseFold(decode(), folded_);
            index_ = 0;
        }
        value = folded_[index_++];
        return true;
    }

  private:
    uint32_t decode() noexcept { return utf8_decode(next_, end_); }

    const unsigned char* next_;
    const unsigned char* end_;
    uint32_t folded_[3] = {};
    int count_ = 0;
    int index_ = 0;
};

}  // namespace

int utf8_compareCaseInsensitive(const char* aBegin, const char* aEnd, const char* bBegin,
                                const char* bEnd) noexcept {
    const std::size_t aLength = static_cast<std::size_t>(aEnd - aBegin);
    const std::size_t bLength = static_cast<std::size_t>(bEnd - bBegin);
    if (aLength == bLength && (aLength == 0 || std::strncmp(aBegin, bBegin, aLength) == 0)) {
        return 0;
    }

    // ASCII letters fold to their small letters and no other ASCII code
    // point folds: while both texts go on in ASCII they compare byte by byte
    // with the letters folded, as the streams of folded code points would.
    const auto fold = [](unsigned char c) noexcept -> uint32_t {
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    const auto* aNext = reinterpret_cast<const unsigned char*>(aBegin);
    const auto* bNext = reinterpret_cast<const unsigned char*>(bBegin);
    const auto* aStop = reinterpret_cast<const unsigned char*>(aEnd);
    const auto* bStop = reinterpret_cast<const unsigned char*>(bEnd);
    for (; aNext != aStop && bNext != bStop && *aNext < 0x80 && *bNext < 0x80; ++aNext, ++bNext) {
        const uint32_t aValue = fold(*aNext);
        const uint32_t bValue = fold(*bNext);
        if (aValue != bValue) return aValue < bValue ? -1 : 1;
    }
    if (aNext == aStop) return bNext == bStop ? 0 : -1;
    if (bNext == bStop) return 1;

    FoldedCodePoints a(reinterpret_cast<const char*>(aNext), aEnd);
    FoldedCodePoints b(reinterpret_cast<const char*>(bNext), bEnd);
    for (;;) {
        uint32_t aValue = 0;
        uint32_t bValue = 0;
        const bool aMore = a.read(aValue);
        const bool bMore = b.read(bValue);
        if (!aMore) return bMore ? -1 : 0;
        if (!bMore) return 1;
        if (aValue != bValue) return aValue < bValue ? -1 : 1;
    }
}
