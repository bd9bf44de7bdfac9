/*
 * Checks how the state delegate turns the steps of the session state machine into calls on the
 * expert, the hardware, the read pointer cache and the trigger time table. The tests drive the
 * machine, which calls the delegate, and then read what the recording doubles saw. They also
 * follow the delegate's own record of a started acquisition, which outlives an abort and is
 * cleared by end(). The last tests cover a delegate without an expert and the query that tells the
 * machine whether the hardware is done.
 */
#include "vusdo/session/StateDelegate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/session/SessionTestDoubles.h"
#include "vusdo/session/HardwareIsDone.h"

namespace {

constexpr int32_t kRunning = static_cast<int32_t>(0xBFFA4009u);
constexpr int32_t kNotConfigured = static_cast<int32_t>(0xBFFA90E8u);

using FakeExpert = session_test::TestExpert;

class CountingReadPointerCache : public vusdo::ReadPointerCacheInterface {
  public:
    void resetAll() override { ++resets; }
    int resets = 0;
};

class StateDelegateTest : public ::testing::Test {
  protected:
    StateDelegateTest() {
        // One entry to begin with, so that a test can tell a cleared table from one that was left
        // alone.
        triggerTimes.emplace(3u, vusdo::RecordTriggerTime{1, 2, false});
        // The expert is not a constructor argument, so it has to be set before the machine runs a
        // step that needs it.
        delegate.setExpert(expert);
    }

    hardware_test::RecordingHardware hardware;
    CountingReadPointerCache cache;
    vusdo::RecordTriggerTimeTable triggerTimes;
    FakeExpert expert;
    // Holds pointers to the members above, so it is declared after them and destroyed before them.
    vusdo::StateDelegate delegate{&hardware, &cache, &triggerTimes};
    vusdo::HardwareIsDone hardwareIsDone{&hardware};
    amiss::SmartSessionStateTransition machine{kRunning, hardwareIsDone, delegate};
};

TEST_F(StateDelegateTest, InitiateOnUnconfiguredHardwareFailsAndKeepsStateFour) {
    // Goes up to committed first, so that the failure below belongs to the initiate step alone.
    machine.commit();
    ASSERT_EQ(machine.getState(), amiss::kStateCommitted);
    hardware.answers.hardwareConfigured = false;

    const auto error = atat_test::captureError([&] { machine.initiate(); });
    EXPECT_EQ(error.code, kNotConfigured);
    EXPECT_EQ(error.file, "vusdo/session/StateDelegate");
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.errorConstant, "vumxl::kErrorSampClkDCMLock");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");

    EXPECT_EQ(machine.getState(), amiss::kStateCommitted);
    EXPECT_FALSE(delegate.isInitiated());
    // The configuration check comes before all effects of the step: nothing was started, the cache
    // was not reset and the trigger time entry is still there.
    EXPECT_EQ(hardware.count("initiateAcquisition"), 0u);
    EXPECT_EQ(cache.resets, 0);
    EXPECT_EQ(triggerTimes.size(), 1u);
    // One verify and one commit, both from the commit() above; the failed initiate did not repeat
    // them.
    EXPECT_EQ((std::vector<std::string>{"verify", "commit"}), expert.calls);
}

// A step below committed has the settings compared again; without the
// settings kept at the initiate the acquisition is then not held, yet it is
// still there: only a call that ends it (the session's uncommit) ends it.
TEST_F(StateDelegateTest, InitiateStartsAndAbortKeepsTheStartUntilACallEndsIt) {
    const size_t capacity = triggerTimes.capacity();
    machine.initiate();
    EXPECT_EQ(machine.getState(), amiss::kStateRunning);
    EXPECT_EQ(hardware.count("initiateAcquisition"), 1u);
    EXPECT_EQ(cache.resets, 1);
    EXPECT_TRUE(triggerTimes.empty());
    // The table is emptied but keeps its storage.
    EXPECT_EQ(triggerTimes.capacity(), capacity);
    EXPECT_TRUE(delegate.isInitiated());

    machine.abort();
    EXPECT_EQ(machine.getState(), amiss::kStateCommitted);
    EXPECT_EQ(hardware.count("abortAcquisition"), 1u);
    // The abort reached the hardware, yet the delegate still counts the acquisition as initiated.
    // The machine's state and this flag are separate facts.
    EXPECT_TRUE(delegate.isInitiated());

    EXPECT_FALSE(delegate.awaitsComparison());
    delegate.compare(true);
    // The machine has not gone below committed, so no comparison was due and the acquisition is
    // still held.
    EXPECT_TRUE(delegate.holdsAcquisition());

    machine.uncommit();
    EXPECT_EQ(machine.getState(), amiss::kStateVerified);
    EXPECT_TRUE(delegate.awaitsComparison());
    delegate.compare(true);
    // The same compare(true) that left the acquisition held above now gives it up, because the
    // machine has been below committed in between. The comparison is then no longer awaited, but
    // the start is still on record.
    EXPECT_FALSE(delegate.holdsAcquisition());
    EXPECT_TRUE(delegate.isInitiated());
    EXPECT_FALSE(delegate.awaitsComparison());

    delegate.end();
    EXPECT_FALSE(delegate.isInitiated());
    EXPECT_FALSE(delegate.holdsAcquisition());
}

TEST_F(StateDelegateTest, FetchVerifyAndForceRecommitGoToTheExpert) {
    expert.parameters.firstRecord = 7;
    expert.parameters.scaling = {{0.5, 0.25}};
    // Taken as a copy, so the checks do not depend on the expert's own record.
    const vusdo::FetchParameters parameters = delegate.fetchVerify();
    EXPECT_EQ(parameters.firstRecord, 7u);
    ASSERT_EQ(parameters.scaling.size(), 1u);
    EXPECT_EQ(parameters.scaling[0].gain, 0.5);

    delegate.forceRecommit();
    // Neither call leads to a verify or a commit; each is passed on as a single request.
    EXPECT_EQ((std::vector<std::string>{"resolveFetchParameters", "invalidateCommit"}),
              expert.calls);
}

TEST_F(StateDelegateTest, HardwareErrorsOfAbortPropagateAfterTheStepDown) {
    machine.initiate();
    hardware.failOnce("abortAcquisition");
    EXPECT_THROW(machine.abort(), vuerr::Exception);
    // The machine has already stepped down when the hardware error comes out, and it does not go
    // back to running.
    EXPECT_EQ(machine.getState(), amiss::kStateCommitted);
}

TEST_F(StateDelegateTest, RunningWithHardwareNotDoneRefusesEveryStateChange) {
    machine.initiate();
    // Set only after the initiate. From here on the done query answers false, and the machine
    // refuses with the running code.
    hardware.answers.acquisitionDone = false;

    struct Step {
        const char* name;
        // The four operations share one signature, so a member pointer lets one loop try them all.
        void (amiss::SmartSessionStateTransition::*operation)();
    };
    const Step steps[] = {
        {"commit", &amiss::SmartSessionStateTransition::commit},
        {"uncommit", &amiss::SmartSessionStateTransition::uncommit},
        {"initiate", &amiss::SmartSessionStateTransition::initiate},
        {"invalidate", &amiss::SmartSessionStateTransition::invalidate},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto error = atat_test::captureError([&] { (machine.*step.operation)(); });
        EXPECT_EQ(error.code, kRunning);
        // The state has to stay running after each refusal, also because the next step of the loop
        // starts from it.
        EXPECT_EQ(machine.getState(), amiss::kStateRunning);
        EXPECT_TRUE(delegate.isInitiated());
    }
}

// Steps that need the expert before it is set are refused with the internal
// error in every build, never a null dereference.
TEST(StateDelegateWithoutExpertTest, StepsAreRefusedWithTheInternalError) {
    hardware_test::RecordingHardware hardware;
    CountingReadPointerCache cache;
    vusdo::RecordTriggerTimeTable triggerTimes;
    vusdo::StateDelegate delegate{&hardware, &cache, &triggerTimes};
    // Plain test without the fixture, whose constructor would set an expert. Both steps are called
    // on the delegate directly, with no machine between.
    for (auto step : {&vusdo::StateDelegate::verify, &vusdo::StateDelegate::commit}) {
        const auto error = atat_test::captureError([&] { (delegate.*step)(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4001u));
    }
}

// The answer is false only for a configured device whose acquisition is not done. A query that
// throws counts as done, so a hardware error does not block state changes. Both throwing rows have
// done set to false, so their true answer can come only from the handling of the error.
TEST(HardwareIsDoneTest, AnswersFromTheConfiguredAndDoneQueries) {
    struct Case {
        const char* name;
        bool configured;
        bool done;
        const char* failing;
        bool expected;
    };
    const Case cases[] = {
        {"not configured", false, false, nullptr, true},
        {"running", true, false, nullptr, false},
        {"done", true, true, nullptr, true},
        {"configured query throws", true, false, "isHardwareConfigured", true},
        {"status query throws", true, false, "getAcquisitionStatus", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the call count below starts at zero.
        hardware_test::RecordingHardware hardware;
        hardware.answers.hardwareConfigured = c.configured;
        hardware.answers.acquisitionDone = c.done;
        if (c.failing != nullptr) hardware.failOnce(c.failing);
        vusdo::HardwareIsDone query(&hardware);
        EXPECT_EQ(query.isHardwareDone(), c.expected);
        // An unconfigured device is never asked for its acquisition status.
        if (!c.configured) {
            EXPECT_EQ(hardware.count("getAcquisitionStatus"), 0u);
        }
    }
}

}  // namespace
