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

class FetchTreeTest : public ScopeExpertTest {
  protected:
    void SetUp() override {
        expert = makeSuppliedExpert(2);
        setDesired(attributes->horizontal.horzNumRecords, 5L);
        setDesired(attributes->channels[1].fetchChannelSelected, true);
        expert->verify();
    }

    size_t dueFetchBuilders() const {
        size_t due = 0;
        for (const auto& builder : expert->fetchRoot.getBuilders()) {
            if (builder->getDependencyEnabled().getDependency().isResolveRequired()) ++due;
        }
        return due;
    }

    std::unique_ptr<TestExpert> expert;
};

TEST_F(FetchTreeTest, ParametersFollowTheAttributesAndVerify) {
    setDesired(attributes->fetch.fetchRecordNumber, 2L);
    const vusdo::FetchParameters parameters = expert->resolveFetchParameters();
    EXPECT_EQ(parameters.firstRecord, 2u);
    // A count of -1: every record from the record number on.
    EXPECT_EQ(parameters.numberOfRecords, 3u);
    EXPECT_EQ(parameters.samplesPerRecord, 1000u);
    EXPECT_EQ(parameters.channels, vusdo::ChannelSet(0b10));
    EXPECT_EQ(parameters.numberOfChannels, 1u);
    EXPECT_EQ(parameters.binarySampleWidth, 16);
    EXPECT_EQ(parameters.timestampClockFrequency, 1.0e9);
    EXPECT_EQ(parameters.decimatedSampleRate, 1.0e6);
    EXPECT_EQ(parameters.dmaTimeoutMs, 16777);
    EXPECT_EQ(coerced(attributes->fetch.actualFetchNumberOfSamples), 3);
    ASSERT_EQ(parameters.scaling.size(), 2u);
    // [-50, 50] V in 16-bit codes.
    EXPECT_DOUBLE_EQ(parameters.scaling[1].gain, 100.0 / 65536.0);
}

TEST_F(FetchTreeTest, IdenticalFetchesRunNoBuilder) {
    const vusdo::FetchParameters first = expert->resolveFetchParameters();
    EXPECT_EQ(dueFetchBuilders(), 0u);
    const vusdo::FetchParameters second = expert->resolveFetchParameters();
    EXPECT_EQ(first.firstRecord, second.firstRecord);
    EXPECT_EQ(first.numberOfRecords, second.numberOfRecords);
    EXPECT_EQ(first.channels, second.channels);
    EXPECT_EQ(first.scaling.size(), second.scaling.size());
}

TEST_F(FetchTreeTest, InterleavedDataIsRefusedUntilReset) {
    setDesired(attributes->fetch.fetchInterleavedData, true);
    try {
        expert->resolveFetchParameters();
        ADD_FAILURE() << "interleaved data accepted";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
    }
    setDesired(attributes->fetch.fetchInterleavedData, false);
    EXPECT_NO_THROW(expert->resolveFetchParameters());
}

TEST_F(FetchTreeTest, RecordRangeBeyondTheAcquisitionFails) {
    for (const long number : {5L, -1L}) {
        setDesired(attributes->fetch.fetchRecordNumber, number);
        EXPECT_THROW(expert->resolveFetchParameters(), vuerr::Exception) << number;
    }
    setDesired(attributes->fetch.fetchRecordNumber, 4L);
    setDesired(attributes->fetch.fetchNumRecords, 2L);
    EXPECT_THROW(expert->resolveFetchParameters(), vuerr::Exception);
    setDesired(attributes->fetch.fetchNumRecords, 1L);
    EXPECT_EQ(expert->resolveFetchParameters().numberOfRecords, 1u);
}

}  // namespace
