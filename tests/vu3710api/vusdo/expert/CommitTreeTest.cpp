// The scope expert's commit tree over a real attribute set and the recording
// hardware: which hardware calls a change causes, the enabled-channel set of
// the acquisition, the sample clock offset and the reference clock export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class CommitTreeTest : public ScopeExpertTest {
  protected:
    void SetUp() override {
        expert = makeSuppliedExpert(2);
        setDesired(attributes->horizontal.minSampleRate, 2.5e8);
    }

    // Verifies and commits; returns the hardware calls of the commit.
    std::vector<std::string> verifyAndCommit() {
        expert->verify();
        hardware.clear();
        expert->commit();
        return hardware.calls();
    }

    std::unique_ptr<TestExpert> expert;
};

TEST_F(CommitTreeTest, ADecimationChangeCallsOnlyItsDownstreamBuilders) {
    // With an external sample clock the divisor is the decimation.
    setDesired(attributes->clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
    setDesired(attributes->clocking.sampClkTimebaseRate, 100.0e6);
    verifyAndCommit();
    setDesired(attributes->clocking.sampClkTimebaseDiv, 5);
    // The record padding is computed from the decimation, so the acquisition
    // is rewritten (with the same values) along with the decimation.
    EXPECT_THAT(verifyAndCommit(),
                ElementsAre("isHardwareConfigured()", "configureAcquisition(1,1000,0,true,1,0)",
                            "setDecimationFactor(5)"));
}

TEST_F(CommitTreeTest, AReferenceClockChangeRunsTheGateThenEveryCommitBuilder) {
    verifyAndCommit();
    setDesired(attributes->clocking.inputClockSource, std::string("VAL_PXI_CLK"));
    expert->verify();
    // The gate reads the reference clock source; every commit builder of the
    // scope expert depends on it, so all 14 are due (some of them make no
    // hardware call by rule, so the builders are counted, not the calls).
    midt::BuilderBase* gate = expert->commitRoot.getGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->getDependencyEnabled().getDependency().isResolveRequired());
    EXPECT_EQ(expert->commitRoot.getBuilders().size(), 14u);
    EXPECT_EQ(dueBuilders(expert->commitRoot).size(), 14u);

    hardware.clear();
    expert->commit();
    const auto& calls = hardware.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "isHardwareConfigured()");
    EXPECT_THAT(calls[1], ::testing::StartsWith("commitClockSettings("));
    EXPECT_EQ(hardware.count("commitClockSettings"), 1u);
    EXPECT_THAT(calls, Contains(HasSubstr("adjustTimebase(true,")));
    EXPECT_THAT(calls, Contains("setDecimationFactor(4)"));
    EXPECT_FALSE(gate->getDependencyEnabled().getDependency().isResolveRequired());
    EXPECT_TRUE(dueBuilders(expert->commitRoot).empty());
}

TEST_F(CommitTreeTest, AnUnchangedWriteCommitsNothing) {
    verifyAndCommit();
    setDesired(attributes->horizontal.minSampleRate, 2.5e8);
    EXPECT_THAT(verifyAndCommit(), ElementsAre("isHardwareConfigured()"));
}

TEST_F(CommitTreeTest, EnabledChannelsReachTheAcquisition) {
    // With no channel enabled the acquisition is given channel 0 (set 0b1).
    EXPECT_THAT(verifyAndCommit(), Contains("configureAcquisition(1,1000,0,true,1,0)"));
    setDesired(attributes->channels[1].channelEnabled, true);
    EXPECT_THAT(verifyAndCommit(), Contains("configureAcquisition(1,1000,0,true,2,0)"));
}

TEST_F(CommitTreeTest, TheSampleClockOffsetNeedsAReferenceAndNoExternalClock) {
    setDesired(attributes->clocking.inputClockSource, std::string("VAL_PXI_CLK"));
    EXPECT_THAT(verifyAndCommit(), Contains(HasSubstr("adjustTimebase(true,")));
    // An external sample clock (without a reference clock) never adjusts it.
    setDesired(attributes->clocking.inputClockSource, std::string("VAL_NO_SOURCE"));
    setDesired(attributes->clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
    setDesired(attributes->clocking.sampClkTimebaseRate, 100.0e6);
    setDesired(attributes->clocking.sampClkTimebaseDiv, 1);
    expert->invalidateCommit();
    EXPECT_THAT(verifyAndCommit(), Not(Contains(HasSubstr("adjustTimebase"))));
}

TEST_F(CommitTreeTest, ReferenceClockExportIsWrittenOnlyOnceUsed) {
    expert->invalidateCommit();
    EXPECT_THAT(verifyAndCommit(), Not(Contains(HasSubstr("setReferenceClockExport"))));
    setDesired(attributes->clocking.outputClockSource, std::string("VAL_CLK_OUT"));
    EXPECT_THAT(verifyAndCommit(), Contains("setReferenceClockExport(5)"));
    setDesired(attributes->clocking.outputClockSource, std::string("VAL_NO_SOURCE"));
    EXPECT_THAT(verifyAndCommit(), Contains("setReferenceClockExport(1)"));
}

TEST_F(CommitTreeTest, LockstepRolesReachTheTriggerSync) {
    verifyAndCommit();
    // This session (7) masters the start trigger; session 3 the reference one.
    setDesired(attributes->syncLibrary.synchronizationAttribute8633, 7u);
    setDesired(attributes->syncLibrary.synchronizationAttribute8634, 3u);
    EXPECT_THAT(verifyAndCommit(), Contains("configureTriggerSync(true,true,true,false)"));
    setDesired(attributes->syncLibrary.synchronizationAttribute8633, 0u);
    EXPECT_THAT(verifyAndCommit(), Contains("configureTriggerSync(false,false,true,false)"));
}

}  // namespace
