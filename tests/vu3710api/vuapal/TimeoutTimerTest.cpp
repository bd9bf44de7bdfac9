/*
 * Checks tTimeoutTimer and Deadline's sleep on a clock that the test moves by hand, so no test
 * really waits.
 */
#include "vuapal/TimeoutTimer.h"

#include <gtest/gtest.h>

#include "vu3710API/hardware/Deadline.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuapal/ClockScale.h"

namespace {

using nVUAPAL000::tTimeoutTimer;

class TimeoutTimerTest : public testing::Test {
  protected:
    vutest::FakeClock clock;
    // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
    // ends while the clock still exists.
    nVUAPAL000::tScopedClock scoped{clock};
};

TEST_F(TimeoutTimerTest, TimeOutsBecomeClockTicksPlusOne) {
    EXPECT_EQ(tTimeoutTimer::timeoutTicks(1000), 1000000001u);
    EXPECT_EQ(tTimeoutTimer::timeoutTicks(0), 1u);
    EXPECT_EQ(tTimeoutTimer::timeoutTicks(-5), 1u);
    // The product does not fit in 32 bits, so it is formed in 64.
    EXPECT_EQ(tTimeoutTimer::timeoutTicks(INT32_MAX), uint64_t{INT32_MAX} * 1000000 + 1);
    EXPECT_EQ(tTimeoutTimer::clockUnit(), nVUAPAL000::kTimeUnitNanosecond);
}

TEST_F(TimeoutTimerTest, ElapsedTimeIsCountedInTheTimersUnit) {
    clock.now = 5000000000;
    tTimeoutTimer timer;
    timer.begin(3, nVUAPAL000::kTimeUnitMillisecond);
    // One nanosecond short of 3 ms: elapsed rounds down to 2, and the next nanosecond expires the
    // timer.
    clock.advance(2999999);
    EXPECT_EQ(timer.elapsed(), 2u);
    EXPECT_FALSE(timer.expired());
    clock.advance(1);
    EXPECT_TRUE(timer.expired());
}

TEST_F(TimeoutTimerTest, SleepUntilExpiredSleepsTheWholeMillisecondsLeft) {
    tTimeoutTimer timer;
    timer.begin(7, nVUAPAL000::kTimeUnitMillisecond);
    clock.advance(2000000);
    vu3710API::Deadline::sleepUntilExpired(timer);
    EXPECT_EQ(clock.sleeps, 1);
    // Of 7 ms, 2 have passed, so 5 ms are slept in a single call.
    EXPECT_EQ(clock.sleptNanoseconds, 5000000);
    EXPECT_TRUE(timer.expired());

    // Already expired: no sleep.
    vu3710API::Deadline::sleepUntilExpired(timer);
    EXPECT_EQ(clock.sleeps, 1);
}

}  // namespace
