// The scope expert's memory, clocking and synchronisation verify builders over
// a real attribute set: FIFO depth and DMA timeout, the start/advance/arm
// trigger types and routes, clock terminal conflicts, decimation, record
// length and its split, trigger-clock checks and the enabled-channel list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;
using ::testing::HasSubstr;
using vusdo::TriggerType;

class ClockingVerifyTest : public ScopeExpertTest {
  protected:
    void SetUp() override { expert = makeSuppliedExpert(2); }

    std::unique_ptr<TestExpert> expert;
};

TEST_F(ClockingVerifyTest, FifoDepthGivesTheDmaTimeout) {
    // 16-bit samples: the block size in samples is half the depth in bytes.
    setDesired(attributes->acquisition.dataTransferBlockSize, 2500000L);
    expert->verify();
    EXPECT_EQ(read(expert->capabilities.fetchFifoDepthInBytes), 5000000u);
    EXPECT_EQ(read(expert->acquisition.fetchNodes.dmaTimeoutMs), 10000);
    setDesired(attributes->acquisition.dataTransferBlockSize, 10000000L);
    expert->verify();
    EXPECT_EQ(read(expert->acquisition.fetchNodes.dmaTimeoutMs), 20000);
    // Below 4096 bytes: the minimum is given in samples.
    setDesired(attributes->acquisition.dataTransferBlockSize, 2000L);
    const std::string text = verifyFailure(*expert, 0xBFFA0010u);
    EXPECT_THAT(text, HasSubstr("1150316"));
    EXPECT_THAT(text, HasSubstr(R"("kUsageTypeMinValue","value":"2048")"));
}

TEST_F(ClockingVerifyTest, StartTriggerSourceGivesItsTypeAndRoute) {
    setDesired(attributes->startTriggerSource.acqArmSource, std::string("VAL_SW_TRIG_FUNC"));
    expert->verify();
    EXPECT_EQ(read(expert->capabilities.startTriggerType), TriggerType::Software);
    EXPECT_EQ(read(expert->routeSources.startTrigger), "");
    setDesired(attributes->startTriggerSource.acqArmSource, std::string("VAL_PFI_1"));
    expert->verify();
    EXPECT_EQ(read(expert->capabilities.startTriggerType), TriggerType::Digital);
    EXPECT_EQ(read(expert->routeSources.startTrigger), "VAL_PFI_1");
    setDesired(attributes->trigger.advTrigSrc, std::string("VAL_PFI_2"));
    expert->verify();
    EXPECT_EQ(read(expert->capabilities.advanceTriggerType), TriggerType::Digital);
    EXPECT_EQ(read(expert->routeSources.advanceTrigger), "VAL_PFI_2");
    EXPECT_EQ(read(expert->routeSources.armTrigger), "");
}

TEST_F(ClockingVerifyTest, TwoClocksInUseConflict) {
    setDesired(attributes->clocking.inputClockSource, std::string("VAL_PXI_CLK"));
    expert->verify();
    EXPECT_EQ(read(expert->acquisition.referenceClockRate), 10.0e6);
    setDesired(attributes->clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
    verifyFailure(*expert, 0xBFFA90B1u);
    // The onboard clock is no terminal in use.
    setDesired(attributes->clocking.sampClkTimebaseSrc,
               std::string("VAL_ONBOARD_CONFIGURABLE_RATE_CLK"));
    EXPECT_NO_THROW(expert->verify());
}

TEST_F(ClockingVerifyTest, DecimationFromTheRequestedRate) {
    setDesired(attributes->horizontal.minSampleRate, 3.0e8);
    expert->verify();
    EXPECT_EQ(read(expert->capabilities.internalDecimationFactor), 3);
    EXPECT_EQ(read(expert->acquisition.decimationFactor), 3);
    EXPECT_DOUBLE_EQ(coerced(attributes->horizontal.horzSampleRate), 1.0e9 / 3.0);
    EXPECT_EQ(read(expert->acquisition.fpgaClockRate), 250.0e6);

    setDesired(attributes->horizontal.minSampleRate, 2.0e9);
    const std::string text = verifyFailure(*expert, 0xBFFA0010u);
    EXPECT_THAT(text, HasSubstr(R"("kUsageTypeMaxValue","value":"1.0e9")"));
}

TEST_F(ClockingVerifyTest, RecordLengthSplitsAtTheReferencePosition) {
    struct Case {
        double position;
        unsigned long pretrigger;
        unsigned long posttrigger;
    };
    // 1000 points at 1e6 samples per second (decimation 1000): 1000 samples.
    for (const Case& c : {Case{50.0, 500, 500}, Case{33.3, 332, 668}}) {
        setDesired(attributes->horizontal.horzRecordRefPosition, c.position);
        expert->verify();
        EXPECT_EQ(coerced(attributes->horizontal.horzRecordLength), 1000);
        EXPECT_EQ(read(expert->capabilities.pretriggerSamples), c.pretrigger) << c.position;
        EXPECT_EQ(read(expert->capabilities.posttriggerSamples), c.posttrigger) << c.position;
    }
}

TEST_F(ClockingVerifyTest, LockstepMasterAttributesGiveTheTriggerRoles) {
    // The fixture's session identifier is 7.
    struct Case {
        unsigned int master;
        bool lockstep;
        bool isMaster;
    };
    const Case cases[] = {{0u, false, false}, {7u, true, true}, {3u, true, false},
                          {0xFFFFFFFFu, true, false}, {0u, false, false}};
    vusdo::AcquisitionNodes& nodes = expert->acquisition;
    struct Trigger {
        vusdo::StandardAttribute<unsigned int>& master;
        midt::IntermediateNode<bool>& lockstep;
        midt::IntermediateNode<bool>& isMaster;
        // The other trigger's flag: each trigger follows only its own attribute.
        midt::IntermediateNode<bool>& otherLockstep;
    };
    const Trigger triggers[] = {
        {attributes->syncLibrary.synchronizationAttribute8633, nodes.startTriggerIsLockstepped,
         nodes.isStartTriggerMaster, nodes.referenceTriggerIsLockstepped},
        {attributes->syncLibrary.synchronizationAttribute8634, nodes.referenceTriggerIsLockstepped,
         nodes.isReferenceTriggerMaster, nodes.startTriggerIsLockstepped},
    };
    for (const Trigger& trigger : triggers) {
        for (const Case& c : cases) {
            setDesired(trigger.master, c.master);
            expert->verify();
            EXPECT_EQ(read(trigger.lockstep), c.lockstep) << c.master;
            EXPECT_EQ(read(trigger.isMaster), c.isMaster) << c.master;
            EXPECT_FALSE(read(trigger.otherLockstep)) << c.master;
        }
    }
}

TEST_F(ClockingVerifyTest, LockstepTriggersRefuseAnExternalClock) {
    setDesired(attributes->clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
    setDesired(attributes->clocking.sampClkTimebaseRate, 100.0e6);
    EXPECT_NO_THROW(expert->verify());
    // Another session (3) is the master of the synchronised trigger.
    for (auto* master : {&attributes->syncLibrary.synchronizationAttribute8634,
                         &attributes->syncLibrary.synchronizationAttribute8633}) {
        setDesired(*master, 3u);
        EXPECT_THAT(verifyFailure(*expert, 0xBFFA40B8u), HasSubstr("VAL_CLK_IN"));
        setDesired(*master, 0u);
        EXPECT_NO_THROW(expert->verify());
    }
}

TEST_F(ClockingVerifyTest, EnabledChannelsReadAsAList) {
    setDesired(attributes->channels[0].channelEnabled, true);
    setDesired(attributes->channels[1].channelEnabled, true);
    expert->verify();
    EXPECT_EQ(coerced(attributes->acquisition.enabledChannels), "0,1");
}

TEST_F(ClockingVerifyTest, HostileMinimumRecordLengthEndsInAStatus) {
    for (const long points : {0L, -1L, std::numeric_limits<long>::max()}) {
        setDesired(attributes->horizontal.horzMinNumPts, points);
        try {
            expert->verify();
            ADD_FAILURE() << points << " accepted";
        } catch (const vuerr::Exception& error) {
            EXPECT_LT(error.code(), 0) << points;
        }
    }
}

TEST_F(ClockingVerifyTest, RecordLengthBeyondTwoToTheSixtyThreeFails) {
    // At 3e8 requested the decimation gives 1e9 / 3 samples per second, so
    // the record length is the minimum points scaled by 10/9: the largest
    // minimum pushes it beyond 2^63.
    setDesired(attributes->horizontal.minSampleRate, 3.0e8);
    setDesired(attributes->horizontal.horzMinNumPts, std::numeric_limits<long>::max());
    const std::string text = verifyFailure(*expert, 0xBFFA0010u);
    EXPECT_THAT(text, HasSubstr(R"("kUsageTypeMaxValue","value":"9223372036854775807")"));
    // A minimum that scales to a length below 2^63 passes the record length
    // and is then refused by the onboard memory.
    setDesired(attributes->horizontal.horzMinNumPts, 8000000000000000000L);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA4003u),
                HasSubstr("kUsageTypeMaxSampsPerChanGivenNumRecs"));
    EXPECT_GT(coerced(attributes->horizontal.horzRecordLength), 8000000000000000000L);
}

}  // namespace
