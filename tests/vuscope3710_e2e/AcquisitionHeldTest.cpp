// Whether the session holds its acquisition is a question no call but one
// that ends the acquisition changes: a query, a fetch or a measurement asked
// while a setting holds another value than at the initiate answers as with
// no acquisition, and with the value back the acquisition is held again, as
// it was (on the board model the fetch delivers the first fetch's samples
// again). A commit at the other value ends it. On the simulated device and
// the board model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "TestDevices.h"

namespace acquisitionheld {
namespace {

constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);
constexpr ViInt32 kSamples = 1000;

class AcquisitionHeld : public testing::TestWithParam<TestDevice> {};

// Channels 0 and 1 at 10 V, one record of kSamples samples at 250 MS/s, the
// immediate trigger, initiated.
void configureAndInitiate(ViSession vi) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 250e6, kSamples, 50.0, 1, VI_TRUE), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
}

struct Fetched {
    ViStatus status = -1;
    std::vector<ViReal64> volts;
};

Fetched fetchBoth(ViSession vi) {
    Fetched fetched;
    fetched.volts.assign(2 * kSamples, 0.0);
    vu3710API_WaveformInfo info[2] = {};
    fetched.status = vuDavuv3710_Fetch(vi, "0,1", 5.0, kSamples, fetched.volts.data(), info);
    return fetched;
}

ViStatus setRange(ViSession vi, ViReal64 range) {
    return vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, range);
}

template <typename T>
ViStatus readNumber(ViSession vi, const char* channel, ViAttr id, T expected) {
    if constexpr (std::is_same_v<T, ViReal64>) {
        ViReal64 value = -1.0;
        const ViStatus status = vuDavuv3710_GetAttributeViReal64(vi, channel, id, &value);
        EXPECT_EQ(value, expected);
        return status;
    } else if constexpr (std::is_same_v<T, ViInt64>) {
        ViInt64 value = -1;
        const ViStatus status = vuDavuv3710_GetAttributeViInt64(vi, channel, id, &value);
        EXPECT_EQ(value, expected);
        return status;
    } else {
        ViBoolean value = VI_TRUE;
        const ViStatus status = vuDavuv3710_GetAttributeViBoolean(vi, channel, id, &value);
        EXPECT_EQ(value, expected);
        return status;
    }
}

// {the range of channel 0 away, the call, the range back}: the fetch then
// delivers again, unless the call ended the acquisition.
TEST_P(AcquisitionHeld, AQuestionWhileASettingIsAwayEndsNothing) {
    using Call = std::function<ViStatus(ViSession)>;
    const struct {
        const char* name;
        Call call;
        ViStatus status;   // of the call
        ViStatus fetched;  // of the fetch once the range is back
    } cases[] = {
        {"nothing", [](ViSession) { return VI_SUCCESS; }, 0, 0},
        {"POINTS_DONE of channel 0",
         [](ViSession vi) { return readNumber<ViReal64>(vi, "0", VUSCOPE_ATTR_POINTS_DONE, 0.0); }, 0, 0},
        {"BACKLOG of channel 1",
         [](ViSession vi) { return readNumber<ViReal64>(vi, "1", VUSCOPE_ATTR_BACKLOG, 0.0); }, 0, 0},
        {"RECORDS_DONE", [](ViSession vi) { return readNumber<ViInt64>(vi, "", VUSCOPE_ATTR_RECORDS_DONE, 0); },
         0, 0},
        {"TRIGGER_AUTO_TRIGGERED",
         [](ViSession vi) {
             return readNumber<ViBoolean>(vi, "", VUSCOPE_ATTR_TRIGGER_AUTO_TRIGGERED, VI_FALSE);
         },
         0, 0},
        {"FETCH_CACHE_INVALID",
         [](ViSession vi) { return readNumber<ViBoolean>(vi, "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, VI_FALSE); },
         0, 0},
        {"CachedFetch of channel 0",
         [](ViSession vi) {
             std::vector<ViReal64> volts(kSamples);
             vu3710API_WaveformInfo info{};
             return vuDavuv3710_CachedFetch(vi, "0", kSamples, 8, volts.data(), &info);
         },
         kNotInitiated, 0},
        {"Fetch of channel 1 (its settings untouched)",
         [](ViSession vi) {
             std::vector<ViReal64> volts(kSamples);
             vu3710API_WaveformInfo info{};
             return vuDavuv3710_Fetch(vi, "1", 5.0, kSamples, volts.data(), &info);
         },
         kNotInitiated, 0},
        {"ActualMeasWfmSize",
         [](ViSession vi) {
             ViInt32 size = 0;
             return vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size);
         },
         kNotInitiated, 0},
        {"FetchMeasurement of channel 0",
         [](ViSession vi) {
             ViReal64 value = 0.0;
             return vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value);
         },
         kNotInitiated, 0},
        {"Commit", [](ViSession vi) { return vuDavuv3710_Commit(vi); }, 0, kNotInitiated},
        {"Uncommit", [](ViSession vi) { return vuDavuv3710_Uncommit(vi); }, 0, kNotInitiated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDeviceSession session(GetParam());
        const ViSession vi = session.vi;
        ASSERT_NE(vi, VI_NULL);
        ASSERT_NO_FATAL_FAILURE(configureAndInitiate(vi));
        const Fetched first = fetchBoth(vi);
        ASSERT_EQ(first.status, 0) << errorText(vi);
        ASSERT_EQ(setRange(vi, 5.0), 0) << errorText(vi);
        EXPECT_EQ(c.call(vi), c.status) << errorText(vi);
        vuDavuv3710_ClearError(vi);
        ASSERT_EQ(setRange(vi, 10.0), 0) << errorText(vi);
        const Fetched again = fetchBoth(vi);
        EXPECT_EQ(again.status, c.fetched) << errorText(vi);
        if (c.fetched == 0 && GetParam().real) {
            EXPECT_EQ(again.volts, first.volts);
        }
    }
}

// A channel disabled after the initiate is a setting away: its POINTS_DONE
// reads 0 (no refusal: it was enabled in the acquisition), so do the other
// channel's, and its fetch is refused as the other's is (0xBFFA402A, not
// "not enabled"); enabled again, the acquisition is held as it was.
TEST_P(AcquisitionHeld, AChannelDisabledAfterTheInitiateIsASettingAway) {
    TestDeviceSession session(GetParam());
    const ViSession vi = session.vi;
    ASSERT_NE(vi, VI_NULL);
    ASSERT_NO_FATAL_FAILURE(configureAndInitiate(vi));
    const Fetched first = fetchBoth(vi);
    ASSERT_EQ(first.status, 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, VI_FALSE), 0)
        << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "1", VUSCOPE_ATTR_POINTS_DONE, 0.0), 0) << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "0", VUSCOPE_ATTR_POINTS_DONE, 0.0), 0) << errorText(vi);
    std::vector<ViReal64> volts(kSamples);
    vu3710API_WaveformInfo info{};
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "1", 5.0, kSamples, volts.data(), &info), kNotInitiated);
    vuDavuv3710_ClearError(vi);
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, volts.data(), &info), kNotInitiated);
    vuDavuv3710_ClearError(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, VI_TRUE), 0)
        << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "0", VUSCOPE_ATTR_POINTS_DONE, static_cast<ViReal64>(kSamples)), 0)
        << errorText(vi);
    const Fetched again = fetchBoth(vi);
    EXPECT_EQ(again.status, 0) << errorText(vi);
    if (GetParam().real) {
        EXPECT_EQ(again.volts, first.volts);
    }
}

// A channel's POINTS_DONE is checked against the enables of the acquisition
// held, whatever was asked before: an initiate brings its own (a channel it
// left disabled is refused as its fetch is, the other counts), a write of
// the enable away from them answers 0 for every channel, the next initiate
// brings the channel back, and a reset ends the acquisition (0 again).
TEST_P(AcquisitionHeld, AChannelsCountFollowsTheEnablesOfTheAcquisitionHeld) {
    TestDeviceSession session(GetParam());
    const ViSession vi = session.vi;
    ASSERT_NE(vi, VI_NULL);
    const auto setEnabled = [&](ViBoolean enabled) {
        return vuDavuv3710_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, enabled);
    };
    const auto initiateAndWait = [&] {
        EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    };
    constexpr auto kAll = static_cast<ViReal64>(kSamples);
    ASSERT_NO_FATAL_FAILURE(configureAndInitiate(vi));
    ASSERT_EQ(fetchBoth(vi).status, 0) << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "1", VUSCOPE_ATTR_POINTS_DONE, kAll), 0) << errorText(vi);

    ASSERT_EQ(setEnabled(VI_FALSE), 0) << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "1", VUSCOPE_ATTR_POINTS_DONE, 0.0), 0) << errorText(vi);
    initiateAndWait();
    ViReal64 points = -1.0;
    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "1", VUSCOPE_ATTR_POINTS_DONE, &points),
              static_cast<ViStatus>(0xBFFA2001u));
    vuDavuv3710_ClearError(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "0", VUSCOPE_ATTR_POINTS_DONE, kAll), 0) << errorText(vi);

    ASSERT_EQ(setEnabled(VI_TRUE), 0) << errorText(vi);
    for (const char* channel : {"0", "1"}) {
        EXPECT_EQ(readNumber<ViReal64>(vi, channel, VUSCOPE_ATTR_POINTS_DONE, 0.0), 0) << channel;
    }
    initiateAndWait();
    for (const char* channel : {"0", "1"}) {
        EXPECT_EQ(readNumber<ViReal64>(vi, channel, VUSCOPE_ATTR_POINTS_DONE, kAll), 0) << channel;
    }

    ASSERT_EQ(vuDavuv3710_reset(vi), 0) << errorText(vi);
    EXPECT_EQ(readNumber<ViReal64>(vi, "1", VUSCOPE_ATTR_POINTS_DONE, 0.0), 0) << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(Devices, AcquisitionHeld, testing::Values(kSimulatedDevice, kBoardModelDevice),
                         testDeviceName);

}  // namespace
}  // namespace acquisitionheld
