/*
 * Checks how reads, writes and resets of an attribute drive the session state machine through its
 * getter and setter. A read goes from the attribute to the getter and on to the transition, which
 * verifies when in state 1; a write or reset goes through the setter, which drops the state to 1
 * or refuses while the hardware runs. The tests compare the state number, the delegate's log and
 * the raised error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amiss/attributes/SmartStateGetter.h"
#include "amiss/attributes/SmartStateSetter.h"
#include "atat/attributes/Attribute.h"
#include "vu3710api/amiss/StateDoubles.h"
#include "vu3710api/atat/ErrorJson.h"

namespace {

using amiss_test::StepFailure;
using Steps = std::vector<std::string>;

constexpr int32_t kRunning = static_cast<int32_t>(0xBFFA4009u);

// Members are built in declaration order and later ones take earlier ones: the transition takes
// the hardware and the delegate, the policies the transition, the attribute both policies.
// Reordering them would hand out objects not yet built.
class SmartStatePoliciesTest : public ::testing::Test {
  protected:
    amiss_test::LoggingDelegate delegate;
    amiss_test::FakeHardwareIsDone hardware;
    amiss::SmartSessionStateTransition transition{kRunning, hardware, delegate};
    amiss::SmartStateGetter<double> getter{transition};
    amiss::SmartStateSetter<double> setter{kRunning, transition};
    atat::Attribute<double> attribute{1250001, "ch0", false, 1.0, nullptr, &getter, &setter};
};

TEST_F(SmartStatePoliciesTest, ReadInStateOneVerifiesOnce) {
    EXPECT_EQ(attribute.getValue(), 1.0);
    EXPECT_EQ(transition.getState(), 2);
    EXPECT_EQ(attribute.getValue(), 1.0);
    EXPECT_EQ(delegate.log, Steps{"verify"});
}

// The delegate logs a step before it throws, so the failed read and the second one leave one
// "verify" apiece.
TEST_F(SmartStatePoliciesTest, FailedVerifyKeepsStateOne) {
    delegate.failing = {"verify"};
    EXPECT_THROW(attribute.getValue(), StepFailure);
    EXPECT_EQ(transition.getState(), 1);
    delegate.failing.clear();
    EXPECT_EQ(attribute.getValue(), 1.0);
    EXPECT_EQ(delegate.log, (Steps{"verify", "verify"}));
    EXPECT_EQ(transition.getState(), 2);
}

TEST_F(SmartStatePoliciesTest, WriteWhileRunningIsRefusedUntilTheHardwareIsDone) {
    transition.initiate();
    hardware.done = false;
    // Drops the setup's verify, commit and initiate; the log checked at the end then also proves
    // that the refused write and reset ran no step.
    delegate.log.clear();
    attribute.setDirty(false);

    auto error = atat_test::captureError([&] { attribute.setValue(2.0); });
    EXPECT_EQ(error.code, kRunning);
    EXPECT_EQ(error.errorConstant, "errorDeviceIsRunning");
    EXPECT_EQ(error.entries, Steps{atat_test::identifierUsage(1250001)});
    EXPECT_EQ(attribute.getDesired(), 1.0);
    EXPECT_FALSE(attribute.isDirty());
    EXPECT_EQ(atat_test::captureError([&] { attribute.reset(); }).code, kRunning);
    EXPECT_EQ(transition.getState(), 8);

    hardware.done = true;
    attribute.setValue(2.0);
    EXPECT_EQ(attribute.getDesired(), 2.0);
    EXPECT_EQ(transition.getState(), 1);
    EXPECT_EQ(delegate.log, (Steps{"abort", "uncommit", "invalidate"}));
}

TEST_F(SmartStatePoliciesTest, AcceptedWriteOrResetReturnsToStateOne) {
    transition.commit();
    attribute.setValue(1.0);  // unchanged value: still invalidates
    EXPECT_EQ(transition.getState(), 1);
    // Lifts the state to 2 again; from state 1 the reset would have nothing to show.
    transition.verify();
    attribute.reset();
    EXPECT_EQ(transition.getState(), 1);
}

TEST(SmartStateSetterCodesTest, CodeZeroRefusesWithTheInternalError) {
    amiss_test::LoggingDelegate delegate;
    amiss_test::FakeHardwareIsDone hardware;
    amiss::SmartSessionStateTransition transition(kRunning, hardware, delegate);
    // Only the setter gets code 0; the transition keeps kRunning, so the expected code shows that
    // the setter's own code decides and that 0 is replaced.
    amiss::SmartStateSetter<vusdo::TriggerType> setter(0, transition);
    atat::Attribute<vusdo::TriggerType> attribute(1250012, nullptr, false, vusdo::TriggerType::Edge,
                                                  nullptr, nullptr, &setter);
    transition.initiate();
    hardware.done = false;
    auto error = atat_test::captureError([&] { attribute.setValue(2); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
}

}  // namespace
