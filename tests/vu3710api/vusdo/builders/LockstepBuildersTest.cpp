// The Lockstep builders: trigger roles, the reference-to-reference holdoff and
// the minimum timebase adjustment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vusdo/builders/LockstepRefToRefHoldoffBuilder.h"
#include "vusdo/builders/LockstepTriggerBuilder.h"
#include "vusdo/builders/MinLockstepTimebaseAdjustmentBuilder.h"

namespace {

using namespace builders_test;

TEST(LockstepTriggerBuilder, TellsWhetherTheTriggerIsSynchronisedAndWhoIsMaster) {
    // The master attribute is an unsigned session identifier; the session
    // identifier is signed, so the comparison must not wrap either one.
    struct Case {
        int32_t session;
        unsigned int master;
        bool lockstep;
        bool isMaster;
    };
    // A master of 0 means no Lockstep at all; any other value turns it on, and the device is
    // master when the identifiers match as numbers. Comparing int with unsigned directly would
    // convert -1 to 0xFFFFFFFF and INT32_MIN to 0x80000000 and wrongly report a master in those
    // two rows. INT32_MAX has the same value in both types and matches.
    const Case cases[] = {
        {7, 0u, false, false},
        {7, 7u, true, true},
        {7, 3u, true, false},
        {0, 0u, false, false},  // identifier 0 never makes the device master
        {-1, 0xFFFFFFFFu, true, false},
        {INT32_MAX, 0x7FFFFFFFu, true, true},
        {INT32_MIN, 0x80000000u, true, false},
    };
    for (const Case& c : cases) {
        // The session identifier is a constructor argument, so each row needs its own builder and,
        // with it, a new bench.
        RuleBench bench;
        auto& master = bench.node<unsigned int>();
        // Both outputs start as the opposite of what is expected, so a resolve that leaves one
        // unwritten fails the row.
        auto& isLockstep = bench.node<bool>(!c.lockstep);
        auto& isMaster = bench.node<bool>(!c.isMaster);
        vusdo::LockstepTriggerBuilder builder(bench.root, master, c.session, isLockstep, isMaster);
        EXPECT_EQ(builder.getName(), "Lockstep Trigger Builder");
        master.put(c.master);
        builder.resolve();
        EXPECT_EQ(isLockstep.value(), c.lockstep) << c.session << " " << c.master;
        EXPECT_EQ(isMaster.value(), c.isMaster) << c.session << " " << c.master;
    }
}

class LockstepRefToRefHoldoffBuilderTest : public ::testing::Test {
  protected:
    RuleBench bench;
    TestNode<double>& sampleRate = bench.node<double>(1e9);
    TestNode<double>& clockRate = bench.node<double>(2.5e8);
    TestNode<double>& holdoff = bench.node<double>(0.0);
    TestNode<unsigned long>& pretrigger = bench.node<unsigned long>(0);
    TestNode<unsigned long>& posttrigger = bench.node<unsigned long>(0);
    TestNode<unsigned int>& ready = bench.node<unsigned int>(25);
    TestNode<unsigned int>& dead = bench.node<unsigned int>(50);
    TestAttribute<double>& lockstepHoldoff = bench.attribute<double>(8639, 0.0);
    TestNode<int>& samplesPerClock = bench.node<int>(4);
    TestNode<unsigned int>& interleave = bench.node<unsigned int>(2);
    // The builder is the last member because its initialiser uses the bench and all the nodes
    // above. The nodes are passed by position and several share a type, so swapping ready and dead
    // would compile and just shift the result. The final 2 is the channel count.
    vusdo::LockstepRefToRefHoldoffBuilder builder{
        bench.root,
        {sampleRate, clockRate, holdoff, pretrigger, posttrigger, ready, dead, lockstepHoldoff,
         samplesPerClock, interleave},
        2};
};

TEST_F(LockstepRefToRefHoldoffBuilderTest, RaisesTheHoldoffToOneSynchronisedRecord) {
    EXPECT_EQ(builder.getName(), "Lockstep Start Trigger To Reference Trigger Holdoff Builder");
    struct Case {
        unsigned long pretrigger;
        unsigned long posttrigger;
        unsigned int interleave;
        double holdoff;
        double expected;
    };
    // Padding: 2 channels x 4 samples / interleave, on each side that has samples.
    const Case cases[] = {
        {0, 0, 2, 0.0, 0 / 1e9 + 50 / 2.5e8 + 25 / 2.5e8},
        {100, 0, 2, 0.0, 104 / 1e9 + 50 / 2.5e8 + 25 / 2.5e8},
        {100, 200, 2, 0.0, 308 / 1e9 + 50 / 2.5e8 + 25 / 2.5e8},
        {100, 200, 0, 0.0, 300 / 1e9 + 50 / 2.5e8 + 25 / 2.5e8},
        {100, 200, 2, 1e-3, 1e-3},
    };
    // With 2 channels, 4 samples per clock and interleave 2 the padding is 4 per side: 100 and 200
    // become 104 + 204 = 308 samples. A side without samples gets none, and interleave 0 gives no
    // padding instead of a division by zero. Dead and ready time add 200 ns + 100 ns, so that row
    // comes to 608 ns, and a holdoff of 1 ms stays because it is longer.
    for (const Case& c : cases) {
        pretrigger.put(c.pretrigger);
        posttrigger.put(c.posttrigger);
        interleave.put(c.interleave);
        holdoff.put(c.holdoff);
        builder.resolve();
        EXPECT_EQ(lockstepHoldoff.coerced(), c.expected) << c.pretrigger << " " << c.posttrigger;
    }
}

TEST(MinLockstepTimebaseAdjustmentBuilder, UsesOneSamplePeriodOnlyForAUserOffset) {
    RuleBench bench;
    auto& offset = bench.attribute<double>(1150374, 0.0);
    auto& period = bench.attribute<double>(12380, 0.0);
    auto& adjustment = bench.attribute<double>(8982, 2e-12);
    vusdo::minLockstepTimebaseAdjustmentBuilder builder(bench.root, offset, period, adjustment);
    EXPECT_EQ(builder.getName(), "Min Lockstep Timebase Adjustment Builder");
    // The period is set after the builder was constructed and still takes effect, because it is
    // read on resolve.
    period.setCoerced(1e-9);

    builder.resolve();
    EXPECT_EQ(adjustment.coerced(), 2e-12);
    offset.setByUser(1e-10);
    builder.resolve();
    EXPECT_EQ(adjustment.coerced(), 1e-9);
    // The offset has the same value as before but is no longer the user's, so the adjustment goes
    // from 1e-9 back to its initial 2e-12. Who set the offset decides, not how large it is.
    offset.setInternally(1e-10);
    builder.resolve();
    EXPECT_EQ(adjustment.coerced(), 2e-12);
}

}  // namespace
