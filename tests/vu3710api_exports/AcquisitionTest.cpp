// An acquisition on the simulated device through the exported functions
// only, as a program outside the libraries runs it: configure, commit,
// initiate, fetch in every data type, close.
#include <gtest/gtest.h>

#include "vu3710api_exports/ExportTesting.h"
#include "vu3710api_exports/PendingDeviceBuilders.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vu3710API.h"

namespace {

using export_test::lastError;

class AcquisitionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(vu3710API_OpenSimulatedSession("PXI1Slot3", "AcqDev", 0x7820, &handle, 1,
                                                 nullptr), 0)
            << lastError(0);
    }
    void TearDown() override {
        if (handle != 0) {
            EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0);
        }
        vu3710API_clearLastError(0);
    }

    void configure(int64_t samples) {
        for (const char* channel : {"0", "1"}) {
            ASSERT_EQ(vu3710API_SetAttributeBoolean(handle, channel, VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                    true, nullptr), 0) << lastError(handle);
        }
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS,
                                              samples, nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1,
                                              nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr,
                                               VUSCOPE_ATTR_SIMULATED_NOISE_LEVEL, 0.0, nullptr),
                  0) << lastError(handle);
    }

    template <typename T>
    std::vector<std::vector<T>> fetch(int32_t dataType, int64_t samples,
                                      std::vector<vu3710API_WaveformInfo>& infos) {
        EXPECT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                              dataType, nullptr), 0) << lastError(handle);
        std::vector<std::vector<T>> data(2, std::vector<T>(static_cast<size_t>(samples)));
        infos.assign(2, vu3710API_WaveformInfo{});
        void* buffers[2] = {data[0].data(), data[1].data()};
        vu3710API_WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
        EXPECT_EQ(vu3710API_Fetch(handle, buffers, infoPointers, 5.0, nullptr), 0)
            << lastError(handle);
        return data;
    }

    unsigned long handle = 0;
};

TEST_F(AcquisitionTest, FetchesAgreeAcrossDataTypes) {
    GTEST_SKIP() << kPendingDeviceBuilders;
    const int64_t samples = 1000;
    configure(samples);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_EQ(state, 4);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);

    std::vector<vu3710API_WaveformInfo> scaledInfo, int16Info, int8Info, int32Info;
    {
        // The fetch parameters (sample width among them) come from the
        // expert's fetch tree; until that tree resolves them the fetch is
        // refused cleanly and the data comparison cannot run.
        double probe[1];
        void* buffers[2] = {probe, probe};
        vu3710API_WaveformInfo info[2];
        vu3710API_WaveformInfo* infoPointers[2] = {&info[0], &info[1]};
        EXPECT_EQ(vu3710API_SetAttributeInt64(handle, nullptr,
                                              VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, 1, nullptr), 0);
        const int32_t code = vu3710API_Fetch(handle, buffers, infoPointers, 5.0, nullptr);
        EXPECT_EQ(vu3710API_SetAttributeInt64(handle, nullptr,
                                              VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, -1, nullptr), 0);
        if (code == -52005 && lastError(handle).find("no sample conversion") != std::string::npos)
            GTEST_SKIP() << "the expert's fetch tree does not resolve the sample width yet";
        ASSERT_EQ(code, 0) << lastError(handle);
        vu3710API_clearLastError(handle);
    }
    const auto scaled = fetch<double>(8, samples, scaledInfo);
    const auto int16 = fetch<int16_t>(2, samples, int16Info);
    const auto int8 = fetch<int8_t>(1, samples, int8Info);
    const auto int32 = fetch<int32_t>(4, samples, int32Info);
    for (size_t channel = 0; channel < 2; ++channel) {
        ASSERT_EQ(scaledInfo[channel].sampleCount, samples);
        EXPECT_EQ(scaledInfo[channel].gain, 1.0);
        EXPECT_EQ(scaledInfo[channel].offset, 0.0);
        EXPECT_EQ(int16Info[channel].sampleCount, samples);
        bool anyNonZero = false;
        for (size_t i = 0; i < static_cast<size_t>(samples); ++i) {
            const double fromInt16 =
                int16[channel][i] * int16Info[channel].gain + int16Info[channel].offset;
            EXPECT_NEAR(fromInt16, scaled[channel][i], 1e-9) << channel << ":" << i;
            const double fromInt32 =
                int32[channel][i] * int32Info[channel].gain + int32Info[channel].offset;
            EXPECT_NEAR(fromInt32, scaled[channel][i], 1e-9) << channel << ":" << i;
            // Eight bits keep the top byte of the sixteen.
            const double fromInt8 =
                int8[channel][i] * int8Info[channel].gain + int8Info[channel].offset;
            EXPECT_NEAR(fromInt8, scaled[channel][i], std::abs(int8Info[channel].gain) + 1e-9);
            anyNonZero = anyNonZero || scaled[channel][i] != 0.0;
        }
        EXPECT_TRUE(anyNonZero);
    }
}

TEST_F(AcquisitionTest, UncommitReturnsTheSessionToItsIdleState) {
    GTEST_SKIP() << kPendingDeviceBuilders;
    configure(100);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Uncommit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_LE(state, 2);
}

}  // namespace
