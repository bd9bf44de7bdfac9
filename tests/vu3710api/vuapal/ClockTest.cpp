/*
 * Checks the clock functions, the process's clock scale and the conversion between time units. The
 * first test puts a FakeClock in place for the length of a scope and follows reads, yields and
 * sleeps into it; the next two run on the system clock and take real time. The scale test runs in
 * a child process and reports through its exit code, and the conversion test walks a table of
 * values and units.
 */
#include "vuapal/Clock.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "vu3710api/vuapal/FakeClock.h"
#include "vuapal/ClockScale.h"

using namespace nVUAPAL000;

TEST(Clock, ScopedClockRoutesReadsYieldsAndSleepsToTheReplacement) {
    iClock* system = &activeClock();
    vutest::FakeClock fake;
    fake.now = 1000;
    fake.yieldStep = 5;
    {
        tScopedClock scoped(fake);
        EXPECT_EQ(&activeClock(), &fake);
        EXPECT_EQ(monotonicNanoseconds(), 1000);
        yieldProcessor();
        EXPECT_TRUE(sleepNanoseconds(2000000));
        // The total is 1000 at the start, 5 for the one yield and 2000000 for the sleep, 2001005
        // in all; reading the fake does not move it.
        EXPECT_EQ(monotonicNanoseconds(), 1000 + 5 + 2000000);
        EXPECT_EQ(fake.yields, 1);
        EXPECT_EQ(fake.sleeps, 1);
    }
    EXPECT_EQ(&activeClock(), system);
    // The call returns the clock that was active, and null leaves the system clock in force.
    EXPECT_EQ(replaceClock(nullptr), system);
    EXPECT_EQ(&activeClock(), system);
}

TEST(Clock, SystemClockIsMonotonicAndSleepsAtLeastTheRequestedTime) {
    const int64_t start = monotonicNanoseconds();
    EXPECT_TRUE(sleepNanoseconds(1000000));
    EXPECT_GE(monotonicNanoseconds() - start, 1000000);
    // A zero or negative time counts as a completed sleep, not as a failure.
    EXPECT_TRUE(sleepNanoseconds(0));
    EXPECT_TRUE(sleepNanoseconds(-5));
}

namespace {
// A handler has to be installed because the default action of SIGUSR1 ends the process, and an
// ignored signal would not interrupt the sleep.
void ignoreSignal(int) {}
}  // namespace

TEST(Clock, SystemSleepResumesAfterASignal) {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;  // no SA_RESTART: nanosleep returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    // Taken here because inside the lambda pthread_self would name the interrupter thread.
    const pthread_t sleeper = pthread_self();
    std::thread interrupter([sleeper] {
        // The signal is meant to land early in the 40 ms sleep, leaving about 35 ms that must
        // still be slept.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pthread_kill(sleeper, SIGUSR1);
    });
    const int64_t start = monotonicNanoseconds();
    EXPECT_TRUE(sleepNanoseconds(40000000));
    const int64_t elapsed = monotonicNanoseconds() - start;
    // The join comes before the old action is restored, so the signal cannot arrive once the
    // handler is gone.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(elapsed, 40000000);
}

// The description is set once per process, and other tests of this program
// set it: the check runs in a fresh process.
TEST(ClockScaleDeathTest, IsSetOnceWithNanosecondUnits) {
    // The threadsafe style runs the test program anew for the child. The flag is global, so the
    // old value is put back at the end.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = !clockScaleIsSet();
            std::thread other(initClockScale);
            initClockScale();
            other.join();
            initClockScale();
            const tClockScale& scale = clockScale();
            ok = ok && clockScaleIsSet() &&
                 scale.unitCode == static_cast<uint32_t>(kTimeUnitNanosecond) &&
                 scale.reserved == 0 && scale.multiplier == 1 && scale.unitStep == 1000;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

namespace {

struct UnitCase {
    uint64_t value;
    uint32_t from, to;
    uint64_t expected;
};

// Units are crossed one step at a time: 119 s make 1 min, the rest being dropped. From unit 0 or
// to unit 7 the value comes back unchanged.
constexpr UnitCase kUnitCases[] = {
    {1999999999, kTimeUnitNanosecond, kTimeUnitSecond, 1},  // truncates
    {1, kTimeUnitMillisecond, kTimeUnitMicrosecond, 1000},
    {2, kTimeUnitHour, kTimeUnitSecond, 7200},
    {2, kTimeUnitHour, kTimeUnitNanosecond, 7200000000000},
    {119, kTimeUnitSecond, kTimeUnitMinute, 1},
    {7200000000000, kTimeUnitNanosecond, kTimeUnitHour, 2},
    {5, kTimeUnitSecond, kTimeUnitSecond, 5},
    {UINT64_MAX / 10, kTimeUnitHour, kTimeUnitNanosecond, UINT64_MAX},  // saturates
    {5, 0, kTimeUnitSecond, 5},
    {5, kTimeUnitSecond, 7, 5},
};

}  // namespace

TEST(ClockScale, ConvertsTimeUnitsStepByStep) {
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << "->" << c.to);
        EXPECT_EQ(convertTimeUnits(c.value, c.from, c.to), c.expected);
    }
}
