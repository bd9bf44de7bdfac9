// The time-qualified trigger builder: the qualifier of each condition, the
// limits handed to the time-qualifier coercion, and the none case.
#include "vusdo/builders/TimeQualifiedTriggerBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::DataTriggerTimeQualifier;
using vusdo::TriggerType;
using Qualifier = boost::optional<DataTriggerTimeQualifier>;

class TimeQualifiedTriggerBuilderTest : public ::testing::Test {
  protected:
    void expectCounts(unsigned long minimum, unsigned long maximum) {
        EXPECT_EQ(minimumSamples.value(), minimum);
        EXPECT_EQ(maximumSamples.value(), maximum);
    }

    RuleBench bench;
    TestNode<TriggerType>& type = bench.node<TriggerType>(TriggerType::Width);
    TestNode<double>& rate = bench.node<double>(1e9);
    TestAttribute<vusdo::GlitchCondition>& glitchCondition =
        bench.attribute<vusdo::GlitchCondition>(1250403, vusdo::GlitchCondition::GreaterThan);
    TestAttribute<double>& glitchWidth = bench.attribute<double>(1250401, 10e-9);
    TestAttribute<vusdo::WidthCondition>& widthCondition =
        bench.attribute<vusdo::WidthCondition>(1250504, vusdo::WidthCondition::Within);
    TestAttribute<double>& widthLow = bench.attribute<double>(1250501, 5e-9);
    TestAttribute<double>& widthHigh = bench.attribute<double>(1250502, 20e-9);
    TestAttribute<vusdo::RuntTimeCondition>& runtCondition =
        bench.attribute<vusdo::RuntTimeCondition>(1150132, vusdo::RuntTimeCondition::None);
    TestAttribute<double>& runtLow = bench.attribute<double>(1150133, 3e-9);
    TestAttribute<double>& runtHigh = bench.attribute<double>(1150134, 4e-9);
    TestNode<Qualifier>& qualifier = bench.node<Qualifier>();
    TestNode<unsigned long>& minimumSamples = bench.node<unsigned long>(99);
    TestNode<unsigned long>& maximumSamples = bench.node<unsigned long>(99);
    vusdo::TimeQualifiedTriggerBuilder builder{
        bench.root,
        {type, rate, glitchCondition, glitchWidth, widthCondition, widthLow, widthHigh,
         runtCondition, runtLow, runtHigh, qualifier, minimumSamples, maximumSamples}};
};

TEST_F(TimeQualifiedTriggerBuilderTest, WidthConditionsQualifyTheWidthThresholds) {
    EXPECT_EQ(builder.getName(), "Time Qualified Trigger Builder");
    widthCondition.setByUser(vusdo::WidthCondition::Outside);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Outside);
    expectCounts(5, 20);
    EXPECT_EQ(widthLow.coerced(), 5.0 / 1e9);
    EXPECT_EQ(widthHigh.coerced(), 20.0 / 1e9);

    widthCondition.setByUser(vusdo::WidthCondition::Within);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
}

TEST_F(TimeQualifiedTriggerBuilderTest, TheGlitchWidthServesAsBothLimits) {
    type.put(TriggerType::Glitch);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::GreaterThan);
    expectCounts(0, 10);

    glitchCondition.setByUser(vusdo::GlitchCondition::LessThan);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::LessThan);
    expectCounts(10, 0);
    EXPECT_EQ(glitchWidth.coerced(), 10.0 / 1e9);
}

TEST_F(TimeQualifiedTriggerBuilderTest, ARuntWithoutTimeConditionCountsNothing) {
    type.put(TriggerType::Runt);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::None);
    expectCounts(0, 0);

    runtCondition.setByUser(vusdo::RuntTimeCondition::Within);
    builder.resolve();
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
    expectCounts(3, 4);
}

TEST_F(TimeQualifiedTriggerBuilderTest, OtherTriggerTypesGiveAnEngagedNone) {
    for (TriggerType other : {TriggerType::Edge, TriggerType::Window, TriggerType::Immediate}) {
        qualifier.put(boost::none);
        minimumSamples.put(99);
        maximumSamples.put(99);
        glitchCondition.setByUser(static_cast<vusdo::GlitchCondition>(9));
        type.put(other);
        builder.resolve();
        EXPECT_EQ(qualifier.value(), Qualifier(DataTriggerTimeQualifier::None));
        expectCounts(0, 0);
    }
}

TEST_F(TimeQualifiedTriggerBuilderTest, ErrorsLeaveTheQualifierAsItWas) {
    type.put(TriggerType::Glitch);
    glitchCondition.setByUser(static_cast<vusdo::GlitchCondition>(3));
    qualifier.put(DataTriggerTimeQualifier::Within);
    const RaisedError error = captureRaised([&] { builder.resolve(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_EQ(error.line, 95);
    EXPECT_THAT(
        error.entries,
        ElementsAre(identifierUsage(1250403), enumUsage("kUsageTypeInvalidValue", 3, 1250403),
                    usage("kUsageTypeValidValues", "[2,1]", enumType(1250403))));
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);

    type.put(TriggerType::Width);
    widthLow.setByUser(30e-9);  // within needs low < high
    const RaisedError order = captureRaised([&] { builder.resolve(); });
    EXPECT_EQ(order.line, 663);
    EXPECT_EQ(qualifier.value(), DataTriggerTimeQualifier::Within);
}

}  // namespace
