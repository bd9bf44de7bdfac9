/*
 * Checks which modes WaitStrategy accepts, how it refuses the others, and that its pauses go
 * through the library's replaceable clock, where a fake can count them.
 */
#include "vumrecacq/WaitStrategy.h"

#include <gtest/gtest.h>

#include "RaisedEngineError.h"
#include "vu3710api/vuapal/FakeClock.h"

namespace {

using vumrecacq::WaitStrategy;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

TEST(WaitStrategyTest, ModesAndRefusals) {
    WaitStrategy strategy(0);
    for (int mode : {0, 1, 2}) {
        strategy.setMode(mode);
        EXPECT_EQ(strategy.mode(), mode);
        strategy.wait();
    }
    // Mode 3 is recognised but not implemented, so its error differs from the one for -1 and 4,
    // which are out of range.
    auto raised = raisedBy([&] { strategy.setMode(3); });
    EXPECT_EQ(raised.code, -52002);
    EXPECT_TRUE(raised.has(debugMember("wait strategy not implemented"))) << raised.json;
    for (int mode : {-1, 4}) {
        raised = raisedBy([&] { strategy.setMode(mode); });
        EXPECT_EQ(raised.code, -52005);
        EXPECT_TRUE(raised.has(debugMember("unsupported wait strategy")));
    }
    EXPECT_EQ(strategy.mode(), 2);  // a refused mode leaves the old one
    EXPECT_ANY_THROW(WaitStrategy{3});
}

TEST(WaitStrategyTest, PausesThroughTheLibrarysClock) {
    vutest::FakeClock clock;
    // Declared after the clock, so it is destroyed first and never outlives it.
    nVUAPAL000::tScopedClock scope{clock};
    WaitStrategy strategy(WaitStrategy::kYield);
    strategy.wait();
    EXPECT_EQ(clock.yields.load(), 1);
    strategy.setMode(WaitStrategy::kSleep1ms);
    strategy.wait();
    EXPECT_EQ(clock.sleeps.load(), 1);
    EXPECT_EQ(clock.sleptNanoseconds.load(), 1000000);
    strategy.setMode(WaitStrategy::kNoPause);
    strategy.wait();
    // Both counters keep their earlier values: this mode neither yields nor sleeps.
    EXPECT_EQ(clock.yields.load(), 1);
    EXPECT_EQ(clock.sleeps.load(), 1);
}

}  // namespace
