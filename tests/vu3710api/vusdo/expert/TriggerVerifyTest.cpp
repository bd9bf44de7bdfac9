// The scope expert's trigger verify builders over a real attribute set: the
// level checks of the trigger type in use, the window and runt orders, the
// trigger channel taken from the source, the hysteresis in use and the
// reference trigger route's source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;
using ::testing::HasSubstr;
using vusdo::TriggerType;

class TriggerVerifyTest : public ScopeExpertTest {
  protected:
    // Two channels; the trigger source "1" picks channel 1 with a 10 V range
    // (nominal [-5, 5] V) and channel 0 keeps 100 V.
    void SetUp() override {
        expert = makeSuppliedExpert(2);
        setDesired(attributes->trigger.triggerSource, std::string("1"));
        setDesired(attributes->channels[1].verticalRange, 10.0);
    }

    // The expert is built on the fixture's attribute set and hardware. As a member of the derived
    // class it is destroyed before those base members, which keeps them alive for its whole life.
    std::unique_ptr<TestExpert> expert;
};

TEST_F(TriggerVerifyTest, TheSourceChoosesTheTriggerChannel) {
    setDesired(attributes->trigger.triggerType, TriggerType::Edge);
    expert->verify();
    auto& trigger = expert->acquisition.trigger;
    EXPECT_EQ(read(trigger.triggerType), TriggerType::Edge);
    EXPECT_EQ(read(trigger.triggerSource), "1");
    EXPECT_EQ(read(trigger.analogTriggerChannel), 1u);
    EXPECT_EQ(read(trigger.nominalTriggerChannelRange), (vusdo::Interval{-5.0, 5.0}));
    // The nominal range follows from the channel's 10 V setting, while the actual range is the one
    // written to the capability nodes, so the two differ here.
    EXPECT_EQ(read(trigger.actualTriggerChannelRange), (vusdo::Interval{-50.0, 50.0}));
    // An analog trigger routes nothing.
    EXPECT_EQ(read(expert->routeSources.referenceTrigger), "");
}

TEST_F(TriggerVerifyTest, EdgeLevelOutsideTheNominalRangeFails) {
    setDesired(attributes->trigger.triggerType, TriggerType::Edge);
    // 6 V lies inside the actual range of [-50, 50] V but above the nominal limit of 5 V, so this
    // fails only if the check uses the nominal range of channel 1.
    setDesired(attributes->trigger.triggerLevel, 6.0);
    // The failures in these tests share one error code, so the number in the text is what tells
    // which check rejected the setting.
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1250017"));
    // The same expert is verified again after a failure, and the corrected level must be picked
    // up.
    setDesired(attributes->trigger.triggerLevel, 4.0);
    EXPECT_NO_THROW(expert->verify());
}

TEST_F(TriggerVerifyTest, WindowTriggerChecksItsTwoLevelsNotTheEdgeLevel) {
    setDesired(attributes->trigger.triggerType, TriggerType::Window);
    // This level would fail an edge trigger, so a pass shows that it is ignored for a window
    // trigger.
    setDesired(attributes->trigger.triggerLevel, 6.0);
    setDesired(attributes->trigger.triggerWindowLowLevel, 1.0);
    // Equal levels are the boundary of the order check and must pass.
    setDesired(attributes->trigger.triggerWindowHighLevel, 1.0);
    EXPECT_NO_THROW(expert->verify());
    // The node holds an optional. Falling back to Either makes an empty one fail the comparison
    // instead of slipping through.
    EXPECT_EQ(
        read(expert->acquisition.trigger.windowMode).value_or(vusdo::TriggerWindowMode::Either),
        vusdo::TriggerWindowMode::Entering);

    // The order 1 V below 7 V is right, so only the range check can fail.
    setDesired(attributes->trigger.triggerWindowHighLevel, 7.0);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1150014"));
    // Low above high fails the order check.
    setDesired(attributes->trigger.triggerWindowHighLevel, 0.5);
    // Both 1 V and 0.5 V are within [-5, 5] V, which leaves the order as the only fault.
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1150013"));
}

TEST_F(TriggerVerifyTest, HysteresisInUseFollowsTheTriggerType) {
    writeNode(expert->capabilities.defaultTriggerHysteresisFraction, 0.02);
    setDesired(attributes->trigger.triggerType, TriggerType::Edge);
    expert->verify();
    // The fraction applies to the trigger channel's range: 0.02 of 10 V is 0.2 V, whereas channel
    // 0 with its 100 V would give 2 V.
    EXPECT_DOUBLE_EQ(read(expert->capabilities.triggerHysteresis), 0.02 * 10.0);

    setDesired(attributes->trigger.triggerType, TriggerType::Hysteresis);
    // With the hysteresis type the attribute is used as set, and the default fraction no longer
    // counts.
    setDesired(attributes->trigger.triggerHysteresis, 0.5);
    expert->verify();
    EXPECT_DOUBLE_EQ(read(expert->capabilities.triggerHysteresis), 0.5);
}

TEST_F(TriggerVerifyTest, DigitalTriggerWritesTheRouteSource) {
    setDesired(attributes->trigger.triggerType, TriggerType::Digital);
    setDesired(attributes->trigger.triggerSource, std::string("VAL_PFI_1"));
    expert->verify();
    // The route source keeps the value name as the user set it; it is not turned into "PFI1" at
    // this point.
    EXPECT_EQ(read(expert->routeSources.referenceTrigger), "VAL_PFI_1");
}

TEST_F(TriggerVerifyTest, UnsupportedTypeAndChoicesFail) {
    setDesired(attributes->trigger.triggerType, TriggerType::Video);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1250012"));
    // The type must be made valid first, or its failure could hide the one expected from the
    // output terminal.
    setDesired(attributes->trigger.triggerType, TriggerType::Immediate);
    setDesired(attributes->miscellaneous.fiveVoltOutputTerminal, std::string("VAL_PFI_0"));
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1150129"));
}

}  // namespace
