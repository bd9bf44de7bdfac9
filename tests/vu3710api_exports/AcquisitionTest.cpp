// An acquisition on the simulated device through the exported functions
// only, as a program outside the libraries runs it: configure, commit,
// initiate, fetch in every data type, close.
#include <gtest/gtest.h>

#include "vu3710api_exports/ExportTesting.h"

#include <cmath>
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
            ASSERT_EQ(vu3710API_SetAttributeBoolean(
                          handle, channel, VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, true, nullptr),
                      0)
                << lastError(handle);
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
        return export_test::fetchTwoChannels<T>(handle, dataType, samples, infos);
    }

    unsigned long handle = 0;
};

TEST_F(AcquisitionTest, FetchesAgreeAcrossDataTypes) {
    const int64_t samples = 1000;
    configure(samples);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_EQ(state, 4);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);

    std::vector<vu3710API_WaveformInfo> scaledInfo, int16Info, int8Info, int32Info;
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
            // The simulated device scales its 32-bit codes by the range over
            // 2^32 - 1, the coefficients by the range over 2^32: they agree to
            // a relative 2.4e-10.
            const double tolerance = 1e-9 * std::abs(scaled[channel][i]) + 1e-12;
            const double fromInt16 =
                int16[channel][i] * int16Info[channel].gain + int16Info[channel].offset;
            EXPECT_NEAR(fromInt16, scaled[channel][i], tolerance) << channel << ":" << i;
            const double fromInt32 =
                int32[channel][i] * int32Info[channel].gain + int32Info[channel].offset;
            EXPECT_NEAR(fromInt32, scaled[channel][i], tolerance) << channel << ":" << i;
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
    configure(100);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Uncommit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_LE(state, 2);
}

}  // namespace
