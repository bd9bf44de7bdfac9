// The scope expert's fetch tree over a real attribute set: the fetch
// parameters from the fetch attributes and verify's results, identical
// fetches, refused settings and the record range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;

// Resolves the fetch parameters of a two-channel expert from its fetch attributes and from what
// verify produced. SetUp asks for five records, selects channel 1 and runs verify, because the
// fetch tree builds on verify's results. The tests then change a fetch attribute and call
// resolveFetchParameters again, looking at the returned record, the builders still due under the
// fetch root, or the exception thrown.
class FetchTreeTest : public ScopeExpertTest {
  protected:
    void SetUp() override {
        expert = makeSuppliedExpert(2);
        setDesired(attributes->horizontal.horzNumRecords, 5L);
        setDesired(attributes->channels[1].fetchChannelSelected, true);
        expert->verify();
    }

    // Counts the builders that the next resolve would run; zero means the cached results are
    // current.
    size_t dueFetchBuilders() const { return dueBuilders(expert->fetchRoot).size(); }

    std::unique_ptr<TestExpert> expert;
};

TEST_F(FetchTreeTest, ParametersFollowTheAttributesAndVerify) {
    // Records count from 0, so starting at record 2 of five leaves records 2, 3 and 4, which gives
    // the count of 3 below.
    setDesired(attributes->fetch.fetchRecordNumber, 2L);
    const vusdo::FetchParameters parameters = expert->resolveFetchParameters();
    EXPECT_EQ(parameters.firstRecord, 2u);
    // A count of -1: every record from the record number on.
    EXPECT_EQ(parameters.numberOfRecords, 3u);
    EXPECT_EQ(parameters.samplesPerRecord, 1000u);
    // Bit n stands for channel n, so 0b10 is channel 1 alone.
    EXPECT_EQ(parameters.channels, vusdo::ChannelSet(0b10));
    EXPECT_EQ(parameters.numberOfChannels, 1u);
    EXPECT_EQ(parameters.binarySampleWidth, 16);
    EXPECT_EQ(parameters.timestampClockFrequency, 1.0e9);
    EXPECT_EQ(parameters.decimatedSampleRate, 1.0e6);
    EXPECT_EQ(parameters.dmaTimeoutMs, 16777);
    // Not the 1000 samples of a record: the value agrees with three records times one channel, and
    // it falls to 0 when no channel is selected.
    EXPECT_EQ(coerced(attributes->fetch.actualFetchNumberOfSamples), 3);
    // The scaling has an entry for both channels, selected or not, and is indexed by channel
    // number. The gain below is the 100 V span divided by 2^16 codes, about 1.53 mV per code.
    ASSERT_EQ(parameters.scaling.size(), 2u);
    // [-50, 50] V in 16-bit codes.
    EXPECT_DOUBLE_EQ(parameters.scaling[1].gain, 100.0 / 65536.0);
}

// Every field of two fetch parameter records, the scaling element by element.
void expectSameParameters(const vusdo::FetchParameters& a, const vusdo::FetchParameters& b) {
    EXPECT_EQ(a.samplesPerRecord, b.samplesPerRecord);
    EXPECT_EQ(a.firstRecord, b.firstRecord);
    EXPECT_EQ(a.numberOfRecords, b.numberOfRecords);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.dataType, b.dataType);
    EXPECT_EQ(a.relativeTo, b.relativeTo);
    EXPECT_EQ(a.numberOfChannels, b.numberOfChannels);
    EXPECT_EQ(a.decimatedSampleRate, b.decimatedSampleRate);
    EXPECT_EQ(a.timestampClockFrequency, b.timestampClockFrequency);
    EXPECT_EQ(a.residualDelay, b.residualDelay);
    EXPECT_EQ(a.dmaTimeoutMs, b.dmaTimeoutMs);
    EXPECT_EQ(a.binarySampleWidth, b.binarySampleWidth);
    // A fatal assertion here returns from this helper alone, which is enough to keep the loop from
    // indexing past the shorter list; the calling test goes on.
    ASSERT_EQ(a.scaling.size(), b.scaling.size());
    for (size_t i = 0; i < a.scaling.size(); ++i) {
        EXPECT_EQ(a.scaling[i].gain, b.scaling[i].gain) << i;
        EXPECT_EQ(a.scaling[i].offset, b.scaling[i].offset) << i;
    }
}

TEST_F(FetchTreeTest, IdenticalFetchesRunNoBuilder) {
    const vusdo::FetchParameters first = expert->resolveFetchParameters();
    // The first resolve left nothing due, so the second has to return the stored values, which is
    // why exact floating-point equality is expected.
    EXPECT_EQ(dueFetchBuilders(), 0u);
    const vusdo::FetchParameters second = expert->resolveFetchParameters();
    expectSameParameters(first, second);
}

TEST_F(FetchTreeTest, AnOffsetChangeRerunsOnlyTheOffsetBuilder) {
    // Runs whatever is still due after SetUp, so that the list taken below shows the effect of the
    // offset alone.
    expert->resolveFetchParameters();
    setDesired(attributes->fetch.fetchOffset, -250L);
    const auto due = dueBuilders(expert->fetchRoot);
    ASSERT_EQ(due.size(), 1u);
    // The name is a generic one, so the resolved offset of -250 on the next line is what ties this
    // builder to the offset.
    EXPECT_EQ(due[0]->getName(), "Unary Function Builder");
    EXPECT_EQ(expert->resolveFetchParameters().offset, -250);
    EXPECT_EQ(dueFetchBuilders(), 0u);
}

TEST_F(FetchTreeTest, NoChannelSelectedFetchesNoChannel) {
    setDesired(attributes->channels[1].fetchChannelSelected, false);
    const vusdo::FetchParameters parameters = expert->resolveFetchParameters();
    // An empty selection is not an error: it gives an empty set and a count of zero.
    EXPECT_EQ(parameters.channels, vusdo::ChannelSet());
    EXPECT_EQ(parameters.numberOfChannels, 0u);
    EXPECT_EQ(coerced(attributes->fetch.actualFetchNumberOfSamples), 0);
}

TEST_F(FetchTreeTest, InterleavedDataIsRefusedUntilReset) {
    setDesired(attributes->fetch.fetchInterleavedData, true);
    try {
        expert->resolveFetchParameters();
        // Reached when nothing was thrown. The failure is recorded without ending the test, so the
        // reset below is still checked.
        ADD_FAILURE() << "interleaved data accepted";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
    }
    setDesired(attributes->fetch.fetchInterleavedData, false);
    // The refusal must not stick: once the attribute is back to false the same tree resolves
    // again.
    EXPECT_NO_THROW(expert->resolveFetchParameters());
}

TEST_F(FetchTreeTest, RecordRangeBeyondTheAcquisitionFails) {
    // Valid numbers are 0 to 4. Number 5 is refused although the count of -1 would leave zero
    // records to fetch, and -1 is no shorthand for a record number.
    for (const long number : {5L, -1L}) {
        setDesired(attributes->fetch.fetchRecordNumber, number);
        EXPECT_THROW(expert->resolveFetchParameters(), vuerr::Exception) << number;
    }
    // Record 4 is the last one: with a count of 2 the range would end at 6, beyond the five
    // records, while a count of 1 ends exactly at 5.
    setDesired(attributes->fetch.fetchRecordNumber, 4L);
    setDesired(attributes->fetch.fetchNumRecords, 2L);
    EXPECT_THROW(expert->resolveFetchParameters(), vuerr::Exception);
    setDesired(attributes->fetch.fetchNumRecords, 1L);
    EXPECT_EQ(expert->resolveFetchParameters().numberOfRecords, 1u);
}

}  // namespace
