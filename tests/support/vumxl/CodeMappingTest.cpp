/*
 * Checks the translation of error codes between the -52000 family and its 0xBFFA form, in both
 * directions and on a whole status. Magnitudes 52000 to 52256 map by offset and go back unchanged,
 * while one further pair is mapped in one direction only. Codes outside these pass through as they
 * are.
 */
#include "support/vumxl/CodeMapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/PlatformTesting.h"

namespace {

constexpr int32_t code(uint32_t bits) {
    return static_cast<int32_t>(bits);
}

// The magnitude less 52000 is added to 0x9400 in the low half: 52005 gives 0x9405 and 52256 gives
// 0x9500. Positive codes differ only in a clear top bit, 0x3FFA instead of 0xBFFA. The smallest
// int32_t is included because its magnitude does not fit the type.
TEST(CodeMapping, MapsThePlatformRangeAndTheSpecialPair) {
    struct {
        int32_t in;
        int32_t mapped;
    } const cases[] = {
        {-52000, code(0xBFFA9400u)},
        {-52005, code(0xBFFA9405u)},
        {-52256, code(0xBFFA9500u)},
        {52000, code(0x3FFA9400u)},
        {52256, code(0x3FFA9500u)},
        {-51999, -51999},
        {-52257, -52257},
        {0, 0},
        {code(0xBFFA8117u), code(0xBFFA2003u)},
        {code(0xBFFA0010u), code(0xBFFA0010u)},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vumxl::mapErrorCode(c.in), c.mapped);
    }
}

TEST(CodeMapping, UnmapsTheRangeButNotTheSpecialPair) {
    EXPECT_EQ(vumxl::unmapErrorCode(code(0xBFFA9405u)), -52005);
    EXPECT_EQ(vumxl::unmapErrorCode(code(0x3FFA9500u)), 52256);
    EXPECT_EQ(vumxl::unmapErrorCode(code(0xBFFA2003u)), code(0xBFFA2003u));
    // 0xBFFA9501 lies one past the end of the mapped range.
    EXPECT_EQ(vumxl::unmapErrorCode(code(0xBFFA9501u)), code(0xBFFA9501u));
    EXPECT_EQ(vumxl::unmapErrorCode(-52005), -52005);
    for (int32_t magnitude = 52000; magnitude <= 52256; ++magnitude) {
        EXPECT_EQ(vumxl::unmapErrorCode(vumxl::mapErrorCode(-magnitude)), -magnitude);
        EXPECT_EQ(vumxl::unmapErrorCode(vumxl::mapErrorCode(magnitude)), magnitude);
    }
}

TEST(CodeMapping, MapStatusCodeKeepsTheContext) {
    vutest::OwnedStatus status;
    status.setCodeWithContext(-52006, {"f.cpp", 1, nullptr, "vuapalerr_resourceNotFound"});
    const std::string before = status.json;
    vumxl::mapStatusCode(status);
    EXPECT_EQ(status.code, code(0xBFFA9406u));
    EXPECT_EQ(before, status.json);
}

}  // namespace
