// Helpers of the tests that call the exported device functions: a caller's
// status with its own buffer management, the stored error text, and a
// simulated session closed at the end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vu3710API.h"

namespace export_test {

inline constexpr int32_t kProductCode = 0x7820;  // model kind 7

inline constexpr int32_t kInvalidHandle = static_cast<int32_t>(0xBFFA1190u);
inline constexpr int32_t kInvalidParameter = static_cast<int32_t>(0xBFFA000Fu);
inline constexpr int32_t kAlreadyOpen = static_cast<int32_t>(0xBFFA402Eu);
inline constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kWrongType = static_cast<int32_t>(0xBFFA0014u);
inline constexpr int32_t kNotSettable = static_cast<int32_t>(0xBFFA000Du);
inline constexpr int32_t kUnknownProduct = static_cast<int32_t>(0xBFFA9184u);

// The buffer management a caller supplies: size 0 frees, a larger size grows
// to a power of two of at least 512 bytes.
inline bool mallocAllocator(vuStatus* status, int32_t size) {
    if (size == 0) {
        std::free(status->json);
        status->json = nullptr;
        status->capacity = 0;
        return true;
    }
    if (static_cast<uint32_t>(size) <= status->capacity) return true;
    int32_t rounded = 512;
    while (rounded < size) rounded *= 2;
    size = rounded;
    const bool fresh = status->json == nullptr;
    char* grown = static_cast<char*>(std::realloc(status->json, static_cast<size_t>(size)));
    if (grown == nullptr) return false;
    if (fresh) std::strcpy(grown, "{}");
    status->json = grown;
    status->capacity = static_cast<uint32_t>(size);
    return true;
}

// A status that frees its text.
struct TestStatus : vuStatus {
    TestStatus(int32_t initial = 0) : vuStatus{initial, 0, &mallocAllocator, nullptr} {}
    ~TestStatus() {
        if (json != nullptr && allocator != nullptr) allocator(this, 0);
    }
    TestStatus(const TestStatus&) = delete;
    TestStatus& operator=(const TestStatus&) = delete;
    std::string text() const { return json != nullptr ? json : ""; }
};

// The stored error text of a handle's store ("" when nothing was stored).
inline std::string lastError(unsigned long handle) {
    const unsigned long needed = vu3710API_getLastErrorJSON(handle, nullptr, 0);
    if (needed == 0) return "";
    std::string text(needed, '\0');
    vu3710API_getLastErrorJSON(handle, text.data(), needed);
    text.resize(needed - 1);
    return text;
}

// A simulated session, closed at the end unless the test closed it (handle 0).
class Simulated {
  public:
    explicit Simulated(const char* resource = "SimDev1") {
        TestStatus status;
        code = vu3710API_OpenSimulatedSession("PXI1Slot2", resource, kProductCode, &handle, 7,
                                              &status);
        text = status.text();
    }
    ~Simulated() {
        if (handle != 0) vu3710API_CloseSession(handle, nullptr);
    }
    Simulated(const Simulated&) = delete;
    Simulated& operator=(const Simulated&) = delete;

    unsigned long handle = 0;
    int32_t code = 0;
    std::string text;
};

// Enables channels 0 and 1 and selects both for fetching; records of samples
// points each.
inline void configureTwoChannels(unsigned long handle, int64_t samples, int64_t records) {
    for (const char* channel : {"0", "1"}) {
        ASSERT_EQ(vu3710API_SetAttributeBoolean(handle, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, true,
                                                nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeBoolean(handle, channel, VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                true, nullptr),
                  0)
            << lastError(handle);
    }
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, samples,
                                          nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, records,
                                          nullptr),
              0)
        << lastError(handle);
}

// Fetches both channels of the records the fetch attributes select in
// dataType (one record: the caller's arrays hold two channels).
template <typename T>
std::vector<std::vector<T>> fetchTwoChannels(unsigned long handle, int32_t dataType,
                                             int64_t samples,
                                             std::vector<vu3710API_WaveformInfo>& infos) {
    EXPECT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE, dataType,
                                          nullptr),
              0)
        << lastError(handle);
    std::vector<std::vector<T>> data(2, std::vector<T>(static_cast<size_t>(samples)));
    infos.assign(2, vu3710API_WaveformInfo{});
    void* buffers[2] = {data[0].data(), data[1].data()};
    vu3710API_WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
    EXPECT_EQ(vu3710API_Fetch(handle, buffers, infoPointers, 5.0, nullptr), 0)
        << lastError(handle);
    return data;
}

// The time from a record's trigger to its first sample at several sample
// rates, record lengths and reference positions: -pretrigger samples / rate,
// within one sample interval (a device adds an offset below one interval:
// the simulated device its random phase, a module the trigger's position
// between two samples), on both channels with the rate's sample interval.
inline void expectFirstSampleTimes(unsigned long handle) {
    for (const double rate : {1e9, 5e8, 1e8}) {
        for (const int64_t samples : {int64_t{1000}, int64_t{2000}}) {
            for (const double position : {10.0, 50.0, 90.0}) {
                SCOPED_TRACE(testing::Message()
                             << rate << " S/s, " << samples << " samples, " << position << " %");
                configureTwoChannels(handle, samples, 1);
                ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr,
                                                       VUSCOPE_ATTR_MIN_SAMPLE_RATE, rate, nullptr),
                          0)
                    << lastError(handle);
                ASSERT_EQ(
                    vu3710API_SetAttributeDouble(
                        handle, nullptr, VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, position, nullptr),
                    0)
                    << lastError(handle);
                ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
                ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
                std::vector<vu3710API_WaveformInfo> infos;
                fetchTwoChannels<int16_t>(handle, VUSCOPE_VAL_FETCH_DATA_TYPE_INT16, samples,
                                          infos);
                const double interval = 1.0 / rate;
                const double pretrigger = static_cast<double>(samples) * position / 100.0;
                for (const vu3710API_WaveformInfo& info : infos) {
                    EXPECT_DOUBLE_EQ(info.sampleInterval, interval);
                    EXPECT_NEAR(info.relativeStartTime, -pretrigger * interval, interval);
                }
                ASSERT_EQ(vu3710API_Abort(handle, nullptr), 0) << lastError(handle);
            }
        }
    }
}

}  // namespace export_test
