/*
 * Drives the fetch timer with a fake clock that counts nanoseconds. The timeout is given in
 * seconds, and the remaining time comes back in whole milliseconds: -1 waits for ever, zero and
 * other negatives expire at once, and positive values count down.
 */
#include "vusdo/fetch/FetchTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vuapal/FakeClock.h"

namespace {

class FetchTimerTest : public ::testing::Test {
  protected:
    vutest::FakeClock clock;
    // Built from clock, so it has to be declared after it.
    nVUAPAL000::tScopedClock scoped{clock};
};

TEST_F(FetchTimerTest, MinusOneNeverExpires) {
    vusdo::FetchTimer timer(-1);
    clock.now += 1000000000000;
    EXPECT_EQ(timer.getRemainingMilliseconds(), -1);
    EXPECT_FALSE(timer.isExpired());
}

TEST_F(FetchTimerTest, ZeroAndNegativeValuesAreImmediate) {
    for (double seconds : {0.0, -0.5, -2.0}) {
        vusdo::FetchTimer timer(seconds);
        EXPECT_EQ(timer.getRemainingMilliseconds(), 0) << seconds;
        EXPECT_TRUE(timer.isExpired()) << seconds;
    }
}

TEST_F(FetchTimerTest, FiniteTimeoutCountsDownAndNeverReportsZeroLeft) {
    vusdo::FetchTimer timer(5);
    clock.now += 1000000000;
    EXPECT_EQ(timer.getRemainingMilliseconds(), 4000);
    EXPECT_FALSE(timer.isExpired());
    clock.now += 3999999999;
    // One nanosecond is left and is rounded up to 1 ms.
    EXPECT_EQ(timer.getRemainingMilliseconds(), 1);
    EXPECT_FALSE(timer.isExpired());
    clock.now += 1200000001;  // 5.2 s in all
    // Past the deadline the answer is still 1, so only isExpired tells that time is up.
    EXPECT_EQ(timer.getRemainingMilliseconds(), 1);
    EXPECT_TRUE(timer.isExpired());

    vusdo::FetchTimer largest(2147483.647);
    // The longest timeout is 2^31 - 1 ms; one millisecond more is refused in the next test.
    EXPECT_EQ(largest.getRemainingMilliseconds(), 2147483647);
}

TEST_F(FetchTimerTest, TimeoutsOutOfRangeOrNotANumberAreRefused) {
    const auto tooLong = atat_test::captureError([] { vusdo::FetchTimer timer(2147483.648); });
    EXPECT_EQ(tooLong.code, static_cast<int32_t>(0xBFFA0010u));
    ASSERT_EQ(tooLong.entries.size(), 2u);
    EXPECT_NE(tooLong.entries[0].find("kUsageTypeSpecifiedTimeout"), std::string::npos);
    EXPECT_NE(tooLong.entries[1].find("kUsageTypeMaxValue"), std::string::npos);

    const auto notANumber = atat_test::captureError([] { vusdo::FetchTimer timer(NAN); });
    EXPECT_EQ(notANumber.code, static_cast<int32_t>(0xBFFA0010u));
    // Not a number exceeds no limit, so no maximum is reported.
    ASSERT_EQ(notANumber.entries.size(), 1u);
    EXPECT_NE(notANumber.entries[0].find("kUsageTypeSpecifiedTimeout"), std::string::npos);
}

}  // namespace
