// The memory verification builder: the record count check, the call of the
// hardware's settings calculation and the fit of the records into memory.
#include "vusdo/builders/MemoryVerificationBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;

class MemoryVerificationBuilderTest : public ::testing::Test {
  protected:
    // The answers differ on purpose from what is asked for, 1008 against 1000 samples and 104
    // against 100 pretrigger samples, so the tests can tell whether a result comes from the
    // hardware or from the inputs.
    void SetUp() override {
        hardware.answers.maxSamplesPerChannel = 2000;
        hardware.answers.maxRecords = 10;
        hardware.answers.samplesPerRecord = 1008;
        hardware.answers.acquiredPretrigger = 104;
        records.setByUser(5);
    }

    RuleBench bench;
    hardware_test::RecordingHardware hardware;
    TestAttribute<long>& length = bench.attribute<long>(1250008, 1000);
    TestNode<unsigned long>& pretrigger = bench.node<unsigned long>(100);
    TestNode<bool>& allowMore = bench.node<bool>(false);
    TestNode<unsigned long>& padding = bench.node<unsigned long>(0);
    TestNode<unsigned int>& interleave = bench.node<unsigned int>(2);
    TestNode<int>& width = bench.node<int>(16);
    TestAttribute<long>& records = bench.attribute<long>(1150001, 1);
    TestNode<unsigned long>& recordCount = bench.node<unsigned long>(0);
    TestNode<unsigned long>& lockstepPre = bench.node<unsigned long>(0);
    TestNode<unsigned long>& lockstepPost = bench.node<unsigned long>(0);
    // The builder uses the hardware double and the nodes, so it is declared after them. The tests
    // change the answers between resolves, and the next resolve has to pick them up.
    vusdo::MemoryVerificationBuilder builder{
        bench.root,
        hardware,
        {length, pretrigger, allowMore, padding, interleave, width, records, recordCount,
         lockstepPre, lockstepPost}};
};

TEST_F(MemoryVerificationBuilderTest, RecordsThatFitGiveTheLockstepSamples) {
    EXPECT_EQ(builder.getName(), "MemoryVerificationBuilder");
    builder.resolve();
    // The recorded arguments are, in order, the record count, pretrigger, length, interleave
    // factor, padding and width. The user's 5 records are passed on, not the attribute's initial
    // 1.
    EXPECT_THAT(hardware.callsTo("calculateSettings"),
                ElementsAre("calculateSettings(5,100,1000,2,0,16)"));
    EXPECT_EQ(records.coerced(), 5);
    EXPECT_EQ(recordCount.value(), 5u);
    EXPECT_EQ(lockstepPre.value(), 104u);
    // The posttrigger is what remains of the hardware's record: 1008 - 104 = 904. Using the
    // requested length of 1000 would give 896.
    EXPECT_EQ(lockstepPost.value(), 904u);
}

TEST_F(MemoryVerificationBuilderTest, FewerThanOneRecordIsRefused) {
    records.setByUser(0);
    const RaisedError error = captureRaised([&] { builder.resolve(); });
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "vusdo/builders/HorizontalBuilders");
    EXPECT_EQ(error.line, 85);
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1150001), int64Usage("kUsageTypeInvalidValue", 0),
                            int32Usage("kUsageTypeValMustBeGreaterThan", 0)));
    // The count is refused before the hardware is asked, so no calculation is ever started for
    // zero records.
    EXPECT_EQ(hardware.count("calculateSettings"), 0u);
}

TEST_F(MemoryVerificationBuilderTest, RecordsThatDoNotFitReportBothLimits) {
    struct Case {
        bool allowMore;
        long length;
        long records;
        uint64_t maxRecords;
        bool fits;
    };
    // Both limits are inclusive: 2000 samples and 10 records fit, 2001 samples or 11 records do
    // not. When more records than memory are allowed, 9000 samples and 11 records pass although
    // the limits are 2000 and 1, but a limit of 0 records still fails, since not even one would
    // fit.
    const Case cases[] = {
        {false, 2000, 10, 10, true}, {false, 2001, 5, 10, false}, {false, 1000, 11, 10, false},
        {true, 9000, 11, 1, true},   {true, 1000, 1, 0, false},
    };
    for (const Case& c : cases) {
        allowMore.put(c.allowMore);
        length.setCoerced(c.length);
        records.setByUser(c.records);
        hardware.answers.maxRecords = c.maxRecords;
        // An earlier row that fits leaves 104 here. Clearing it makes the checks after a refused
        // row meaningful.
        lockstepPre.put(0);
        if (c.fits) {
            builder.resolve();
            EXPECT_EQ(lockstepPre.value(), 104u);
            continue;
        }
        const RaisedError error = captureRaised([&] { builder.resolve(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4003u));
        EXPECT_EQ(error.errorConstant, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 3L)");
        EXPECT_EQ(error.line, 119);
        // Both limits are reported whichever one was broken, each block led by an empty entry. In
        // the row with 2001 samples the 5 records are within their limit of 10 and are listed all
        // the same.
        EXPECT_THAT(error.entries,
                    ElementsAre(R"({"type":"empty"})", identifierUsage(1250008),
                                int64Usage("kUsageTypeCoercedValue", c.length),
                                uint64Usage("kUsageTypeMaxSampsPerChanGivenNumRecs", 2000),
                                R"({"type":"empty"})", identifierUsage(1150001),
                                int64Usage("kUsageTypeInvalidValue", c.records),
                                int64Usage("kUsageTypeCoercedValue", c.records),
                                uint64Usage("kUsageTypeMaxNumRecsGivenRecSize", c.maxRecords)));
        // The record count is published before the check.
        EXPECT_EQ(recordCount.value(), static_cast<unsigned long>(c.records));
        // The Lockstep samples are written after the fit check, so a refused configuration leaves
        // them untouched.
        EXPECT_EQ(lockstepPre.value(), 0u);
    }
}

}  // namespace
