// Checking an enumerated desired value against a list and mapping it by
// position to a second list, with the errors both raise.
#include "vusdo/builders/ValueListChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::DataTriggerTimeQualifier;
using vusdo::TriggerWindowMode;

// Exercises two helpers that take an accessor for an attribute's desired value and a list of
// permitted values. checkValueInList accepts a listed value, or any value when the list is empty,
// and otherwise raises an error. mapDesired finds the value's position in one list and returns the
// element at the same position in a second list, so the two lists must have equal lengths. The
// errors name the attribute, its channel if it has one, the refused value and the list in its
// given order.
TEST(CheckValueInList, AcceptsListedValuesOrAnythingForAnEmptyList) {
    RuleBench bench;
    auto& mode = bench.attribute<TriggerWindowMode>(1150012, TriggerWindowMode::Entering);
    auto& modeIn = bench.adr(mode);
    const std::vector<TriggerWindowMode> modes = {
        TriggerWindowMode::Entering, TriggerWindowMode::Leaving, TriggerWindowMode::Either};

    for (int value : {0, 1, 2}) {
        mode.setByUser(static_cast<TriggerWindowMode>(value));
        EXPECT_NO_THROW(vusdo::checkValueInList(modeIn, modes)) << value;
    }
    // The same 7 is used twice: the empty list lets it through and the list of three modes refuses
    // it, so the outcome depends on the list alone.
    mode.setByUser(static_cast<TriggerWindowMode>(7));
    EXPECT_NO_THROW(vusdo::checkValueInList(modeIn, std::vector<TriggerWindowMode>{}));

    const RaisedError error = captureRaised([&] { vusdo::checkValueInList(modeIn, modes); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_EQ(error.errorConstant, "vumxl::kErrorInvalidAttributeValue");
    EXPECT_EQ(error.file, "vusdo/builders/utilities");
    EXPECT_EQ(error.line, 55);
    EXPECT_THAT(
        error.entries,
        ElementsAre(identifierUsage(1150012), enumUsage("kUsageTypeInvalidValue", 7, 1150012),
                    usage("kUsageTypeValidValues", "[0,1,2]", enumType(1150012))));
}

TEST(MapDesired, MapsByPositionAndRejectsUnlistedValues) {
    RuleBench bench;
    // The channel name "1" is there for the error case below, where it adds an entry between the
    // identifier and the refused value.
    auto& condition =
        bench.attribute<vusdo::WidthCondition>(1250504, vusdo::WidthCondition::Within, "1");
    auto& conditionIn = bench.adr(condition);
    const std::vector<vusdo::WidthCondition> conditions = {vusdo::WidthCondition::Within,
                                                           vusdo::WidthCondition::Outside};
    const std::vector<DataTriggerTimeQualifier> qualifiers = {DataTriggerTimeQualifier::Within,
                                                              DataTriggerTimeQualifier::Outside};

    // No user value is set yet, so the attribute's default, Within, is looked up. It is at
    // position 0 and gives the qualifier at position 0.
    EXPECT_EQ(vusdo::mapDesired(conditionIn, conditions, qualifiers),
              DataTriggerTimeQualifier::Within);
    condition.setByUser(vusdo::WidthCondition::Outside);
    EXPECT_EQ(vusdo::mapDesired(conditionIn, conditions, qualifiers),
              DataTriggerTimeQualifier::Outside);

    // 3 is not in the list of conditions, so there is no position to map. The error has the same
    // code as a failed list check but a different origin.
    condition.setByUser(static_cast<vusdo::WidthCondition>(3));
    const RaisedError error =
        captureRaised([&] { vusdo::mapDesired(conditionIn, conditions, qualifiers); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_EQ(error.line, 95);
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1250504), channelUsage("1"),
                            enumUsage("kUsageTypeInvalidValue", 3, 1250504),
                            usage("kUsageTypeValidValues", "[1,2]", enumType(1250504))));
}

TEST(MapDesired, ListsOfDifferentLengthsAreASoftwareFault) {
    RuleBench bench;
    auto& condition =
        bench.attribute<vusdo::WidthCondition>(1250504, vusdo::WidthCondition::Within);
    auto& conditionIn = bench.adr(condition);
    const RaisedError error = captureRaised([&] {
        // Within is in the first list at position 0, but the second list has no element there. The
        // lengths are compared before any lookup, and the result is a software fault rather than
        // an invalid value, since the caller supplied the lists.
        vusdo::mapDesired(conditionIn, std::vector{vusdo::WidthCondition::Within},
                          std::vector<DataTriggerTimeQualifier>{});
    });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9178u));
    EXPECT_EQ(error.errorConstant, "vumxl::kErrorSoftwareFault");
    EXPECT_EQ(error.line, 75);
    EXPECT_THAT(
        error.entries,
        ElementsAre(R"({"type":"comment","comment":"Vector sizes do not match in mapDesired"})"));
}

}  // namespace
