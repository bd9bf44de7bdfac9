// The actual-range builder asks the hardware for the channel's scaling at the
// coerced settings and widens it by the probe attenuation; the constant
// builder writes its value at every resolve.
#include "vusdo/builders/ActualRangeBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vusdo/builders/ConstBuilder.h"
#include "vusdo/expert/AcquisitionNodes.h"

namespace {

using builders_test::TestNode;
using hardware_test::RecordingHardware;
using ::testing::ElementsAre;

class ActualRangeBuilderTest : public ::testing::Test {
  protected:
    // Runs inside the initializer of the builder member, which is why it hands back the same
    // reference it was given. The five numeric settings differ from one another, so two that were
    // swapped on the way to the hardware would show in the recorded call text.
    static vusdo::ChannelAcquisitionNodes& fill(vusdo::ChannelAcquisitionNodes& settings) {
        settings.impedance.recruitCoercedWriter().setCoerced(1000000.0);
        settings.verticalRange.recruitCoercedWriter().setCoerced(10.0);
        settings.verticalOffset.recruitCoercedWriter().setCoerced(0.5);
        settings.bandwidth.recruitCoercedWriter().setCoerced(20e6);
        settings.coupling.recruitCoercedWriter().setCoerced(vusdo::VerticalCoupling::DC);
        settings.digitalCorrectionEnabled.recruitCoercedWriter().setCoerced(false);
        settings.digitalRangeAdjust.recruitCoercedWriter().setCoerced(0.75);
        return settings;
    }

    RecordingHardware hardware;
    midt::Dependency root{"Verify Root Node"};
    vusdo::ChannelAcquisitionNodes settings;
    TestNode<double> probe{"Probe Attenuation Inode", 10.0};
    TestNode<unsigned int> tisFactor{"TIS Factor", 1u};
    TestNode<vusdo::Interval> actual{"Actual Range Inode"};
    // Declared last: it is built from the members above it, so they must be constructed before it
    // and destroyed after it.
    vusdo::ActualRangeBuilder builder{root, 1, hardware, fill(settings), probe, tisFactor, actual};
};

TEST_F(ActualRangeBuilderTest, ScalesTheHardwaresGainAndOffsetByTheProbe) {
    hardware.answers.scalingGain = 0.5;
    hardware.answers.scalingOffset = 0.1;
    root.resolve();
    EXPECT_EQ(builder.getName(), "ActualRangeBuilder");
    EXPECT_THAT(hardware.calls(),
                ElementsAre("getScalingCoefficients(1,1,1,false,1e6,10,0.5,2e7,0.75)"));
    // The range is (offset - gain) to (offset + gain), times the probe: (0.1 - 0.5) * 10 = -4 and
    // (0.1 + 0.5) * 10 = 6.
    EXPECT_DOUBLE_EQ(actual.value().minimum, -4.0);
    EXPECT_DOUBLE_EQ(actual.value().maximum, 6.0);
}

TEST_F(ActualRangeBuilderTest, AFailingHardwareCallWritesNothingAndRunsAgain) {
    actual.put({-1.0, 1.0});
    hardware.failOnce("getScalingCoefficients");
    EXPECT_ANY_THROW(root.resolve());
    EXPECT_EQ(actual.value().maximum, 1.0);
    // Nothing is marked between the two resolves; the failed run alone leaves the builder due
    // again. The 10 then expected differs from the 1.0 put in beforehand, so the two outcomes
    // can't be confused.
    root.resolve();
    EXPECT_EQ(actual.value().maximum, 10.0);
}

TEST(ConstBuilder, WritesItsValueAtEveryResolve) {
    midt::Dependency root("Verify Root Node");
    TestNode<std::vector<double>> node("Allowed Impedances");
    auto builder = vusdo::makeConstBuilder(root, node, {50.0, 1e6});
    EXPECT_EQ(builder->getName(), "ConstBuilder");
    root.resolve();
    EXPECT_THAT(node.value(), ElementsAre(50.0, 1e6));
    node.put({});
    builder->getDependencyEnabled().getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(node.value(), ElementsAre(50.0, 1e6));
}

}  // namespace
