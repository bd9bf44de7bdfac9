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

    void expectDataTypesAgree(int64_t samples, double verticalOffset);

    template <typename T>
    std::vector<std::vector<T>> fetch(int32_t dataType, int64_t samples,
                                      std::vector<vu3710API_WaveformInfo>& infos) {
        return export_test::fetchTwoChannels<T>(handle, dataType, samples, infos);
    }

    unsigned long handle = 0;
};

// Fetches the record in the four data types: the integer samples with their
// gain and offset give the volts of the scaled fetch.
void AcquisitionTest::expectDataTypesAgree(int64_t samples, double verticalOffset) {
    std::vector<vu3710API_WaveformInfo> scaledInfo, int16Info, int8Info, int32Info;
    const auto scaled = fetch<double>(VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, samples, scaledInfo);
    const auto int16 = fetch<int16_t>(VUSCOPE_VAL_FETCH_DATA_TYPE_INT16, samples, int16Info);
    const auto int8 = fetch<int8_t>(VUSCOPE_VAL_FETCH_DATA_TYPE_INT8, samples, int8Info);
    const auto int32 = fetch<int32_t>(VUSCOPE_VAL_FETCH_DATA_TYPE_INT32, samples, int32Info);
    for (size_t channel = 0; channel < 2; ++channel) {
        ASSERT_EQ(scaledInfo[channel].sampleCount, samples);
        EXPECT_EQ(scaledInfo[channel].gain, 1.0);
        EXPECT_EQ(scaledInfo[channel].offset, 0.0);
        EXPECT_EQ(int16Info[channel].sampleCount, samples);
        EXPECT_EQ(int16Info[channel].offset, verticalOffset);
        EXPECT_EQ(int8Info[channel].offset, verticalOffset);
        EXPECT_EQ(int32Info[channel].offset, verticalOffset);
        bool anyNonZero = false;
        for (size_t i = 0; i < static_cast<size_t>(samples); ++i) {
            // The simulated device scales its 32-bit codes by the range over
            // 2^32 - 1, the coefficients by the range over 2^32: they agree to
            // a relative 2.4e-10 of the signal (the offset is exact).
            const double tolerance = 1e-9 * std::abs(scaled[channel][i] - verticalOffset) + 1e-12;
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
            anyNonZero = anyNonZero || scaled[channel][i] != verticalOffset;
        }
        EXPECT_TRUE(anyNonZero);
    }
}

TEST_F(AcquisitionTest, FetchesAgreeAcrossDataTypes) {
    const int64_t samples = 1000;
    configure(samples);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_EQ(state, 4);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    expectDataTypesAgree(samples, 0.0);
}

// A session's simulated signal (noise, each record's phase) comes from a
// generator of its own: restarted from a seed, the session fetches again what
// it fetched after the same restart before, and a later acquisition differs.
TEST_F(AcquisitionTest, ARestartedGeneratorGivesTheSameNoisySignalAgain) {
    const int64_t samples = 1000;
    configure(samples);
    ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_SIMULATED_NOISE_LEVEL,
                                           0.1, nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    const auto acquire = [this, samples] {
        EXPECT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
        std::vector<vu3710API_WaveformInfo> infos;
        return fetch<int32_t>(VUSCOPE_VAL_FETCH_DATA_TYPE_INT32, samples, infos);
    };
    ASSERT_EQ(vu3710API_RestartSimulatedRandom(handle, 7, nullptr), 0) << lastError(handle);
    const auto first = acquire();
    EXPECT_NE(acquire(), first);
    ASSERT_EQ(vu3710API_RestartSimulatedRandom(handle, 7, nullptr), 0) << lastError(handle);
    EXPECT_EQ(acquire(), first);
}

// The vertical offset reaches the integer fetches' coefficients as it reaches
// the scaled samples.
TEST_F(AcquisitionTest, FetchesAgreeAcrossDataTypesWithAVerticalOffset) {
    const int64_t samples = 500;
    configure(samples);
    for (const char* channel : {"0", "1"}) {
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, channel, VUSCOPE_ATTR_VERTICAL_RANGE, 2.0,
                                               nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, channel, VUSCOPE_ATTR_VERTICAL_OFFSET, 0.5,
                                               nullptr),
                  0)
            << lastError(handle);
    }
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    expectDataTypesAgree(samples, 0.5);
}

// A simulated fetch refuses and cuts the fetch window as a real one does:
// the same codes for a start past the record, before it, or an offset of the
// wrong sign, and a window that runs past the record's end is cut.
TEST_F(AcquisitionTest, FetchWindowIsValidatedAsOnTheRealDevice) {
    const int64_t samples = 100;
    configure(samples);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                          VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, nullptr),
              0);
    auto fetchWindow = [&](int32_t relativeTo, int64_t offset, int64_t count,
                           vu3710API_WaveformInfo* info) {
        EXPECT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                              relativeTo, nullptr),
                  0);
        EXPECT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_OFFSET, offset,
                                              nullptr),
                  0);
        EXPECT_EQ(vu3710API_SetAttributeInt64(handle, nullptr,
                                              VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, count, nullptr),
                  0);
        std::vector<double> data[2] = {std::vector<double>(static_cast<size_t>(count)),
                                       std::vector<double>(static_cast<size_t>(count))};
        vu3710API_WaveformInfo infos[2] = {};
        void* buffers[2] = {data[0].data(), data[1].data()};
        vu3710API_WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
        const int32_t code = vu3710API_Fetch(handle, buffers, infoPointers, 5.0, nullptr);
        if (info != nullptr) *info = infos[0];
        return code;
    };
    struct Refused {
        const char* what;
        int32_t relativeTo;
        int64_t offset;
        uint32_t code;
    };
    const Refused refused[] = {
        {"start past the record", VUSCOPE_VAL_FETCH_RELATIVE_TO_START, 120, 0xBFFA810Eu},
        {"negative offset from the start", VUSCOPE_VAL_FETCH_RELATIVE_TO_START, -1, 0xBFFA8109u},
        {"positive offset from now", VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW, 5, 0xBFFA810Au},
        {"start before the record", VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, -1, 0xBFFA810Fu},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(fetchWindow(r.relativeTo, r.offset, 40, nullptr), static_cast<int32_t>(r.code))
            << lastError(handle);
    }
    vu3710API_WaveformInfo info{};
    EXPECT_EQ(fetchWindow(VUSCOPE_VAL_FETCH_RELATIVE_TO_START, 90, 40, &info), 0)
        << lastError(handle);
    EXPECT_EQ(info.sampleCount, 10);
    EXPECT_EQ(fetchWindow(VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW, -30, 40, &info), 0)
        << lastError(handle);
    EXPECT_EQ(info.sampleCount, 30);
    // The read pointer stands at the record's end after a fetch to its end:
    // the next fetch gets nothing, one 20 samples further is refused.
    EXPECT_EQ(fetchWindow(VUSCOPE_VAL_FETCH_RELATIVE_TO_START, 0, 100, &info), 0);
    EXPECT_EQ(info.sampleCount, 100);
    EXPECT_EQ(fetchWindow(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0, 40, &info), 0)
        << lastError(handle);
    EXPECT_EQ(info.sampleCount, 0);
    EXPECT_EQ(fetchWindow(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 20, 40, nullptr),
              static_cast<int32_t>(0xBFFA810Eu));
}

TEST_F(AcquisitionTest, UncommitReturnsTheSessionToItsIdleState) {
    configure(100);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Uncommit(handle, nullptr), 0) << lastError(handle);
    int32_t state = 0;
    ASSERT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), 0);
    EXPECT_LE(state, 2);
}

// With a software reference trigger, each record of an initiated acquisition
// waits for its software edge, as on a module: until it comes the acquisition
// is not done, a fetch with a time-out times out once that has passed (no
// edge can come while the fetch holds the session) and one without finds
// nothing; the edge of the reference trigger (kind 2) completes the record,
// the other kinds do not.
TEST_F(AcquisitionTest, ASoftwareTriggeredRecordWaitsForItsSoftwareEdge) {
    constexpr int64_t kSamples = 200;
    configure(kSamples);
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 2,
                                          nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                          VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE, nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1,
                                          nullptr),
              0)
        << lastError(handle);
    const auto selectRecord = [&](int64_t record) {
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                              record, nullptr),
                  0)
            << lastError(handle);
    };
    const auto fetchRecord = [&](double timeout) {
        std::vector<std::vector<double>> data(2, std::vector<double>(kSamples));
        std::vector<vu3710API_WaveformInfo> infos(2);
        void* buffers[2] = {data[0].data(), data[1].data()};
        vu3710API_WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
        return vu3710API_Fetch(handle, buffers, infoPointers, timeout, nullptr);
    };
    const auto status = [&] {
        int32_t done = -1;
        // The session's read-only acquisition status attribute.
        constexpr int32_t kAcquisitionStatus = 1150504;
        EXPECT_EQ(vu3710API_GetAttributeInt32(handle, nullptr, kAcquisitionStatus, &done, nullptr),
                  0)
            << lastError(handle);
        return done;
    };
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    EXPECT_EQ(status(), VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);
    selectRecord(0);
    EXPECT_EQ(fetchRecord(0.05), static_cast<int32_t>(0xBFFA8117u));
    EXPECT_NE(lastError(handle).find("kErrorTimeoutError"), std::string::npos) << lastError(handle);
    EXPECT_EQ(fetchRecord(0.0), static_cast<int32_t>(0xBFFA4016u));
    // The start, arm-reference and advance edges are not the reference trigger.
    for (int32_t kind : {0, 1, 3}) {
        ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, kind, nullptr), 0) << lastError(handle);
    }
    EXPECT_EQ(fetchRecord(0.05), static_cast<int32_t>(0xBFFA8117u));
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, 2, nullptr), 0) << lastError(handle);
    EXPECT_EQ(fetchRecord(0.5), 0) << lastError(handle);
    EXPECT_EQ(status(), VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);  // record 1 waits
    selectRecord(1);
    EXPECT_EQ(fetchRecord(0.05), static_cast<int32_t>(0xBFFA8117u));
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, 2, nullptr), 0) << lastError(handle);
    EXPECT_EQ(status(), VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE);
    EXPECT_EQ(fetchRecord(0.5), 0) << lastError(handle);
    // A new initiate waits again.
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    EXPECT_EQ(status(), VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);
}

// An edge trigger fires only at a level channel 1's waveform crosses (a
// square wave of 0.41 of full scale, about 2 to 2.5 V on the 10 V range; no
// noise here): rising to a level above it or from one below it, the
// acquisition waits and a fetch times out, unless the auto trigger fires it.
TEST_F(AcquisitionTest, AnEdgeTriggerWaitsForALevelTheWaveformCrosses) {
    constexpr int64_t kSamples = 100;
    configure(kSamples);
    for (const char* channel : {"0", "1"}) {
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, channel, VUSCOPE_ATTR_VERTICAL_RANGE, 10.0,
                                               nullptr),
                  0)
            << lastError(handle);
    }
    struct Case {
        double level;  // volts on the 10 V range
        int32_t modifier;
        bool fires;
    };
    const Case cases[] = {{0.0, VUSCOPE_VAL_TRIGGER_MODIFIER_NONE, true},
                          {4.0, VUSCOPE_VAL_TRIGGER_MODIFIER_NONE, false},
                          {4.0, VUSCOPE_VAL_TRIGGER_MODIFIER_AUTO_TRIGGER, true},
                          {-3.0, VUSCOPE_VAL_TRIGGER_MODIFIER_NONE, false},
                          {1.5, VUSCOPE_VAL_TRIGGER_MODIFIER_NONE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.modifier);
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                              VUSCOPE_VAL_TRIGGER_TYPE_EDGE, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeString(handle, nullptr, VUSCOPE_ATTR_TRIGGER_SOURCE, "1",
                                               nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_TRIGGER_LEVEL,
                                               c.level, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_MODIFIER,
                                              c.modifier, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
        std::vector<vu3710API_WaveformInfo> infos(2);
        std::vector<std::vector<double>> data(2, std::vector<double>(kSamples));
        void* buffers[2] = {data[0].data(), data[1].data()};
        vu3710API_WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
        EXPECT_EQ(vu3710API_Fetch(handle, buffers, infoPointers, c.fires ? 5.0 : 0.05, nullptr),
                  c.fires ? 0 : static_cast<int32_t>(0xBFFA8117u))
            << lastError(handle);
        ASSERT_EQ(vu3710API_Abort(handle, nullptr), 0) << lastError(handle);
    }
}

}  // namespace
