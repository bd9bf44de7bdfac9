// Fuzz target of the case-insensitive UTF-8 comparison: the first byte splits
// the rest of the input into two texts, held in heap buffers of exactly their
// size; the comparison must stay inside them and order them consistently.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/vuapal/Utf8Compare.h"

namespace {

struct Text {
    std::unique_ptr<char[]> bytes;
    size_t size;

    Text(const uint8_t* data, size_t n) : bytes(std::make_unique<char[]>(n)), size(n) {
        if (n != 0) std::memcpy(bytes.get(), data, n);
    }
    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + size; }
};

int compare(const Text& a, const Text& b) {
    return utf8_compareCaseInsensitive(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t length = size == 0 ? 0 : size - 1;
    const size_t split = size == 0 ? 0 : data[0] % (length + 1);
    const uint8_t* body = size == 0 ? data : data + 1;
    const Text a(body, split);
    const Text b(body + split, length - split);
    const Text aAgain(body, split);

    const int ab = compare(a, b);
    const int ba = compare(b, a);
    if (ab < -1 || ab > 1 || ab != -ba) std::abort();
    if (compare(a, aAgain) != 0 || compare(a, a) != 0) std::abort();

    // Fold the code points spelled by consecutive byte triples.
    for (size_t i = 0; i + 3 <= length; i += 3) {
        const uint32_t codePoint =
            (uint32_t{body[i]} << 16 | uint32_t{body[i + 1]} << 8 | body[i + 2]) & 0x1FFFFF;
        uint32_t folded[3];
        const int count = utf8_caseFold(codePoint, folded);
        if (count < 1 || count > 3) std::abort();
        for (int k = 0; k < count; ++k) {
            uint32_t again[3];
            if (utf8_caseFold(folded[k], again) != 1 || again[0] != folded[k]) std::abort();
        }
    }
    return 0;
}
