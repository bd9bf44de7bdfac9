// The time-qualified trigger builder: the qualifier of each condition, the
// limits handed to the time-qualifier coercion, and the none case.
#include "vusdo/builders/TimeQualifiedTriggerBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::DataTriggerTimeQualifier;
using vusdo::TriggerType;
using Qualifier = boost::optional<DataTriggerTimeQualifier>;

// Sets an attribute of the trigger group as the user does.
template <typename Attribute, typename T>
void setByUser(Attribute& attribute, const T& value) {
    // Stores only the desired value. The coerced one is written by the builder when it resolves,
    // and is read with coerced() below.
    attribute.getAttribute().setDesired(value);
}

template <typename Attribute>
auto coerced(Attribute& attribute) {
    return attribute.getAttribute().getCoerced();
}

// The registry and policies that the settings need come from the session fixture. As a base class
// it is constructed before the members here and destroyed after them.
class TimeQualifiedTriggerBuilderTest : public ::testing::Test,
                                        protected session_test::SessionPolicyFixture {
  protected:
    // The limits differ between the trigger types, so at 1e9 samples per second the counts show
    // which settings were used: 10 for glitch, 5 and 20 for width, 3 and 4 for runt.
    void SetUp() override {
        setByUser(settings.triggerType, TriggerType::Width);
        setByUser(settings.glitchCondition, vusdo::GlitchCondition::GreaterThan);
        setByUser(settings.glitchWidth, 10e-9);
        setByUser(settings.widthCondition, vusdo::WidthCondition::Within);
        setByUser(settings.widthLowThreshold, 5e-9);
        setByUser(settings.widthHighThreshold, 20e-9);
        setByUser(settings.runtTimeCondition, vusdo::RuntTimeCondition::None);
        setByUser(settings.runtTimeLowLimit, 3e-9);
        setByUser(settings.runtTimeHighLimit, 4e-9);
    }

    void expectCounts(unsigned long minimum, unsigned long maximum) {
        EXPECT_EQ(minimumSamples.value(), minimum);
        EXPECT_EQ(maximumSamples.value(), maximum);
    }

    // The order of these members matters. The builder is declared last because it links to the
    // settings and to the bench's nodes, and so it is destroyed, and unlinked, before them.
    vusdo::TriggerAttributes settings{registry, policies};
    RuleBench bench;
    TestNode<double>& rate = bench.node<double>(1e9);
    TestNode<Qualifier>& qualifier = bench.node<Qualifier>();
    // No test expects 99, so a count that the builder failed to write cannot be taken for a
    // result, least of all for 0.
    TestNode<unsigned long>& minimumSamples = bench.node<unsigned long>(99);
    TestNode<unsigned long>& maximumSamples = bench.node<unsigned long>(99);
    vusdo::TimeQualifiedTriggerBuilder builder{bench.root, settings, rate, qualifier,
                                               minimumSamples, maximumSamples};
};

TEST_F(TimeQualifiedTriggerBuilderTest, WidthConditionsQualifyTheWidthThresholds) {
    EXPECT_EQ(builder.getName(), "Time Qualified Trigger Builder");
    // Replaces the Within of SetUp, so that both two-sided width conditions are covered by this
    // test.
    setByUser(settings.widthCondition, vusdo::WidthCondition::Outside);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Outside);
    expectCounts(5, 20);
    // The coerced thresholds are the whole sample counts turned back into seconds, here 5 / 1e9
    // and 20 / 1e9.
    EXPECT_EQ(coerced(settings.widthLowThreshold), 5.0 / 1e9);
    EXPECT_EQ(coerced(settings.widthHighThreshold), 20.0 / 1e9);

    setByUser(settings.widthCondition, vusdo::WidthCondition::Within);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
}

TEST_F(TimeQualifiedTriggerBuilderTest, TheGlitchWidthServesAsBothLimits) {
    // A glitch has a single width, which is passed as both the lower and the upper limit. The
    // condition decides which count receives it: 10e-9 * 1e9 = 10 goes to the maximum for
    // GreaterThan and to the minimum for LessThan, and the other count becomes 0.
    setByUser(settings.triggerType, TriggerType::Glitch);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::GreaterThan);
    expectCounts(0, 10);

    setByUser(settings.glitchCondition, vusdo::GlitchCondition::LessThan);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::LessThan);
    expectCounts(10, 0);
    EXPECT_EQ(coerced(settings.glitchWidth), 10.0 / 1e9);
}

// With the condition None the runt limits of 3 and 4 ns are ignored and both counts are cleared.
// Switching only the condition to Within brings them into effect.
TEST_F(TimeQualifiedTriggerBuilderTest, ARuntWithoutTimeConditionCountsNothing) {
    setByUser(settings.triggerType, TriggerType::Runt);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::None);
    expectCounts(0, 0);

    setByUser(settings.runtTimeCondition, vusdo::RuntTimeCondition::Within);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
    expectCounts(3, 4);
}

TEST_F(TimeQualifiedTriggerBuilderTest, OtherTriggerTypesGiveAnEngagedNone) {
    for (TriggerType other : {TriggerType::Edge, TriggerType::Window, TriggerType::Immediate}) {
        // The outputs are reset in each round, so a result left by the previous trigger type
        // cannot satisfy the checks.
        qualifier.put(boost::none);
        minimumSamples.put(99);
        maximumSamples.put(99);
        // The glitch condition 9 is not a valid value. That no error follows shows that the
        // builder looks only at the condition of the selected trigger type.
        setByUser(settings.glitchCondition, static_cast<vusdo::GlitchCondition>(9));
        setByUser(settings.triggerType, other);
        builder.resolve();
        // Compares against an engaged optional. An empty one, as put above, would not be equal to
        // it, so the builder must really store None.
        EXPECT_EQ(qualifier.value(), Qualifier(DataTriggerTimeQualifier::None));
        expectCounts(0, 0);
    }
}

TEST_F(TimeQualifiedTriggerBuilderTest, ErrorsLeaveTheQualifierAsItWas) {
    setByUser(settings.triggerType, TriggerType::Glitch);
    // The valid values listed in the expected error are 2 and 1, so 3 has no qualifier to map to
    // and the builder raises an error instead of choosing one.
    setByUser(settings.glitchCondition, static_cast<vusdo::GlitchCondition>(3));
    // Seeds a qualifier that no glitch condition in these tests produces, so a write before the
    // throw would show.
    qualifier.put(DataTriggerTimeQualifier::Within);
    const RaisedError error = captureRaised([&] { builder.resolve(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_EQ(error.line, 95);
    EXPECT_THAT(
        error.entries,
        ElementsAre(identifierUsage(1250403), enumUsage("kUsageTypeInvalidValue", 3, 1250403),
                    usage("kUsageTypeValidValues", "[2,1]", enumType(1250403))));
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);

    setByUser(settings.triggerType, TriggerType::Width);
    setByUser(settings.widthLowThreshold, 30e-9);  // within needs low < high
    const RaisedError order = captureRaised([&] { builder.resolve(); });
    // This is the line that coerceTimeQualifier reports when a Within condition has a low limit
    // not below its high one, here 30 ns against 20 ns. The error thus passes through the builder
    // unchanged.
    EXPECT_EQ(order.line, 663);
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
}

}  // namespace
