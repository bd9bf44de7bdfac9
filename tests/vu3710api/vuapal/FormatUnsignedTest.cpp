/*
 * Checks that formatUnsigned writes the prefix, upper-case digits and a NUL, and returns the
 * address of that NUL.
 */
#include "vuapal/FormatUnsigned.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct FormatCase {
    uint64_t value;
    uint32_t base;
    std::string text;
};

const FormatCase kFormatCases[] = {
    {255, 16, "0xFF"},
    {255, 2, "2#11111111"},
    {0, 10, "0"},
    {0, 16, "0x0"},
    {0, 8, "8#0"},
    {35, 36, "36#Z"},
    {1295, 36, "36#ZZ"},
    {UINT64_MAX, 10, "18446744073709551615"},
    {UINT64_MAX, 16, "0xFFFFFFFFFFFFFFFF"},
    {UINT64_MAX, 2, "2#" + std::string(64, '1')},
    // No digit set for these bases: written in base 10.
    {42, 0, "42"},
    {42, 1, "42"},
    {42, 37, "42"},
};

}  // namespace

TEST(FormatUnsigned, WritesPrefixDigitsAndNul) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.text);
        char buffer[nVUAPAL000::kFormatUnsignedCapacity + 8];
        // Filled with a nonzero byte so that no zero already there can pass for the terminator.
        std::memset(buffer, 'x', sizeof buffer);
        char* end = nVUAPAL000::formatUnsigned(buffer, c.value, c.base);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(end, buffer + c.text.size());
        // Strictly less, to leave room for the NUL: the longest text, base 2, has 2 + 64 = 66
        // characters.
        EXPECT_LT(c.text.size(), nVUAPAL000::kFormatUnsignedCapacity);
    }
}
