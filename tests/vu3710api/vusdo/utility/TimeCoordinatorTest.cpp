// The time coordinator: device time from the tick period and count, system
// time from the real-time clock, and the refusal before the first coordination.
#include "vusdo/utility/TimeCoordinator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "midt/DependencyAttribute.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/midt/GraphTesting.h"

namespace {

using midt::DependencyAttribute;

// Joins type and text as type:comment, the form in which the error entries are compared below.
std::string commentText(const rapidjson::Value& entry) {
    return vutest::memberText(entry, "type") + ":" + vutest::memberText(entry, "comment");
}

class TimeCoordinatorTest : public ::testing::Test {
  protected:
    midt_test::SessionRegistry registry;
    vusdo::TimeCoordinator coordinator{registry};
};

TEST_F(TimeCoordinatorTest, ReadBeforeTheFirstCoordinationFails) {
    const auto error = vutest::captureRaisedStatus([&] { coordinator.read(); }, commentText);
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9178u));
    EXPECT_EQ(error.errorConstant, "vumxl::kErrorSoftwareFault");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_THAT(error.entries,
                ::testing::ElementsAre("comment:System and device time have not been coordinated"));
}

TEST_F(TimeCoordinatorTest, DeviceTimeIsTickPeriodTimesTicksTakenWithTheClock) {
    // Creating the attributes with the registry is enough for the coordinator to find them by
    // identifier; it is given nothing else. The expected device time is 4e-9 * 1500000000 = 6
    // seconds.
    DependencyAttribute<double> period(1150512, nullptr, registry, 4e-9);
    DependencyAttribute<long> ticks(1150511, nullptr, registry, 1500000000L);
    // The clock is read before and after the coordination, so the system time must lie between the
    // two readings. Only whole seconds are compared.
    nVUAPAL000::tAbsoluteTime before;
    nVUAPAL000::currentAbsoluteTime(before);
    coordinator.coordinate();
    nVUAPAL000::tAbsoluteTime after;
    nVUAPAL000::currentAbsoluteTime(after);

    const auto pair = coordinator.read();
    EXPECT_DOUBLE_EQ(pair.deviceTime, 4e-9 * 1500000000.0);
    EXPECT_GE(pair.systemTime.seconds, before.seconds);
    EXPECT_LE(pair.systemTime.seconds, after.seconds);

    // Each coordination replaces the pair.
    ticks.getWrapper().setDesired(10L);
    coordinator.coordinate();
    // The new count gives 4e-9 * 10 = 4e-8. Changing the attribute alone is not enough: the pair
    // changes with the next coordinate().
    EXPECT_DOUBLE_EQ(coordinator.read().deviceTime, 4e-8);
}

TEST_F(TimeCoordinatorTest, AMissingOrMistypedAttributeFailsBeforeAnythingChanges) {
    DependencyAttribute<double> period(1150512, nullptr, registry, 1e-9);
    // Only the period exists so far, so looking up the tick count fails.
    EXPECT_EQ(vutest::captureRaisedStatus([&] { coordinator.coordinate(); }, commentText).code,
              midt_test::kNotFound);
    // The tick count is looked up as a long, so a double under the same identifier is refused as
    // the wrong type.
    DependencyAttribute<double> mistyped(1150511, nullptr, registry, 3.0);
    EXPECT_EQ(vutest::captureRaisedStatus([&] { coordinator.coordinate(); }, commentText).code,
              midt_test::kWrongType);
    // Neither failed attempt left a pair behind, so reading is still refused as before the first
    // coordination.
    EXPECT_THROW(coordinator.read(), vuerr::ExceptionBase);
}

}  // namespace
