/*
 * Checks that Unix time becomes seconds shifted by 2082844800 plus a 64-bit binary fraction. A
 * table drives the plain conversion. The clock test reads a fake clock while tScopedClock is in
 * scope, then compares with std::time after it ends.
 */
#include "vuapal/AbsoluteTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "vu3710api/vuapal/FakeClock.h"

using namespace nVUAPAL000;

namespace {

struct UnixCase {
    int64_t seconds, nanoseconds;
    int64_t expectedSeconds;
    uint64_t expectedFraction;
};

// Each nanosecond adds 18446744073, the whole part of 2^64 / 1e9, so 500000000 gives
// 9223372036500000000.
constexpr UnixCase kUnixCases[] = {
    {0, 0, 2082844800, 0},
    {0, 500000000, 2082844800, 9223372036500000000ULL},  // just below 2^63
    {1, 999999999, 2082844801, 999999999ULL * 18446744073ULL},
    {1700000000, 1, 1700000000 + 2082844800LL, 18446744073ULL},
    // Only the low 32 bits of the Unix seconds count, taken as unsigned.
    {(int64_t{1} << 32) + 5, 0, 5 + 2082844800LL, 0},
    {-1, 0, 0xFFFFFFFFLL + 2082844800LL, 0},
};

}  // namespace

TEST(AbsoluteTime, ConvertsUnixTime) {
    for (const UnixCase& c : kUnixCases) {
        SCOPED_TRACE(testing::Message() << c.seconds << "." << c.nanoseconds);
        const tAbsoluteTime time = absoluteTimeFromUnix(c.seconds, c.nanoseconds);
        EXPECT_EQ(time.seconds, c.expectedSeconds);
        EXPECT_EQ(time.fraction, c.expectedFraction);
    }
    // Rounding that factor down keeps the largest fraction from wrapping past 64 bits.
    EXPECT_LT(absoluteTimeFromUnix(0, 999999999).fraction, ~uint64_t{0});
}

TEST(AbsoluteTime, CurrentTimeReadsTheActiveClock) {
    vutest::FakeClock fake;
    fake.wallClock = timespec{0, 250000000};
    {
        tScopedClock scoped(fake);
        tAbsoluteTime time{1, 1};
        EXPECT_EQ(&currentAbsoluteTime(time), &time);
        EXPECT_EQ(time.seconds, 2082844800);
        EXPECT_EQ(time.fraction, 250000000ULL * 18446744073ULL);
    }
    tAbsoluteTime now{};
    const int64_t before = static_cast<int64_t>(std::time(nullptr)) + kUnixEpochSeconds;
    currentAbsoluteTime(now);
    EXPECT_GE(now.seconds, before);
    // Allows five seconds for a slow run between the two readings.
    EXPECT_LE(now.seconds, before + 5);
}
