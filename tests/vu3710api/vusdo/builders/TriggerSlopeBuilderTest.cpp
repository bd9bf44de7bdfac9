// The slope and window-mode builders: which attribute each trigger type
// checks, the slope a polarity stands for, and the none output.
#include "vusdo/builders/TriggerSlopeBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vusdo/builders/TriggerWindowModeBuilder.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::TriggerSlope;
using vusdo::TriggerType;
using vusdo::TriggerWindowMode;
using Slope = boost::optional<TriggerSlope>;

// Drives the slope and window-mode builders by calling resolve() directly and reading their
// optional output. The slope builder picks an attribute by trigger type, checks its desired value
// against that attribute's list and writes a slope, or none for types that have no slope. The
// window-mode builder does the same with a single mode attribute that counts for window triggers.
// The fixtures declare the builder last because it is constructed from the attributes, nodes and
// bench above it, and members are initialised in declaration order.
class TriggerSlopeBuilderTest : public ::testing::Test,
                                protected session_test::SessionPolicyFixture {
  protected:
    void setAll(int slopeValue, int polarity) {
        settings.triggerSlope.getAttribute().setDesired(static_cast<TriggerSlope>(slopeValue));
        settings.glitchPolarity.getAttribute().setDesired(
            static_cast<vusdo::GlitchPolarity>(polarity));
        settings.widthPolarity.getAttribute().setDesired(
            static_cast<vusdo::WidthPolarity>(polarity));
        settings.runtPolarity.getAttribute().setDesired(static_cast<vusdo::RuntPolarity>(polarity));
    }

    vusdo::TriggerAttributes settings{registry, policies};
    RuleBench bench;
    TestNode<TriggerType>& type = bench.node<TriggerType>(TriggerType::Edge);
    TestNode<Slope>& output = bench.node<Slope>();
    vusdo::TriggerSlopeBuilder builder{bench.root, settings, type, output};
};

TEST_F(TriggerSlopeBuilderTest, TakesTheSlopeOrThePolarityOfTheTriggerType) {
    EXPECT_EQ(builder.getName(), "Trigger Slope Builder");
    struct Case {
        TriggerType type;
        int slope;
        int polarity;
        Slope expected;
    };
    // The attribute that a type should ignore holds 7, which is on neither list, so reading the
    // wrong one would raise an error. Slope values map 0 to Negative and 1 to Positive; polarities
    // map 1 to Positive, 2 to Negative and 3 to Either.
    const Case cases[] = {
        {TriggerType::Edge, 0, 7, TriggerSlope::Negative},
        {TriggerType::Hysteresis, 1, 7, TriggerSlope::Positive},
        {TriggerType::Digital, 0, 7, TriggerSlope::Negative},
        {TriggerType::Width, 7, 2, TriggerSlope::Negative},
        {TriggerType::Width, 7, 3, TriggerSlope::Either},
        {TriggerType::Runt, 7, 1, TriggerSlope::Positive},
        {TriggerType::Glitch, 7, 2, TriggerSlope::Negative},
        // Types without a slope read nothing, so stale invalid values pass.
        {TriggerType::Video, 7, 7, boost::none},
        {TriggerType::Immediate, 7, 7, boost::none},
        {TriggerType::Window, 7, 7, boost::none},
        {TriggerType::Software, 7, 7, boost::none},
    };
    for (const Case& c : cases) {
        type.put(c.type);
        setAll(c.slope, c.polarity);
        // Starting from Positive means the none rows pass only if the builder really clears the
        // output.
        output.put(TriggerSlope::Positive);
        builder.resolve();
        EXPECT_EQ(output.value(), c.expected) << static_cast<int>(c.type);
    }
}

TEST_F(TriggerSlopeBuilderTest, RefusesValuesOutsideTheListOfTheTriggerType) {
    struct Case {
        TriggerType type;
        uint32_t identifier;
        int line;
        std::string validValues;
    };
    // The success cases give all three polarity attributes the same value, so they can't tell
    // which one was read. The identifier in the error does: 1250402 for Glitch, 1250503 for Width
    // and 1250303 for Runt. Edge and Digital share the slope attribute, whose list is printed in
    // the order [1,0].
    const Case cases[] = {
        {TriggerType::Edge, 1250018, 55, "[1,0]"},     {TriggerType::Digital, 1250018, 55, "[1,0]"},
        {TriggerType::Glitch, 1250402, 95, "[1,2,3]"}, {TriggerType::Width, 1250503, 95, "[1,2,3]"},
        {TriggerType::Runt, 1250303, 95, "[1,2,3]"},
    };
    for (const Case& c : cases) {
        type.put(c.type);
        // 5 is on neither list, so each type fails whichever attribute it reads.
        setAll(5, 5);
        output.put(boost::none);
        const RaisedError error = captureRaised([&] { builder.resolve(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9126u));
        EXPECT_EQ(error.file, "vusdo/builders/utilities");
        EXPECT_EQ(error.line, c.line);
        EXPECT_THAT(error.entries, ElementsAre(identifierUsage(c.identifier),
                                               enumUsage("kUsageTypeInvalidValue", 5, c.identifier),
                                               usage("kUsageTypeValidValues", c.validValues,
                                                     enumType(c.identifier))));
        EXPECT_EQ(output.value(), boost::none);
    }
}

// The output starts as Leaving, a mode the tests never ask for, so a result can't be mistaken for
// the initial value. The list handed to the builder is what the mode is checked against, and its
// order is the order in which the error prints it.
class TriggerWindowModeBuilderTest : public ::testing::Test {
  protected:
    RuleBench bench;
    TestAttribute<TriggerWindowMode>& mode =
        bench.attribute<TriggerWindowMode>(1150012, TriggerWindowMode::Entering);
    TestNode<TriggerType>& type = bench.node<TriggerType>(TriggerType::Window);
    TestNode<boost::optional<TriggerWindowMode>>& output =
        bench.node<boost::optional<TriggerWindowMode>>(TriggerWindowMode::Leaving);
    vusdo::TriggerWindowModeBuilder builder{
        bench.root,
        {TriggerWindowMode::Entering, TriggerWindowMode::Leaving, TriggerWindowMode::Either},
        mode,
        type,
        output};
};

TEST_F(TriggerWindowModeBuilderTest, WritesTheCheckedModeOfAWindowTrigger) {
    EXPECT_EQ(builder.getName(), "Trigger Window Mode");
    mode.setByUser(TriggerWindowMode::Either);
    builder.resolve();
    EXPECT_EQ(output.value(), TriggerWindowMode::Either);

    mode.setByUser(static_cast<TriggerWindowMode>(7));
    const RaisedError error = captureRaised([&] { builder.resolve(); });
    EXPECT_EQ(error.line, 55);
    EXPECT_EQ(error.entries.back(), usage("kUsageTypeValidValues", "[0,1,2]", enumType(1150012)));
    // The check comes before the write, so a refused mode leaves the previous result, Either, in
    // the node.
    EXPECT_EQ(output.value(), TriggerWindowMode::Either);

    // The mode is still the invalid 7 here. For an edge trigger it isn't checked, so resolve()
    // succeeds and writes none.
    type.put(TriggerType::Edge);
    builder.resolve();
    EXPECT_EQ(output.value(), boost::none);
}

}  // namespace
