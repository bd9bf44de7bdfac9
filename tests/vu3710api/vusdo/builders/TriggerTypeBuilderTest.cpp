// The trigger type builder: supported types are published, others refused
// with the list the hardware supports.
#include "vusdo/builders/TriggerTypeBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::TriggerType;

// Sets the trigger type attribute and resolves the graph from its root, which runs the builder.
// The builder asks the hardware for its supported kinds, then either publishes the desired type to
// the output node or raises an invalid-value error that lists them. The recording hardware counts
// the queries.
class TriggerTypeBuilderTest : public ::testing::Test {
  protected:
    RuleBench bench;
    hardware_test::RecordingHardware hardware;
    TestAttribute<TriggerType>& type = bench.attribute<TriggerType>(1250012, TriggerType::Edge);
    TestNode<TriggerType>& published = bench.node<TriggerType>(TriggerType::Immediate);
    vusdo::TriggerTypeBuilder builder{bench.root, hardware, type, published};
};

TEST_F(TriggerTypeBuilderTest, PublishesEachSupportedType) {
    EXPECT_EQ(builder.getName(), "Trigger Type");
    for (int value : {6, 1, 1002, 1001, 1004, 1003}) {
        type.setByUser(static_cast<TriggerType>(value));
        bench.root.resolve();
        EXPECT_EQ(published.value(), static_cast<TriggerType>(value));
    }
    // One query for each of the six resolves: the builder asks again every time it runs and keeps
    // no list between runs.
    EXPECT_EQ(hardware.count("getSupportedTriggerSourceKinds"), 6u);
}

TEST_F(TriggerTypeBuilderTest, RefusesTypesTheDeviceDoesNotSupport) {
    for (int value : {2, 3, 4, 5}) {
        type.setByUser(static_cast<TriggerType>(value));
        const RaisedError error = captureRaised([&] { bench.root.resolve(); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.errorConstant, kInvalidValueConstant);
        EXPECT_EQ(error.file, "vusdo/builders/TriggerBuilders");
        EXPECT_EQ(error.line, 577);
        EXPECT_THAT(
            error.entries,
            ElementsAre(
                identifierUsage(1250012), enumUsage("kUsageTypeInvalidValue", value, 1250012),
                usage("kUsageTypeValidValues", "[6,1,1002,1001,1004,1003]", enumType(1250012))));
        // The type is refused before anything is published, so the node keeps its initial
        // Immediate through all four failures.
        EXPECT_EQ(published.value(), TriggerType::Immediate);
        // A failed builder stays due, so the next resolve of the root tries it again.
        EXPECT_TRUE(builder.getDependency().isResolveRequired());
    }
}

}  // namespace
