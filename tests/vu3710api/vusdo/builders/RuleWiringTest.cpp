// Coercion rules wired as the scope expert wires them: builder adapters (and
// a unary function builder) under a verify root, resolved in dependency
// order, re-run after a rejected setting until it is corrected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/ClockingBuilders.h"
#include "vusdo/builders/FetchBuilders.h"
#include "vusdo/builders/HorizontalBuilders.h"

namespace {

using namespace builders_test;
using vusdo::ClockingTerminal;

// Two rules share the reference source but fail independently: the exclusion rule rejects ClkIn as
// both reference and sample clock, while the rate rule only judges the rate. The test breaks and
// repairs each in turn.
TEST(RuleWiring, ARejectedClockSettingIsReportedAgainUntilCorrected) {
    RuleBench bench;
    auto& referenceSource = bench.node<ClockingTerminal>(ClockingTerminal::ClkIn);
    auto& sampleSource = bench.node<ClockingTerminal>(ClockingTerminal::ClkIn);
    auto& referenceRate = bench.attribute<double>(1150090, 1e7);
    auto& rateInUse = bench.node<double>();
    // The nodes and attributes follow in the order of the rule's own parameters, because the
    // adapter binds one accessor to each.
    auto rate = vusdo::makeBuilderAdapter(bench.root, &vusdo::coerceReferenceClockRate,
                                          referenceSource, referenceRate, rateInUse);
    auto exclusion = vusdo::makeBuilderAdapter(
        bench.root, &vusdo::checkReferenceClockGivenSampleClock, referenceSource, sampleSource);
    EXPECT_EQ(exclusion->getName(), "BuilderAdapter2");

    // Nothing changes between the two attempts. The second must raise the same error, or a
    // rejected setting would pass silently on the next resolve.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const RaisedError error = captureRaised([&] { bench.root.resolve(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA90B1u));
        // A rule that throws stays marked as needing a resolve, and this is what makes the next
        // attempt run it again.
        EXPECT_TRUE(exclusion->getDependency().isResolveRequired());
    }
    // The rate rule takes no part in the conflict, so its output is written even though the
    // resolve as a whole failed.
    EXPECT_EQ(rateInUse.value(), 1e7);

    // Changing one of the two sources is enough; the reference stays on ClkIn. The node is marked
    // so that the exclusion rule looks at the new value.
    sampleSource.put(ClockingTerminal::OnboardConfigurableRateClk);
    sampleSource.getDependency().markResolveRequired();
    bench.root.resolve();
    EXPECT_FALSE(exclusion->getDependency().isResolveRequired());

    // 10.1e6 is one percent above the accepted 1e7. An attribute set by the user needs no explicit
    // marking here, unlike the node above.
    referenceRate.setByUser(10.1e6);
    EXPECT_EQ(captureRaised([&] { bench.root.resolve(); }).line, 71);
    referenceRate.setByUser(1e7);
    bench.root.resolve();
    EXPECT_FALSE(rate->getDependency().isResolveRequired());
}

// A position of 50 percent splits 1000 samples into 500 and 500. The residual delay adds 3e-9 *
// 1e9 = 3 samples to the second part, which gives 503.
TEST(RuleWiring, DerivedSampleCountsFollowTheirInputs) {
    RuleBench bench;
    auto& position = bench.attribute<double>(1250011, 50.0);
    auto& length = bench.attribute<long>(1250008, 1000);
    auto& pretrigger = bench.node<unsigned long>();
    auto& posttriggerBase = bench.node<unsigned long>();
    auto& sampleRate = bench.node<double>(1e9);
    auto& residual = bench.node<double>(3e-9);
    auto& posttrigger = bench.node<unsigned long>();
    auto& fifoDepth = bench.node<unsigned int>(20000000);
    auto& timeout = bench.node<int>();
    // Created consumer first: the graph, not the creation order, decides.
    auto residualSamples =
        vusdo::makeBuilderAdapter(bench.root, &vusdo::addResidualDelaySamples, posttriggerBase,
                                  sampleRate, residual, posttrigger);
    // This rule writes posttriggerBase, which the adapter created above reads, so it has to run
    // first for the sum to be right.
    auto split = vusdo::makeBuilderAdapter(bench.root, &vusdo::computePretriggerSamples, position,
                                           length, pretrigger, posttriggerBase);
    // The unary builder takes a plain function of one value and stores its result: a depth of
    // 20000000 gives a timeout of 20000.
    auto dma = vusdo::makeUnaryFunctionBuilder<unsigned int, int>(
        bench.root, &vusdo::computeDmaTimeout, fifoDepth, timeout);

    bench.root.resolve();
    EXPECT_EQ(pretrigger.value(), 500u);
    EXPECT_EQ(posttrigger.value(), 503u);
    EXPECT_EQ(timeout.value(), 20000);

    // A new record length reaches both derived counts.
    length.setByUser(10);
    // The new length passes through both rules: 10 splits into 5 and 5, and the unchanged 3
    // residual samples make the second count 8.
    bench.root.resolve();
    EXPECT_EQ(pretrigger.value(), 5u);
    EXPECT_EQ(posttrigger.value(), 8u);
}

}  // namespace
