// The main job through the driver library loaded at run time, as a host
// program loads it: a simulated session opened, configured, initiated, fetched
// and closed through exports resolved by name. Its samples and waveform
// information equal those of the device library's own fetch, in the same run,
// on a device session configured alike on another resource: both without
// noise, each the first fetch of a fresh session (a simulated session draws
// each record's phase and trigger offset from a generator of its own, which
// every session starts from the same seed).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vuscope3710_dlopen/MainJob.h"

namespace vutest {
namespace {

const MainJobExports& exports() { return loadedMainJobExports(VUSCOPE3710_PATH, VU3710API_PATH); }

struct Form {
    const char* name;
    int32_t deviceDataType;
};

class MainJob : public ::testing::TestWithParam<Form> {
  protected:
    // The driver's fetch and the device's, each its session's first, into
    // buffers of Sample; compares samples and waveform information.
    template <typename Sample>
    void fetchAndCompare(MainJobSessions& sessions, ViInt32 waveforms, ViInt32 length) {
        const size_t count = static_cast<size_t>(waveforms) * static_cast<size_t>(length);
        std::vector<Sample> driverSamples(count, Sample{-7}), deviceSamples(count, Sample{-9});
        std::vector<vu3710API_WaveformInfo> driverInfo(static_cast<size_t>(waveforms));
        std::vector<vu3710API_WaveformInfo> deviceInfo(driverInfo.size());

        ASSERT_EQ(sessions.driverFetch(driverSamples.data(), driverInfo.data()), VI_SUCCESS)
            << sessions.driverError();
        ASSERT_EQ(sessions.deviceFetch(deviceSamples.data(), sizeof(Sample), deviceInfo.data()), 0)
            << sessions.failure();

        for (size_t k = 0; k < driverInfo.size(); ++k) {
            SCOPED_TRACE(k);
            const vu3710API_WaveformInfo& got = driverInfo[k];
            const vu3710API_WaveformInfo& want = deviceInfo[k];
            EXPECT_EQ(got.sampleCount, length);
            EXPECT_EQ(got.sampleCount, want.sampleCount);
            EXPECT_EQ(got.absoluteStartTime, want.absoluteStartTime);
            EXPECT_EQ(got.relativeStartTime, want.relativeStartTime);
            EXPECT_EQ(got.sampleInterval, want.sampleInterval);
            EXPECT_EQ(got.offset, want.offset);
            EXPECT_EQ(got.gain, want.gain);
        }
        EXPECT_TRUE(driverSamples == deviceSamples);
        // The waveforms differ from each other: the comparison is not of
        // constant memory.
        EXPECT_FALSE(std::equal(driverSamples.begin(), driverSamples.begin() + length,
                                driverSamples.begin() + length));
    }
};

TEST_P(MainJob, DriverFetchEqualsTheDeviceFetchOfASessionConfiguredAlike) {
    ASSERT_EQ(exports().missing, "") << dlerror();
    const MainJobShape shape;
    MainJobSessions sessions(exports(), shape);
    ASSERT_TRUE(sessions.openDriver("PXI1Slot2", true)) << sessions.failure();
    ViInt32 waveforms = 0, length = 0;
    ASSERT_TRUE(sessions.driverSizes(waveforms, length)) << sessions.failure();
    EXPECT_EQ(static_cast<size_t>(waveforms), shape.waveforms());
    EXPECT_EQ(length, shape.recordLength);
    ASSERT_TRUE(sessions.openDevice("PXI1Slot3", true, GetParam().deviceDataType))
        << sessions.failure();

    if (GetParam().deviceDataType == VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED)
        fetchAndCompare<ViReal64>(sessions, waveforms, length);
    else
        fetchAndCompare<ViInt16>(sessions, waveforms, length);
}

INSTANTIATE_TEST_SUITE_P(Forms, MainJob,
                         ::testing::Values(Form{"Scaled", VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED},
                                           Form{"Binary16", VUSCOPE_VAL_FETCH_DATA_TYPE_INT16}),
                         [](const ::testing::TestParamInfo<Form>& info) { return info.param.name; });

}  // namespace
}  // namespace vutest
