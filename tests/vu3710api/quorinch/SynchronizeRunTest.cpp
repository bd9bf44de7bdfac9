// The synchronisation library stand-in's synchronisation run and its
// reference-timestamp relay, driven over fake sessions that register their
// callback records with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "vu3710api/quorinch/FakeLockstepSession.h"
#include "vu3710api/quorinch/QuorinStandIn.h"

namespace {

using quorin_test::FakeLockstepSession;
using vutest::OwnedStatus;

// The cast keeps the bits and makes the code negative, -1074101824, to match the signed status
// codes it is compared with.
constexpr int32_t kFetchTimedOut = static_cast<int32_t>(0xBFFA81C0u);
constexpr double kRate = 268435456.0;  // 2^28 Hz: one step of 2^-28 s, exact in binary
// Small multiples such as 103.25 steps are exact too, so the tests can compare seconds with
// EXPECT_EQ and expect whole step counts.
constexpr double kStep = 1.0 / kRate;

class SynchronizeRunTest : public ::testing::Test {
  protected:
    void SetUp() override { QUORIN_REQUIRE_STAND_IN(standIn); }

    // A registered fake session under key.
    FakeLockstepSession& add(uint32_t key) {
        // Each session is held by pointer so that the references handed out by earlier calls stay
        // valid when the vector grows.
        sessions.push_back(std::make_unique<FakeLockstepSession>(key));
        // This is only a default: tests change the rate, the measurements and even the callback
        // records after registration, and count on the run seeing the new values.
        sessions.back()->rate = kRate;
        sessions.back()->registerWith(standIn);
        return *sessions.back();
    }

    void synchronize(uint32_t master, const std::vector<uint32_t>& slaves, vuStatus& status) {
        standIn.synchronize(master, slaves.data(), slaves.size(), &status);
    }

    void expectAllUnlocked() const {
        // A depth of 0 means each lock taken was also released, whatever way the run ended.
        for (const auto& session : sessions) EXPECT_EQ(session->lockDepth, 0) << session->key();
    }

    quorin_test::QuorinStandIn standIn;
    std::vector<std::unique_ptr<FakeLockstepSession>> sessions;
};

TEST_F(SynchronizeRunTest, AMasterAndTwoSlavesGoThroughTheWholeScriptInOrder) {
    FakeLockstepSession& master = add(3);
    FakeLockstepSession& first = add(5);
    FakeLockstepSession& second = add(9);
    // The first entry is what the session measures in the first pass, before any adjustment, and
    // the second what it measures in the pass after it.
    master.tdc = {100 * kStep, 100 * kStep};
    first.tdc = {88 * kStep, 100 * kStep};          // 12 steps behind
    second.tdc = {103.25 * kStep, 100.25 * kStep};  // 3.25 steps ahead
    master.pollsUntilDone = 3;                      // polled until done, logged once
    OwnedStatus status;
    synchronize(3, {5, 9}, status);
    EXPECT_EQ(status.code, 0);
    // One measurement: converters started, the master's pulse, then the reads.
    const std::vector<std::string> measurement{"startTdcMeasurement(3)", "startTdcMeasurement(5)",
                                               "startTdcMeasurement(9)", "sendSyncPulse(3)",
                                               "readTdcMeasurement(3)",  "readTdcMeasurement(5)",
                                               "readTdcMeasurement(9)"};
    // The log is compared as a whole, so order counts: locks are taken master first, attributes
    // are read from all three sessions, and only the slaves get a trigger source written before
    // the commits.
    std::vector<std::string> expected{"lock(3)",
                                      "lock(5)",
                                      "lock(9)",
                                      "getAttributeString(3,4872)",
                                      "getAttributeDouble(3,4932)",
                                      "getAttributeInt32(3,5145)",
                                      "getAttributeString(5,4872)",
                                      "getAttributeDouble(5,4932)",
                                      "getAttributeInt32(5,5145)",
                                      "getAttributeString(9,4872)",
                                      "getAttributeDouble(9,4932)",
                                      "getAttributeInt32(9,5145)",
                                      "setAttributeString(5,5172)",
                                      "setAttributeString(9,5172)",
                                      "commit(3)",
                                      "commit(5)",
                                      "commit(9)"};
    expected.insert(expected.end(), measurement.begin(), measurement.end());
    // The adjustment is the master's time minus the slave's, split into whole steps and a rest.
    // Session 5 gives 100 - 88 = 12 steps and no rest; session 9 gives 100 - 103.25 = -3.25, so -3
    // steps and -0.25 step, which is -9.31323e-10 s.
    expected.insert(expected.end(),
                    {"adjustLockstepCoarse(5,12)", "adjustSampleClockTimebase(5,0)",
                     "adjustLockstepCoarse(9,-3)", "adjustSampleClockTimebase(9,-9.31323e-10)"});
    // The second pass only measures: session 9 is still 0.25 step ahead in it, yet no further
    // adjustment follows.
    expected.insert(expected.end(), measurement.begin(), measurement.end());
    // The slaves are initiated before the master, and the locks are released in the reverse of the
    // order they were taken.
    expected.insert(expected.end(),
                    {"disableTdc(3)", "disableTdc(5)", "disableTdc(9)", "initiate(5)",
                     "initiate(9)", "initiate(3)", "isDone(3)", "isDone(5)", "isDone(9)",
                     "unlock(9)", "unlock(5)", "unlock(3)"});
    EXPECT_EQ(standIn.log(), expected);
    EXPECT_EQ(first.triggerSource, "");
    EXPECT_EQ(second.triggerSource, "");
    EXPECT_EQ(master.triggerSource, "PFI0");  // the master keeps its trigger
    expectAllUnlocked();

    // Both passes are kept per session; a session outside the run has none.
    double seconds = 0.0;
    ASSERT_TRUE(standIn.lastMeasurement(9, 1, &seconds));
    EXPECT_EQ(seconds, 103.25 * kStep);
    ASSERT_TRUE(standIn.lastMeasurement(9, 2, &seconds));
    EXPECT_EQ(seconds, 100.25 * kStep);
    // Passes are numbered from 1 and there are two of them, so asking for a third fails just as
    // asking for an unknown session does.
    EXPECT_FALSE(standIn.lastMeasurement(9, 3, &seconds));
    EXPECT_FALSE(standIn.lastMeasurement(4, 1, &seconds));
}

TEST_F(SynchronizeRunTest, EachSlaveIsAdjustedByWholeStepsOfItsOwnRateAndTheRest) {
    struct Case {
        const char* name;
        double rate;    // of the slave
        double master;  // measurements, seconds
        double slave;
        int32_t steps;
        double residual;
    };
    const double ns = 1e-9;
    const Case cases[] = {
        {"exact, slave behind", 250e6, 60 * ns, 12 * ns, 12, 0.0},
        {"exact, slave ahead", 250e6, 12 * ns, 60 * ns, -12, 0.0},
        {"fraction below a half", 250e6, 9 * ns, 0.0, 2, 1 * ns},
        {"fraction above a half", 250e6, 0.0, 11 * ns, -3, 1 * ns},
        {"a half goes away from zero", 250e6, 6 * ns, 0.0, 2, -2 * ns},
        {"less than a step", 250e6, 1.5 * ns, 0.0, 0, 1.5 * ns},
        {"the slave's own rate", 1e9, 10.25 * ns, 0.0, 10, 0.25 * ns},
        {"no difference", 250e6, 5 * ns, 5 * ns, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.reset();
        sessions.clear();
        add(1).tdc = {c.master};
        FakeLockstepSession& slave = add(2);
        // Only the slave's rate changes while the master keeps kRate, so using the master's rate
        // for the steps would fail the cases. At 1 GHz, 10.25 ns must give 10 steps and 0.25 ns.
        slave.rate = c.rate;
        slave.tdc = {c.slave};
        OwnedStatus status;
        synchronize(1, {2}, status);
        EXPECT_EQ(status.code, 0);
        // Exactly one coarse call is expected even where the count is 0, so an adjustment of
        // nothing is still sent.
        EXPECT_EQ(slave.coarseSteps, (std::vector<int32_t>{c.steps}));
        ASSERT_EQ(slave.timebaseSeconds.size(), 1u);
        // Nanosecond values are not exact in binary, so the rest is compared with a tolerance, a
        // billionth of a nanosecond.
        EXPECT_NEAR(slave.timebaseSeconds[0], c.residual, 1e-18);
    }
}

TEST_F(SynchronizeRunTest, FourSlavesAreEachAdjusted) {
    add(1).tdc = {40 * kStep};
    // Each slave measures as many steps as its key, so each needs a different correction: 40 - 2 =
    // 38 for key 2, down to 35 for key 5.
    for (uint32_t key = 2; key <= 5; ++key) add(key).tdc = {key * kStep};
    OwnedStatus status;
    synchronize(1, {2, 3, 4, 5}, status);
    EXPECT_EQ(status.code, 0);
    // Index 0 is the master, which is not adjusted.
    for (size_t i = 1; i < sessions.size(); ++i) {
        EXPECT_EQ(sessions[i]->coarseSteps,
                  (std::vector<int32_t>{40 - static_cast<int32_t>(sessions[i]->key())}));
    }
    expectAllUnlocked();
}

TEST_F(SynchronizeRunTest, TheFirstFailureEndsTheRunAndReleasesEveryLockTaken) {
    struct Case {
        const char* callback;
        size_t session;  // 0 master, 1 and 2 the slaves (keys 3, 5, 9)
        int32_t code;
        std::vector<std::string> tail;  // the log from the failed call on
        size_t adjusted;                // slaves that saw an adjustment
    };
    // After the failing call only unlocks may follow. A session whose own lock failed is not
    // unlocked, so the first case has no unlock(9). Slaves are adjusted one after the other, so a
    // timebase failure on session 5 leaves session 9 untouched, while a failure in isDone comes
    // after both were adjusted.
    const Case cases[] = {
        {"lock", 2, -1074118800, {"lock(9)", "unlock(5)", "unlock(3)"}, 0},
        {"commit", 0, -1074118801, {"commit(3)", "unlock(9)", "unlock(5)", "unlock(3)"}, 0},
        {"readTdcMeasurement",
         2,
         kFetchTimedOut,
         {"readTdcMeasurement(9)", "unlock(9)", "unlock(5)", "unlock(3)"},
         0},
        {"adjustSampleClockTimebase",
         1,
         -1074118802,
         {"adjustSampleClockTimebase(5,0)", "unlock(9)", "unlock(5)", "unlock(3)"},
         1},
        {"isDone", 1, -1074118803, {"isDone(5)", "unlock(9)", "unlock(5)", "unlock(3)"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        standIn.reset();
        sessions.clear();
        add(3).tdc = {10 * kStep};
        add(5).tdc = {8 * kStep};
        add(9).tdc = {8 * kStep};
        // The fake fails the callback of this name with the given code, which the run must hand
        // back unchanged.
        sessions[c.session]->failing[c.callback] = c.code;
        OwnedStatus status;
        synchronize(3, {5, 9}, status);
        EXPECT_EQ(status.code, c.code);
        const std::vector<std::string> log = standIn.log();
        // A log shorter than the tail would make the iterator arithmetic below start before the
        // beginning, so the test stops here instead.
        ASSERT_GE(log.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - c.tail.size(), log.end()), c.tail);
        expectAllUnlocked();
        EXPECT_EQ(!sessions[1]->coarseSteps.empty(), c.adjusted >= 1);
        EXPECT_EQ(!sessions[2]->coarseSteps.empty(), c.adjusted >= 2);
    }
}

TEST_F(SynchronizeRunTest, AFailedMeasurementAdjustsAndInitiatesNothing) {
    add(3);
    add(5);
    FakeLockstepSession& second = add(9);
    second.failing["readTdcMeasurement"] = kFetchTimedOut;
    OwnedStatus status;
    synchronize(3, {5, 9}, status);
    EXPECT_EQ(status.code, kFetchTimedOut);
    for (const std::string& line : standIn.log()) {
        EXPECT_EQ(line.find("adjust"), std::string::npos) << line;
        EXPECT_EQ(line.find("initiate"), std::string::npos) << line;
    }
    expectAllUnlocked();
    double seconds = 0.0;
    // The sessions are read in order, so session 5 has its first measurement by the time session 9
    // fails; the second pass never takes place.
    EXPECT_TRUE(standIn.lastMeasurement(5, 1, &seconds));
    EXPECT_FALSE(standIn.lastMeasurement(9, 1, &seconds));
    EXPECT_FALSE(standIn.lastMeasurement(3, 2, &seconds));
}

TEST_F(SynchronizeRunTest, ASessionThatNeverFinishesEndsTheWaitWithATimeout) {
    add(3);
    // With a count of 0 the fake never reports done, so only the time limit can end the wait.
    add(5).pollsUntilDone = 0;
    standIn.setDoneTimeout(20);
    OwnedStatus status;
    synchronize(3, {5}, status);
    EXPECT_EQ(status.code, VUQUORIN_STANDIN_DONE_TIMEOUT);
    // This has to be an ASSERT, since building a string from a null pointer is undefined.
    ASSERT_NE(status.jsonText(), nullptr);
    EXPECT_NE(std::string(status.jsonText()).find("session 5"), std::string::npos);
    expectAllUnlocked();
}

// Without a rate the difference cannot be turned into steps, so the run ends before the slave's
// coarse adjustment. The locks were already taken by then, which is why the log must end with the
// master's unlock.
TEST_F(SynchronizeRunTest, ASlaveWithoutATimebaseRateIsNotAdjusted) {
    add(3);
    add(5).rate = 0.0;
    OwnedStatus status;
    synchronize(3, {5}, status);
    EXPECT_EQ(status.code, VUQUORIN_STANDIN_INVALID_TIMEBASE_RATE);
    EXPECT_TRUE(sessions[1]->coarseSteps.empty());
    EXPECT_EQ(standIn.log().back(), "unlock(3)");
    expectAllUnlocked();
}

TEST_F(SynchronizeRunTest, BadArgumentsAreRefusedBeforeAnyCall) {
    add(3);
    add(5);
    FakeLockstepSession& noAdjustment = add(7);
    noAdjustment.functions.adjustment = {nullptr, nullptr};
    FakeLockstepSession& noLock = add(8);
    noLock.functions.clientLock = {nullptr, nullptr};
    const uint32_t slaves[] = {5};
    const uint32_t twice[] = {5, 5};
    const uint32_t withMaster[] = {5, 3};
    // The first key is valid and the second is not registered: all keys have to be checked before
    // the first callback, or session 5 would show up in the log.
    const uint32_t unknown[] = {5, 6};
    const uint32_t adjustmentless[] = {7};
    const uint32_t lockless[] = {8};
    struct Case {
        const char* name;
        uint32_t master;
        const uint32_t* slaves;
        size_t count;
        int32_t code;
    };
    const Case cases[] = {
        {"null slave keys", 3, nullptr, 1, VUQUORIN_STANDIN_INVALID_ARGUMENT},
        {"a slave twice", 3, twice, 2, VUQUORIN_STANDIN_INVALID_ARGUMENT},
        {"the master among the slaves", 3, withMaster, 2, VUQUORIN_STANDIN_INVALID_ARGUMENT},
        {"an unregistered master", 4, slaves, 1, VUQUORIN_STANDIN_NOT_REGISTERED},
        {"an unregistered slave", 3, unknown, 2, VUQUORIN_STANDIN_NOT_REGISTERED},
        {"a slave without adjustment", 3, adjustmentless, 1, VUQUORIN_STANDIN_MISSING_CALLBACK},
        {"a session without lock pair", 3, lockless, 1, VUQUORIN_STANDIN_MISSING_CALLBACK},
        {"a master without lock pair", 8, slaves, 1, VUQUORIN_STANDIN_MISSING_CALLBACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStatus status;
        standIn.synchronize(c.master, c.slaves, c.count, &status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_NE(status.jsonText(), nullptr);
        // The log is not reset between the cases, so a single callback from one of them would also
        // fail those after it.
        EXPECT_TRUE(standIn.log().empty());
    }
    // A master without adjustment is fine: only slaves are adjusted.
    OwnedStatus status;
    standIn.synchronize(7, slaves, 1, &status);
    EXPECT_EQ(status.code, 0);

    // A failed status or none at all: nothing is called.
    const size_t logged = standIn.log().size();
    OwnedStatus failed;
    failed.code = -5;
    standIn.synchronize(3, slaves, 1, &failed);
    EXPECT_EQ(failed.code, -5);
    standIn.synchronize(3, slaves, 1, nullptr);
    EXPECT_EQ(standIn.log().size(), logged);
    expectAllUnlocked();
}

TEST_F(SynchronizeRunTest, TheMasterAloneIsRunWithoutAdjustment) {
    add(3);
    OwnedStatus status;
    // Null keys are accepted together with a count of 0; with a count of 1 they are an invalid
    // argument.
    standIn.synchronize(3, nullptr, 0, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(standIn.log().front(), "lock(3)");
    EXPECT_EQ(standIn.log().back(), "unlock(3)");
}

TEST_F(SynchronizeRunTest, TheLogHoldsTheCallThroughControlsAndIsCutToTheBuffer) {
    add(3);
    OwnedStatus status;
    bool done = false;
    ASSERT_TRUE(standIn.isDone(3, &done, &status));
    ASSERT_TRUE(standIn.adjustLockstepCoarse(3, -4, &status));
    ASSERT_TRUE(standIn.setAttributeString(3, "", 5172, "", &status));
    EXPECT_FALSE(standIn.isDone(4, &done, &status));  // not registered: not logged
    EXPECT_EQ(standIn.log(), (std::vector<std::string>{"isDone(3)", "adjustLockstepCoarse(3,-4)",
                                                       "setAttributeString(3,5172)"}));
    char text[8] = "xxxxxxx";
    // The return value is the full length, whatever the buffer holds: 9 + 26 + 26 characters and
    // three newlines make 64. Of these, 7 fit into the 8 bytes, followed by the terminator.
    EXPECT_EQ(standIn.callbackLog(text, sizeof text), 64u);
    EXPECT_STREQ(text, "isDone(");
    EXPECT_EQ(standIn.callbackLog(text, 0), 64u);
    standIn.reset();
    EXPECT_EQ(standIn.callbackLog(nullptr, 0), 0u);
}

TEST_F(SynchronizeRunTest, ReferenceTimestampsAreRelayedToTheMastersAdjuster) {
    FakeLockstepSession& master = add(3);
    master.timestampAvailable = true;
    master.timestampNumerator = 250;
    master.timestampDenominator = 3;
    FakeLockstepSession& adjusterless = add(4);
    adjusterless.extra.timestampAdjuster = {nullptr, nullptr};
    standIn.setRefTimestamp(3, 7, 11, 13);

    struct Case {
        const char* name;
        uint32_t key;
        uint32_t record;
        bool available;
        uint64_t numerator;
        uint64_t denominator;
        std::vector<std::string> log;
    };
    // An entry set by the test for the same key and record is answered without asking the
    // adjuster, so the log stays empty although the master could supply 250/3. Record 5 has no
    // such entry and is relayed.
    const Case cases[] = {
        {"a test's entry wins", 3, 7, true, 11, 13, {}},
        {"relayed to the adjuster", 3, 5, true, 250, 3, {"getTimestampAdjustment(3,5)"}},
        {"no registration", 6, 5, false, 0, 1, {}},
        {"no adjuster", 4, 5, false, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset also drops the registrations and the test's entry, so both are made again for
        // each case.
        standIn.reset();
        master.registerWith(standIn);
        adjusterless.registerWith(standIn);
        standIn.setRefTimestamp(3, 7, 11, 13);
        // The cases without a timestamp expect to find these same values, 0 and 1, afterwards.
        uint64_t numerator = 0;
        uint64_t denominator = 1;
        OwnedStatus status;
        const uint32_t answer =
            standIn.getRefTimestamp(c.key, c.record, &numerator, &denominator, &status);
        EXPECT_EQ(answer, c.available ? 0xA5A5A501u : 0u);
        EXPECT_EQ(numerator, c.numerator);
        EXPECT_EQ(denominator, c.denominator);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(standIn.log(), c.log);
    }

    // Not available yet, and an error of the adjuster: both not available.
    master.timestampAvailable = false;
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    OwnedStatus status;
    // The registration of the last case is still in place, so the adjuster is asked again. Both
    // calls answer 0; only the status tells a timestamp that is not there yet (code 0) from a
    // failed adjuster (its own code).
    EXPECT_EQ(standIn.getRefTimestamp(3, 5, &numerator, &denominator, &status), 0u);
    EXPECT_EQ(status.code, 0);
    master.failing["getTimestampAdjustment"] = kFetchTimedOut;
    EXPECT_EQ(standIn.getRefTimestamp(3, 5, &numerator, &denominator, &status), 0u);
    EXPECT_EQ(status.code, kFetchTimedOut);
    EXPECT_EQ(numerator, 0u);
}

}  // namespace
