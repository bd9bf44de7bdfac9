/*
 * Checks the session state machine as a ladder of levels 1, 2, 4 and 8, climbed by verify, commit
 * and initiate and descended by abort, uncommit and invalidate. A table gives the delegate steps
 * and final state for six requests from five starts, and one test runs it with a new machine per
 * cell. Other tests make steps fail: a failed step up stops at the level reached, a failed step
 * down still lowers the state.
 */
#include "amiss/sessionState/SmartSessionStateTransition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vu3710api/amiss/StateDoubles.h"
#include "vu3710api/atat/ErrorJson.h"

namespace smart_session_state_transition_test {

namespace {

using amiss::SmartSessionStateTransition;
using amiss_test::FakeHardwareIsDone;
using amiss_test::LoggingDelegate;
using amiss_test::StepFailure;

constexpr int32_t kRunning = static_cast<int32_t>(0xBFFA4009u);

using Request = void (SmartSessionStateTransition::*)();

struct Move {
    const char* name;
    Request request;
    // Per start: state 1, 2, 4, 8 with the hardware done, 8 still running.
    // "<delegate steps>;<final state>" or "refused".
    const char* outcomes[5];
};

// The columns pair by position with kStarts, so both must change together. "verify,commit;4" for
// commit from state 1 means that the delegate logs verify, then commit, and the state ends at 4;
// nothing before the semicolon means no delegate call. While the hardware runs, verify passes
// without a step and abort is carried out; the other four are refused.
const Move kMoves[] = {
    {"verify", &SmartSessionStateTransition::verify, {"verify;2", ";2", ";4", ";8", ";8"}},
    {"invalidate",
     &SmartSessionStateTransition::invalidate,
     {";1", "invalidate;1", "uncommit,invalidate;1", "abort,uncommit,invalidate;1", "refused"}},
    {"commit",
     &SmartSessionStateTransition::commit,
     {"verify,commit;4", "commit;4", ";4", "abort;4", "refused"}},
    {"uncommit",
     &SmartSessionStateTransition::uncommit,
     {";1", ";2", "uncommit;2", "abort,uncommit;2", "refused"}},
    {"initiate",
     &SmartSessionStateTransition::initiate,
     {"verify,commit,initiate;8", "commit,initiate;8", "initiate;8", "abort,initiate;8",
      "refused"}},
    {"abort", &SmartSessionStateTransition::abort, {";1", ";2", ";4", "abort;4", "abort;4"}},
};

struct Start {
    const char* name;
    Request reach;  // null: stay in state 1
    bool hardwareDone;
};

const Start kStarts[] = {
    {"from 1", nullptr, true},
    {"from 2", &SmartSessionStateTransition::verify, true},
    {"from 4", &SmartSessionStateTransition::commit, true},
    {"from 8, done", &SmartSessionStateTransition::initiate, true},
    {"from 8, running", &SmartSessionStateTransition::initiate, false},
};

// The comma goes in front of a step once text holds something: {"abort", "uncommit"} gives
// "abort,uncommit", an empty log gives "".
std::string joined(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps) text += (text.empty() ? "" : ",") + step;
    return text;
}

TEST(SmartSessionStateTransitionTest, NewMachineIsUnverifiedAndIdle) {
    LoggingDelegate delegate;
    FakeHardwareIsDone hardware;
    SmartSessionStateTransition transition(kRunning, hardware, delegate);
    EXPECT_EQ(transition.getState(), 1);
    EXPECT_TRUE(delegate.log.empty());
}

TEST(SmartSessionStateTransitionTest, MoveTable) {
    for (const Move& move : kMoves) {
        for (int column = 0; column < 5; ++column) {
            const Start& start = kStarts[column];
            SCOPED_TRACE(std::string(move.name) + " " + start.name);
            LoggingDelegate delegate;
            FakeHardwareIsDone hardware;
            SmartSessionStateTransition transition(kRunning, hardware, delegate);
            if (start.reach != nullptr) (transition.*start.reach)();
            // Set only after the start is reached, so the climb to 8 is made with the hardware
            // done and just the request under test meets a running one.
            hardware.done = start.hardwareDone;
            delegate.log.clear();
            const int32_t before = transition.getState();

            const std::string outcome = move.outcomes[column];
            // A refusal must come before any step: the log stays empty and the state is unchanged.
            if (outcome == "refused") {
                auto error = atat_test::captureError([&] { (transition.*move.request)(); });
                EXPECT_EQ(error.code, kRunning);
                EXPECT_EQ(error.errorConstant, "errorDeviceIsRunning");
                EXPECT_EQ(error.component, "vu3710api");
                EXPECT_EQ(error.entries, (std::vector<std::string>{"comment Session State: 8"}));
                EXPECT_TRUE(delegate.log.empty());
                EXPECT_EQ(transition.getState(), before);
            } else {
                (transition.*move.request)();
                // For "uncommit,invalidate;1" split is 19: the first 19 characters are the steps,
                // the text from 20 on is the state. For ";1" split is 0 and the expected log is
                // empty.
                const size_t split = outcome.find(';');
                EXPECT_EQ(joined(delegate.log), outcome.substr(0, split));
                EXPECT_EQ(transition.getState(), std::stoi(outcome.substr(split + 1)));
            }
        }
    }
}

TEST(SmartSessionStateTransitionTest, FailingDownwardStepStillReachesTheTarget) {
    LoggingDelegate delegate;
    FakeHardwareIsDone hardware;
    SmartSessionStateTransition transition(kRunning, hardware, delegate);
    transition.commit();
    delegate.log.clear();
    // Both steps from 4 down to 1 fail, which shows that the second is still tried after the first
    // has thrown and that its failure does not replace the first.
    delegate.failing = {"uncommit", "invalidate"};
    try {
        transition.invalidate();
        ADD_FAILURE() << "no exception";
    } catch (const StepFailure& failure) {
        EXPECT_STREQ(failure.what(), "uncommit");  // the first failure is the one raised
    }
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"uncommit", "invalidate"}));
    EXPECT_EQ(transition.getState(), 1);
}

TEST(SmartSessionStateTransitionTest, FailingUpwardStepStaysAtTheLastLevel) {
    LoggingDelegate delegate;
    FakeHardwareIsDone hardware;
    SmartSessionStateTransition transition(kRunning, hardware, delegate);
    delegate.failing = {"commit"};
    // verify succeeds and lifts the state to 2 before commit throws; the retry below therefore
    // logs commit alone.
    EXPECT_THROW(transition.commit(), StepFailure);
    EXPECT_EQ(transition.getState(), 2);
    delegate.failing.clear();
    delegate.log.clear();
    transition.commit();
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"commit"}));

    delegate.failing = {"initiate"};
    EXPECT_THROW(transition.initiate(), StepFailure);
    EXPECT_EQ(transition.getState(), 4);
}

TEST(SmartSessionStateTransitionTest, FailingAbortOnRestartLeavesCommitted) {
    LoggingDelegate delegate;
    FakeHardwareIsDone hardware;
    SmartSessionStateTransition transition(kRunning, hardware, delegate);
    transition.initiate();
    delegate.log.clear();
    // A restart from 8 aborts first. The failing abort still lowers the state to 4, and its
    // exception keeps initiate from running, so the log holds abort alone.
    delegate.failing = {"abort"};
    EXPECT_THROW(transition.initiate(), StepFailure);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"abort"}));
    EXPECT_EQ(transition.getState(), 4);
}

TEST(SmartSessionStateTransitionTest, RunningStatusZeroRefusesWithTheInternalError) {
    LoggingDelegate delegate;
    FakeHardwareIsDone hardware;
    // With a running status of 0 the refusal carries 0xBFFA4001 instead of 0, and the state stays
    // 8.
    SmartSessionStateTransition transition(0, hardware, delegate);
    transition.initiate();
    hardware.done = false;
    auto error = atat_test::captureError([&] { transition.commit(); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    EXPECT_EQ(transition.getState(), 8);
}

}  // namespace

}  // namespace smart_session_state_transition_test
