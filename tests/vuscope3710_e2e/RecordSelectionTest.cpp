// Which records the driver acquires and fetches, on both devices: the
// single-record measurements leave the fetch on their record, and continuous
// records are refused at the initiate with a text that names the setting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace {

using RecordSelection = OnTestDevice;

// Three records of channel 0, acquired.
void acquireThreeRecords(ViSession vi) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 250e6, 1000, 50.0, 3, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
}

// FetchMultiWaveformMeasurement, FetchWaveformMeasurementStats and
// FetchWaveformMeasurementArray write their record to
// VUSCOPE_ATTR_FETCH_RECORD_NUMBER and 1 to VUSCOPE_ATTR_FETCH_NUM_RECORDS and
// leave them so: a later ActualNumWfms sees that one record (of three) until
// the program sets the two again. FetchWaveformMeasurement, which takes only a
// fetch of one waveform, measures record 0 and leaves the two at 0 and 1 alike.
TEST_P(RecordSelection, SingleRecordMeasurementsKeepTheirRecordForLaterFetches) {
    ASSERT_NO_FATAL_FAILURE(acquireThreeRecords(vi));
    ViInt32 spectrumSize = 0;
    ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, &spectrumSize), 0)
        << errorText(vi);
    std::vector<ViReal64> spectrum(static_cast<size_t>(spectrumSize));
    struct Case {
        const char* name;
        std::function<ViStatus()> measure;
        ViInt64 firstRecord;  // VUSCOPE_ATTR_FETCH_RECORD_NUMBER before the call
        ViInt64 records;      // VUSCOPE_ATTR_FETCH_NUM_RECORDS before the call
        ViInt64 recordAfter;
        ViInt64 recordsAfter;
    };
    ViReal64 value = 0.0, mean = 0.0, stdev = 0.0, min = 0.0, max = 0.0, x0 = 0.0, dx = 0.0;
    ViInt32 count = 0, points = 0;
    const Case cases[] = {
        {"FetchWaveformMeasurement",
         [&] {
             return vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_VOLTAGE_MAX, &value);
         },
         1, 1, 0, 1},
        {"FetchMultiWaveformMeasurement",
         [&] {
             return vuDavuv3710_FetchMultiWaveformMeasurement(vi, "0", 2, VUSCOPE_VAL_VOLTAGE_MAX,
                                                              &value);
         },
         0, -1, 2, 1},
        {"FetchWaveformMeasurementStats",
         [&] {
             return vuDavuv3710_FetchWaveformMeasurementStats(
                 vi, "0", 2, VUSCOPE_VAL_VOLTAGE_MAX, &value, &mean, &stdev, &min, &max, &count);
         },
         0, -1, 2, 1},
        {"FetchWaveformMeasurementArray",
         [&] {
             return vuDavuv3710_FetchWaveformMeasurementArray(
                 vi, "0", 2, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, spectrumSize, spectrum.data(), &points,
                 &x0, &dx);
         },
         0, -1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                                  c.firstRecord),
                  0)
            << errorText(vi);
        ASSERT_EQ(
            vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, c.records), 0)
            << errorText(vi);
        ASSERT_EQ(c.measure(), 0) << errorText(vi);
        ViInt64 record = -7, records = -7;
        ASSERT_EQ(
            vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, &record), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, &records),
                  0)
            << errorText(vi);
        ViInt32 waveforms = 0;
        ASSERT_EQ(vuDavuv3710_ActualNumWfms(vi, "0", &waveforms), 0) << errorText(vi);
        EXPECT_EQ(record, c.recordAfter);
        EXPECT_EQ(records, c.recordsAfter);
        EXPECT_EQ(waveforms, 1);
    }
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1), 0)
        << errorText(vi);
}

// ConfigureNumberOfRecords takes "continuous" (finite 0), and the initiate
// refuses it with 0xBFFA0010 naming the setting by its name; the finite
// number of records is taken again afterwards.
TEST_P(RecordSelection, ContinuousRecordsAreRefusedAtTheInitiateByName) {
    ViBoolean supported = VI_FALSE;
    ASSERT_EQ(vuDavuv3710_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_ACQ_CONTINUOUS_SUPPORTED,
                                                &supported),
              0)
        << errorText(vi);
    EXPECT_EQ(supported, VI_TRUE);
    ASSERT_EQ(vuDavuv3710_ConfigureNumberOfRecords(vi, "", 0, 2), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), static_cast<ViStatus>(0xBFFA0010));
    const std::string text = errorText(vi);
    EXPECT_NE(text.find("Number of Records Is Finite"), std::string::npos) << text;
    EXPECT_EQ(text.find("0x00118CA7"), std::string::npos) << text;
    ASSERT_EQ(vuDavuv3710_ConfigureNumberOfRecords(vi, "", 1, 2), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(Devices, RecordSelection,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
