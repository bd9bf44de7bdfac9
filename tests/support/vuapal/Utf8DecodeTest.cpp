// The shared UTF-8 decoder: code points, lenient bytes, and no read past the
// end of the input.
#include "support/vuapal/Utf8Decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> decodeAll(const std::string& bytes) {
    // A copy exactly as long as the input, so that a read past it is caught.
    std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
    std::vector<uint32_t> out;
    const unsigned char* next = buffer.data();
    const unsigned char* end = buffer.data() + buffer.size();
    while (next < end) out.push_back(utf8_decode(next, end));
    EXPECT_EQ(next, end);
    return out;
}

TEST(Utf8Decode, CodePointsAndLenientBytes) {
    const struct {
        std::string bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\x80", {0x80}},                            // stray continuation byte
        {"\xFF", {0xFF}},                            // never a lead byte
        {"\xE2\x82", {0xE2, 0x82}},                  // cut short by the end
        {"\xF0\x9F\x98", {0xF0, 0x9F, 0x98}},        // cut short by the end
        {"\xC3" "A", {0xC1}},                        // continuation not checked
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.expected);
}

}  // namespace
