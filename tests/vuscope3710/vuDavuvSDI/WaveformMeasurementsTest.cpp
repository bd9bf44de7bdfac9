// The driver object's waveform measurements on a simulated session whose
// device library is the fake (it counts device fetches) and whose measurement
// libraries are scripted doubles: result placement, status mapping, settings
// and when samples are fetched again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "measurements/MeasurementLibraryDouble.h"
#include "measurements/measArray.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {
namespace {

using vufake::MeasurementLibraryDouble;

// Each test plants device values in the fake, calls a measurement operation on the driver object,
// then checks the results, the recorded error and a running count of device fetches. The fixture
// swaps in a maker that hands scripted doubles to the driver and notes each double with its sample
// array. Doubles come into being on the driver's first use of its libraries, so a test that
// scripts one first makes a request. Attributes are written either through the engine or straight
// into the fake, as a change on the device side. A second fixture at the end leaves the maker
// alone and measures with the real library.
constexpr ViStatus kAcquisitionTypeRefused = kFunctionNotSupported;

// What the device holds for a measurement of 100 samples of record 0 of a
// finished one-record acquisition at 1 GS/s, channels enabled with a 10 V range.
void seedDevice(vufake::DeviceLibraryFake& device, unsigned long handle) {
    device.setInt32(handle, "", vufake::kAcquisitionStatusAttribute, 1);
    device.setInt64(handle, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0);
    device.setInt64(handle, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1);
    device.setInt64(handle, "", VUSCOPE_ATTR_FETCH_OFFSET, 0);
    // 482 is a position the driver accepts; 388 and 481 are refused, as a test below shows.
    device.setInt32(handle, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 482);
    device.setInt32(handle, "", VUSCOPE_ATTR_ACQUISITION_TYPE, 0);
    device.setInt64(handle, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1);
    device.setInt64(handle, "", VUSCOPE_ATTR_HORZ_RECORD_LENGTH, 100);
    device.setDouble(handle, "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 1e9);
    // The flag starts false, so the first fetch of a test happens because no samples are held, and
    // a repeated request can be expected to fetch nothing.
    device.setBoolean(handle, "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, false);
    for (const char* channel : {"0", "1"}) {
        device.setDouble(handle, channel, VUSCOPE_ATTR_VERTICAL_RANGE, 10.0);
        device.setBoolean(handle, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, true);
    }
}

// The maker is a plain function with no object to write to, so the doubles it makes are noted in
// static lists. These hold bare pointers that the fixture never deletes, and they are emptied
// around each test so that index 0 is the running test's first library.
class WaveformMeasurements : public vutest::AttributeTableTest {
  protected:
    void SetUp() override {
        made().clear();
        samples().clear();
        // The maker must be in place before the driver makes its libraries, which happens lazily
        // on the first request. The one it replaces is kept for TearDown.
        previousMaker_ = installMeasurementLibraryMaker(&makeDouble);
        AttributeTableTest::SetUp();
        buildTable();
        seedDevice(fake(), handle());
        // The sample count is written through the engine, so the table that defines the attribute
        // has to be built first. Tests that expect 100 samples rely on this value.
        ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 100), VI_SUCCESS);
    }
    // The base fixture is torn down while the doubles' maker is still installed. Putting the
    // previous maker back afterwards matters to RealMeasurementLibrary, which installs none and
    // would otherwise get doubles.
    void TearDown() override {
        AttributeTableTest::TearDown();
        installMeasurementLibraryMaker(previousMaker_);
        made().clear();
        samples().clear();
    }

    static std::vector<MeasurementLibraryDouble*>& made() {
        static std::vector<MeasurementLibraryDouble*> libraries;
        return libraries;
    }
    static std::vector<measArray*>& samples() {
        static std::vector<measArray*> arrays;
        return arrays;
    }
    // Both lists grow together, so made()[i] and samples()[i] belong to the same library.
    static iMeasurementLibrary* makeDouble(measArray& array) {
        auto* library = new MeasurementLibraryDouble(&array);
        made().push_back(library);
        samples().push_back(&array);
        return library;
    }
    // Library i of the driver object (made on the first measurement).
    MeasurementLibraryDouble& library(size_t i) {
        // The expectation records a readable failure; at() then throws on a bad index instead of
        // reading past the end of the list.
        EXPECT_LT(i, made().size());
        return *made().at(i);
    }

    ViStatus setInt64(ViAttr id, ViInt64 value) { return Ivi_SetAttributeViInt64(sim_, "", id, 0, value); }
    // A failed read is reported with EXPECT because ASSERT needs a function returning void; the
    // caller then gets 0.
    ViInt64 int64(ViAttr id) {
        ViInt64 value = 0;
        EXPECT_EQ(Ivi_GetAttributeViInt64(sim_, "", id, 0, &value), VI_SUCCESS);
        return value;
    }
    // The count runs from the start of the test, so expectations are totals. Going from 1 to 2
    // means that one more fetch was made.
    int deviceFetches() const { return fake().callCount("vu3710API_Fetch"); }
    // The result array needs one element for each record of each listed channel: a list of two
    // channels over two records writes four values.
    ViStatus measure(const char* list, ViInt32 id, ViReal64* result) {
        return driver_->fetchMeasurement(sim_, list, 0.0, id, result);
    }
    // Expected texts are looked up by code on the same session, so the tests pin which message is
    // used and not its wording.
    static std::string message(ViSession vi, int code) {
        vuhtl::String text;
        vumxlDavuvElaborations::getElaborationString(vi, code, text);
        return text.c_str();
    }

    MeasurementLibraryMaker previousMaker_ = nullptr;
};

// The expected totals run 1, 1, 2, 3, 4, 4, 5. Each step changes one condition, so an extra or
// absent fetch points at the condition that was handled wrongly.
TEST_F(WaveformMeasurements, SamplesAreFetchedAgainOnlyWhenTheirSourceChanged) {
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 1);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 1) << "same acquisition, record and settings";
    // One request on channel 0 makes all four libraries, two for each channel. Indexes 0 and 2
    // serve channel 0, 1 and 3 serve channel 1.
    ASSERT_EQ(made().size(), 4u);
    EXPECT_EQ(samples()[0]->count, 100u);

    // Record number and settings stay the same here, so the start of an acquisition alone must
    // make the held samples stale.
    ASSERT_EQ(driver_->initiateAcquisition(sim_), VI_SUCCESS);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 2) << "a new acquisition";

    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 50), VI_SUCCESS);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 3) << "another number of samples";
    EXPECT_EQ(samples()[0]->count, 50u);

    // The flag is set in the fake itself and stays true until the test clears it. While it is true
    // a request fetches even though nothing else has changed.
    fake().setBoolean(handle(), "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, true);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 4) << "the cache reads invalid";
    fake().setBoolean(handle(), "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, false);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 4);
    // The other channel has its own samples.
    ASSERT_EQ(measure("1", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 5);
}

// A request that fetched while the cache read invalid and then failed on
// its values leaves the acquisition the driver holds: the next request of
// the same record (the flag false, as that fetch leaves it) fetches it again,
// and it enters as the new acquisition's record.
TEST_F(WaveformMeasurements, AFailedRequestAfterTheCacheReadInvalidLeavesTheNextToFetch) {
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    ASSERT_EQ(deviceFetches(), 1);
    // The first half of the pair is the acquisition's number, the second the record number. The
    // number is kept as a base because the check below is about the step from it, not its absolute
    // value.
    const uint64_t held = library(0).acquiredRecord().first;

    fake().setBoolean(handle(), "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, true);
    // Status 2 makes the double fail after the samples have arrived, which is why the fetch count
    // still rises to 2 for a request that returns an error.
    library(0).setScalar(1003, 0.0, 2);
    EXPECT_LT(measure("0", 1003, &value), 0);
    EXPECT_EQ(deviceFetches(), 2);
    fake().setBoolean(handle(), "", VUSCOPE_ATTR_FETCH_CACHE_INVALID, false);
    library(0).setScalar(1003, 1.0);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 3) << "the samples of the failed request answer for no acquisition";
    // Two fetches have happened since held was taken, yet the number rises by one: the failed
    // request does not count as an acquisition of its own.
    EXPECT_EQ(library(0).acquiredRecord(), (std::pair<uint64_t, int64_t>{held + 1, 0}));
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 3) << "the new acquisition is held";
}

// The position is checked before any work starts. The record count must still read 1 after the
// refusal, and the fetch total must stay 0 through both turns of the loop.
TEST_F(WaveformMeasurements, FetchesRelativeToTheRefusedPositionsFailBeforeFetching) {
    for (const ViInt32 relativeTo : {388, 481}) {
        SCOPED_TRACE(relativeTo);
        ASSERT_EQ(Ivi_SetAttributeViInt32(sim_, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 0, relativeTo),
                  VI_SUCCESS);
        ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1), VI_SUCCESS);
        ViReal64 value = 0.0;
        EXPECT_EQ(measure("0", 1003, &value), kMeasurementFetchPosition);
        EXPECT_EQ(takeError(sim_).primary, kMeasurementFetchPosition);
        EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 1);
        EXPECT_EQ(deviceFetches(), 0);
    }
}

TEST_F(WaveformMeasurements, NegativeSampleCountMeasuresTheActualRecordLength) {
    // This replaces the 100 from SetUp. A negative count stands for the whole record, whose length
    // the driver is asked for so that the test does not assume a number.
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), VI_SUCCESS);
    ViInt32 length = 0;
    ASSERT_EQ(driver_->actualRecordLength(sim_, &length), VI_SUCCESS);
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(samples()[0]->count, static_cast<uint32_t>(length));
}

TEST_F(WaveformMeasurements, SettingsComeFromTheChannelsAttributes) {
    // Channel 0 is deliberately named as its own partner. The measurement has to overwrite this
    // with 1, which the read after it confirms.
    ASSERT_EQ(Ivi_SetAttributeViString(sim_, "0", VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, 0, "0"),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "0", VUSCOPE_ATTR_MEAS_HYSTERESIS_PERCENT, 0, 2.0),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 0, 10.0), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "0", VUSCOPE_ATTR_MEAS_FILTER_RIPPLE, 0, 0.25),
              VI_SUCCESS);
    ViReal64 range = 0.0;
    // The range is read back so that the expected hysteresis follows the range the driver holds.
    // The last line of the test pins it at 10, so that a wrong range cannot hide in the
    // calculation.
    ASSERT_EQ(Ivi_GetAttributeViReal64(sim_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 0, &range), VI_SUCCESS);
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);

    ViChar other[16] = {};
    ASSERT_EQ(Ivi_GetAttributeViString(sim_, "0", VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, 0, sizeof other,
                                       other),
              VI_SUCCESS);
    EXPECT_STREQ(other, "1") << "a two-channel object measures channel 0 against channel 1";
    // Libraries 0 and 2 both serve channel 0 and must get the same settings. Both are paired with
    // library 1; the second is not paired with library 3.
    for (const size_t i : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(library(i).partner(), &library(1)) << "the first library of the other channel";
        // The percentage is taken of the vertical range: 0.01 * 10 * 2 gives 0.2 volts. The filter
        // ripple below is handed on unscaled.
        EXPECT_DOUBLE_EQ(library(i).settings().hysteresis, 0.01 * range * 2.0);
        EXPECT_EQ(library(i).settings().filterRipple, 0.25);
    }
    EXPECT_DOUBLE_EQ(range, 10.0);
}

TEST_F(WaveformMeasurements, TheRefusedAcquisitionTypeFailsWithItsMessage) {
    // The type is planted in the device, and the driver has to find it there before it fetches;
    // the total of 0 at the end shows that it does.
    fake().setInt32(handle(), "", VUSCOPE_ATTR_ACQUISITION_TYPE, 1002);
    ViReal64 value = 0.0;
    EXPECT_EQ(measure("0", 1003, &value), kAcquisitionTypeRefused);
    const vutest::RecordedError error = takeError(sim_);
    EXPECT_EQ(error.primary, kAcquisitionTypeRefused);
    EXPECT_EQ(error.elaboration, message(sim_, 3198));
    EXPECT_EQ(deviceFetches(), 0);
}

// The scalar form takes ids up to 4000 and the array form starts at 4000, so 4001 and 3999 are the
// nearest refused values on either side. 4000 itself is valid in both, which the two calls after
// the loop confirm.
TEST_F(WaveformMeasurements, FunctionsOutsideAnOperationsRangeAreRefusedBeforeFetching) {
    ViReal64 value = 0.0;
    WaveformInfoRecord record{};
    ViReal64 wave[4] = {};
    // The call is stored and run later inside the loop, under its own trace. The lambdas hold
    // references to value, record and wave, so those are declared before the table and outlive it.
    struct Case {
        const char* what;
        ViStatus status;
        int message;  // 0: no elaboration
        std::function<ViStatus()> call;
    };
    const Case cases[] = {
        {"scalar 4001", kInvalidMeasurementFunction, 3219,
         [&]() {
             return measure("0", 4001, &value);
         }},
        {"scalar -1", kInvalidMeasurementFunction, 3219,
         [&]() {
             return measure("0", -1, &value);
         }},
        {"array 3999", kInvalidMeasurementFunction, 3219,
         [&]() {
             return driver_->fetchArrayMeasurement(sim_, "0", 0.0, 3999, 4, wave, &record);
         }},
        {"array 5000", kInvalidMeasurementFunction, 3219,
         [&]() {
             return driver_->fetchArrayMeasurement(sim_, "0", 0.0, 5000, 4, wave, &record);
         }},
        {"array without records", kNullPointer, 0,
         [&]() {
             return driver_->fetchArrayMeasurement(sim_, "0", 0.0, 4000, 4, wave, nullptr);
         }},
        {"processing 3999", kInvalidMeasurementFunction, 0,
         [&]() {
             return driver_->addWaveformProcessing(sim_, "0", 3999);
         }},
        {"multi array size -1", kNullPointer, 3175,
         [&]() {
             ViInt32 actual[2] = {};
             // The five rows stand in for the five per-waveform output arrays, so that the
             // negative size is the one bad argument of this call.
             ViReal64 fields[5][2] = {};
             return driver_->wsGenericMultiFetchArrayMeasurement(
                 sim_, "0", 0.0, 4000, -1, actual, fields[0], fields[1], fields[2], fields[3],
                 fields[4], wave);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.primary, c.status);
        // Status and text are checked apart because the same status can come with or without a
        // text: the array call on 3999 carries message 3219, the processing call on 3999 none.
        EXPECT_EQ(error.elaboration, c.message == 0 ? std::string() : message(sim_, c.message));
    }
    // This has to come before the two accepted calls below, which may fetch.
    EXPECT_EQ(deviceFetches(), 0);
    EXPECT_EQ(measure("0", 4000, &value), VI_SUCCESS);
    EXPECT_EQ(driver_->fetchArrayMeasurement(sim_, "0", 0.0, 4000, 4, wave, &record), VI_SUCCESS);
}

// A driver that behaves as the base does but counts one channel. The count is lowered after the
// base constructor has run, so nothing the base sets during construction can undo it.
class OneChannelDriver final : public vuscopesdi::tSDIBaseImpl {
  public:
    OneChannelDriver(ViSession vi, vuscopesdi::tSDI*& bridge) : tSDIBaseImpl(vi, true, bridge) {
        channelCount_ = 1;
    }
};

TEST_F(WaveformMeasurements, TwoChannelFunctionsNeedTwoChannels) {
    // The constructor takes the bridge pointer by non-const reference, so a named variable is
    // needed; a bare nullptr would not bind.
    vuscopesdi::tSDI* noBridge = nullptr;
    OneChannelDriver one(sim_, noBridge);
    ViReal64 value = 0.0;
    // With one channel there is no partner to measure against. The refusal uses the status for an
    // invalid function but, unlike an id outside the range, leaves the text empty.
    for (const ViInt32 id : {1014, 1018}) {
        EXPECT_EQ(one.fetchMeasurement(sim_, "0", 0.0, id, &value), kInvalidMeasurementFunction);
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.primary, kInvalidMeasurementFunction);
        EXPECT_EQ(error.elaboration, "");
    }
    // A processing step that needs a second channel is refused in the same way, when it is added
    // and not at the next measurement.
    EXPECT_EQ(one.addWaveformProcessing(sim_, "0", 4012), kInvalidMeasurementFunction);
    takeError(sim_);

    // With two channels the other channel's samples are fetched as well.
    EXPECT_EQ(measure("0", 1014, &value), VI_SUCCESS);
    // One fetch for channel 0 and one for channel 1, although the list names channel 0 alone.
    EXPECT_EQ(deviceFetches(), 2);
}

TEST_F(WaveformMeasurements, TwoChannelStepsOfTheRequestingChannelRefreshTheOtherChannel) {
    // Function 1003 by itself needs one channel. Step 4013 in channel 0's list is what brings in
    // the second fetch; with step 4017, used further down, the same measurement fetches once.
    ASSERT_EQ(driver_->addWaveformProcessing(sim_, "0", 4013), VI_SUCCESS);
    ViReal64 value = 0.0;
    EXPECT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 2) << "the step adds channel 1's samples";
}

// A two-channel measurement takes the other channel's settings as they are
// now, also when its samples are still those of this acquisition.
TEST_F(WaveformMeasurements, TwoChannelMeasurementsRefreshTheOtherChannelsSettings) {
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1014, &value), VI_SUCCESS);
    ASSERT_EQ(deviceFetches(), 2);
    // The real library takes the other channel's samples while it measures
    // the delay, which leaves them current; the double is told so.
    double partnerLevel = 0.0;
    // Without this call the double for channel 1 would still count its samples as unused, and the
    // fetch total below would not be testing the settings alone.
    library(1).computeScalar(1001, &partnerLevel);
    // The new level is given relative to the present one, so it differs from it whatever the
    // default is.
    const double before = library(1).settings().midRef;
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "1", VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL, 0, before + 20.0),
              VI_SUCCESS);
    ASSERT_EQ(measure("0", 1014, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 2) << "the samples are still current";
    EXPECT_EQ(library(1).settings().midRef, before + 20.0);
    // A one-channel measurement leaves the other channel alone.
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "1", VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL, 0, before),
              VI_SUCCESS);
    // Channel 1's attribute is back at before, but its library keeps before + 20. Were before 50,
    // the attribute would read 50 and the library 70, which shows that no settings were copied.
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(library(1).settings().midRef, before + 20.0);
}

// Outputs are checked in parameter order and the first null one decides the error. Each row
// supplies one more output than the row above, which moves the refusal on by one parameter.
TEST_F(WaveformMeasurements, SingleValueFormsCheckTheirOutputsInOrder) {
    ViReal64 r = 0, mean = 0, stdev = 0, min = 0, max = 0;
    ViInt32 count = 0;
    // The message and the parameter's position (vi is 1), as the
    // multi-waveform forms give them.
    struct Case {
        ViReal64 *r, *mean, *stdev, *min, *max;
        ViInt32* count;
        int message;
        ViInt32 position;
    };
    // With vi at 1, the list, timeout and function take 2 to 4, so the first output is parameter
    // 5. Message codes fall from 3204 to 3199 as positions rise from 5 to 10.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3204, 5},
        {&r, nullptr, nullptr, nullptr, nullptr, nullptr, 3203, 6},
        {&r, &mean, nullptr, nullptr, nullptr, nullptr, 3202, 7},
        {&r, &mean, &stdev, nullptr, nullptr, nullptr, 3201, 8},
        {&r, &mean, &stdev, &min, nullptr, nullptr, 3200, 9},
        {&r, &mean, &stdev, &min, &max, nullptr, 3199, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(driver_->wsSingleFetchMeasurementStats(sim_, "0", 0.0, 1003, c.r, c.mean,
                                                         c.stdev, c.min, c.max, c.count),
                  kNullPointer);
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.elaboration, message(sim_, c.message));
        EXPECT_EQ(error.secondary, Ivi_ParamPositionError(c.position));
    }
    // The fetch and read forms share one expectation: their single output is parameter 5 and gives
    // message 3204. The read form must refuse as well, even though it would otherwise start an
    // acquisition.
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read);
        EXPECT_EQ(read ? driver_->wsSingleReadMeasurement(sim_, "0", 0.0, 1003, nullptr)
                       : driver_->wsSingleFetchMeasurement(sim_, "0", 0.0, 1003, nullptr),
                  kNullPointer);
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.elaboration, message(sim_, 3204));
        EXPECT_EQ(error.secondary, Ivi_ParamPositionError(5));
    }

    // A list of two channels would produce two waveforms where these forms have room for one
    // value, so it is refused instead of writing past the output.
    EXPECT_EQ(driver_->fetchWaveformMeasurement(sim_, "0,1", 1003, &r), kTooManyWaveforms);
    EXPECT_EQ(driver_->wsSingleFetchMeasurement(sim_, "0,1", 0.0, 1003, &r), kTooManyWaveforms);
    // The record forms write one value per output too.
    EXPECT_EQ(driver_->fetchMultiWaveformMeasurement(sim_, "0,1", 0, 1003, &r), kTooManyWaveforms);
    EXPECT_EQ(driver_->fetchWaveformMeasurementStats(sim_, "0,1", 0, 1003, &r, &mean, &stdev, &min,
                                                     &max, &count),
              kTooManyWaveforms);
    ViInt32 points = 0;
    ViReal64 wave[2] = {};
    EXPECT_EQ(driver_->fetchWaveformMeasurementArray(sim_, "0,1", 0, 4000, 2, wave, &points, &min,
                                                     &max),
              kTooManyWaveforms);
    // None of the refusals above may have reached the device. The valid call that follows shows
    // that the same outputs are accepted for a single channel.
    EXPECT_EQ(deviceFetches(), 0);
    EXPECT_EQ(driver_->wsSingleFetchMeasurementStats(sim_, "0", 0.0, 1003, &r, &mean, &stdev, &min,
                                                     &max, &count),
              VI_SUCCESS);
}

// The record is the outer loop and the channel the inner one, in the order the list gives them and
// not in channel order.
TEST_F(WaveformMeasurements, ResultsFollowRecordsThenTheChannelsOfTheList) {
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 1), VI_SUCCESS);
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 2), VI_SUCCESS);
    ViReal64 first[2] = {};
    ASSERT_EQ(measure("0", 1003, first), VI_SUCCESS);  // makes the libraries
    ViSession vi = sim_;
    for (size_t c = 0; c < 2; ++c) {
        // The driver moves the record number attribute along as it works through the records.
        // Reading it inside the source gives each value a tag of record and channel: record 2 on
        // channel 1 yields 201.
        library(c).setScalarSource([vi, c](int32_t) {
            ViInt64 record = 0;
            Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0, &record);
            return 100.0 * static_cast<double>(record) + static_cast<double>(c);
        });
    }
    // The fifth element is a guard. Two records of two channels fill four, so the -1 at the end
    // must survive.
    ViReal64 results[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(measure("1,0", 1005, results), VI_SUCCESS);
    EXPECT_EQ(std::vector<double>(results, results + 5),
              (std::vector<double>{101, 100, 201, 200, -1}));
    // The attribute stood at 2 while the last record was measured, so a value of 1 here means that
    // the driver restored it.
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER), 1) << "the start record is written back";
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 2);
}

// With three records acquired and a start at record 1, a count of -1 covers records 1 and 2, that
// is 3 - 1 = 2 results.
TEST_F(WaveformMeasurements, NegativeRecordCountMeasuresFromTheStartRecordToTheLast) {
    fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_NUM_RECORDS, 3);
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 1), VI_SUCCESS);
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 2), VI_SUCCESS);
    ViReal64 first[2] = {};
    ASSERT_EQ(measure("0", 1003, first), VI_SUCCESS);  // makes the libraries
    // The negative count is planted in the device after the first request, which ran with an
    // explicit count of 2.
    fake().setInt64(handle(), "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1);
    std::vector<ViInt64> measured;
    // Noting the record number at each computation shows which records were visited and in what
    // order, which the returned zeros could not.
    library(0).setScalarSource([&](int32_t) {
        measured.push_back(int64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER));
        return 0.0;
    });
    ViReal64 results[3] = {};
    ASSERT_EQ(measure("0", 1003, results), VI_SUCCESS);
    EXPECT_EQ(measured, (std::vector<ViInt64>{1, 2}));
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER), 1);
}

// Records the timeout the measurement fetch gets from the read forms.
class ReadRecordingDriver final : public vuscopesdi::tSDIBaseImpl {
  public:
    ReadRecordingDriver(ViSession vi, vuscopesdi::tSDI*& bridge) : tSDIBaseImpl(vi, true, bridge) {}
    // Enabling channels and starting an acquisition succeed without doing anything, so a read goes
    // straight on to the fetch, whose timeout is then recorded.
    ViStatus enableChannels(ViSession, ViConstString) override { return VI_SUCCESS; }
    ViStatus initiateAcquisition(ViSession) override { return VI_SUCCESS; }
    // The result is left unwritten; the tests of this driver look at the timeouts alone.
    ViStatus fetchMeasurement(ViSession, ViConstString, ViReal64 timeout, ViInt32,
                              ViReal64*) override {
        timeouts.push_back(timeout);
        return VI_SUCCESS;
    }
    std::vector<ViReal64> timeouts;
};

TEST_F(WaveformMeasurements, ReadWaveformMeasurementWaitsInSecondsKeepingFractions) {
    vuscopesdi::tSDI* noBridge = nullptr;
    ReadRecordingDriver driver(sim_, noBridge);
    ViReal64 value = 0.0;
    // Milliseconds are divided as real numbers: 999 becomes 0.999, where whole-number division
    // would give 0. The special value -1 passes through as -1.0 and is not scaled to -0.001.
    for (const ViInt32 milliseconds : {1500, 999, -1, 0})
        ASSERT_EQ(driver.readWaveformMeasurement(sim_, "0", 1003, milliseconds, &value), VI_SUCCESS);
    EXPECT_EQ(driver.timeouts, (std::vector<ViReal64>{1.5, 0.999, -1.0, 0.0}));
}

TEST_F(WaveformMeasurements, LibraryStatusesBecomeOneErrorWithTheLibrarysText) {
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    // Each library status maps to a message code, while the status returned to the caller is the
    // same for all of them. The text is what tells the failures apart.
    const struct {
        int32_t status;
        int message;
    } cases[] = {{40, 3028}, {6, 3008}, {7, 3006}, {30, 3019}, {49, 3015}, {13, 3038}, {14, 3039}, {99, 3037}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Channel 0 succeeds with 5 and channel 1 fails. Since results[0] must still be -1, values
        // may not be handed out until every waveform of the call has been measured.
        library(1).setScalar(1003, 7.0, c.status);
        library(0).setScalar(1003, 5.0);
        // An error is already recorded when the measurement runs. It must be replaced, so that the
        // caller reads the library's failure and not the earlier text.
        Ivi_SetErrorInfo(sim_, VI_FALSE, kInternalError, 0, "earlier");
        ViReal64 results[2] = {-1, -1};
        EXPECT_EQ(measure("0,1", 1003, results), kMeasurementFailed);
        EXPECT_EQ(results[0], -1.0) << "a failed call delivers no waveform";
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.primary, kMeasurementFailed);
        EXPECT_EQ(error.elaboration, message(sim_, c.message));
    }
}

TEST_F(WaveformMeasurements, ProcessingStepsReachBothLibrariesOfEachChannel) {
    // Adding a step makes the libraries when none exist yet, so no measurement is needed before
    // looking at them.
    ASSERT_EQ(driver_->addWaveformProcessing(sim_, "0,1", 4017), VI_SUCCESS);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(library(i).processingSteps(), std::vector<int32_t>{4017});
    }
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    // Clearing channel 0 empties libraries 0 and 2; channel 1's keep their step, which the refusal
    // cases below also depend on.
    ASSERT_EQ(driver_->clearWaveformProcessing(sim_, "0"), VI_SUCCESS);
    EXPECT_TRUE(library(0).processingSteps().empty());
    EXPECT_TRUE(library(2).processingSteps().empty());
    EXPECT_EQ(library(1).processingSteps(), std::vector<int32_t>{4017});
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 1) << "a changed step list runs over the record held";

    // A refusal by any library of the list's channels leaves every
    // channel's steps as they were: the first library, or the last after
    // the others took the step.
    for (const size_t refusing : {size_t{0}, size_t{3}}) {
        SCOPED_TRACE(refusing);
        // Library 3 is the last to be asked, so when it refuses, libraries 0 to 2 have already
        // taken step 4016 and must give it back. When library 0 refuses, nothing has been taken
        // yet.
        library(refusing).setStepStatus(30);
        EXPECT_EQ(driver_->addWaveformProcessing(sim_, "0,1", 4016), kMeasurementFailed);
        EXPECT_EQ(takeError(sim_).elaboration, message(sim_, 3019));
        // The refusal is switched off again so that the next turn meets exactly one refusing
        // library.
        library(refusing).setStepStatus(0);
        EXPECT_TRUE(library(0).processingSteps().empty());
        EXPECT_TRUE(library(2).processingSteps().empty());
        EXPECT_EQ(library(1).processingSteps(), std::vector<int32_t>{4017});
        EXPECT_EQ(library(3).processingSteps(), std::vector<int32_t>{4017});
    }

    ASSERT_EQ(driver_->clearWaveformMeasurementStats(sim_, "0,1", 10000), VI_SUCCESS);
    EXPECT_EQ(library(1).calls().back(), "clearStats 10000");
    EXPECT_EQ(library(3).calls().back(), "clearStats 10000");
}

// The step and statistics operations take "" and VI_NULL for every channel.
TEST_F(WaveformMeasurements, AnEmptyListNamesEveryChannelOfTheStepsAndStatistics) {
    // The cast gives both list entries the same type; a bare nullptr beside a string literal would
    // leave the element type undeducible.
    for (const char* list : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(list == nullptr ? "VI_NULL" : "\"\"");
        ASSERT_EQ(driver_->addWaveformProcessing(sim_, list, 4017), VI_SUCCESS);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(library(i).processingSteps(), std::vector<int32_t>{4017}) << i;
        ASSERT_EQ(driver_->clearWaveformMeasurementStats(sim_, list, 10000), VI_SUCCESS);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(library(i).calls().back(), "clearStats 10000") << i;
        // Clearing at the end of each turn also lets the next turn start with empty lists; a
        // leftover 4017 would make its step list two long.
        ASSERT_EQ(driver_->clearWaveformProcessing(sim_, list), VI_SUCCESS);
        for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(library(i).processingSteps().empty()) << i;
    }
}

TEST_F(WaveformMeasurements, ActualMeasWfmSizeFetchesNothingAndLeavesTheSamples) {
    // A size question concerns one waveform and must neither walk the three records nor change
    // their count, which is read again below.
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 3), VI_SUCCESS);
    ViInt32 size = -1;
    EXPECT_EQ(driver_->actualMeasWfmSize(sim_, 4019, &size), VI_SUCCESS);  // makes the libraries
    EXPECT_EQ(size, 0);
    library(0).setArray(4019, {std::vector<double>(37, 1.0), 0.0, 1.0});
    EXPECT_EQ(driver_->actualMeasWfmSize(sim_, 4019, &size), VI_SUCCESS);
    EXPECT_EQ(size, 37);
    EXPECT_EQ(deviceFetches(), 0);
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 3);
    // The library sizes a record of the measurement's samples it was not given.
    EXPECT_EQ(library(0).recordNotFetchedCount(), 100u);
    // The increment handed over is the inverse of the sample rate: 1 / 1e9 is 1e-9 seconds.
    EXPECT_DOUBLE_EQ(library(0).recordNotFetchedIncrement(), 1e-9);
    EXPECT_EQ(samples()[0]->count, 0u);
    EXPECT_TRUE(library(0).isNewWaveform());

    // Fetched samples stay through a size question, also one at another
    // sample count: the next measurement of them fetches nothing.
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1), VI_SUCCESS);
    ViReal64 value = 0.0;
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 1);
    ASSERT_EQ(driver_->actualMeasWfmSize(sim_, 4019, &size), VI_SUCCESS);
    // The question at 50 samples tells the library about 50 but must not resize the held array.
    // Once the count is 100 again, the samples fetched earlier still fit and are used.
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 50), VI_SUCCESS);
    ASSERT_EQ(driver_->actualMeasWfmSize(sim_, 4019, &size), VI_SUCCESS);
    EXPECT_EQ(library(0).recordNotFetchedCount(), 50u);
    ASSERT_EQ(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 100), VI_SUCCESS);
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    EXPECT_EQ(deviceFetches(), 1);
    EXPECT_EQ(samples()[0]->count, 100u);
    // A size question that filled the shared array with placeholder values would show up here,
    // even with the count intact.
    EXPECT_FALSE(std::isnan(samples()[0]->data[0]));

    // No channel gives a size: the last channel's refusal is the answer.
    library(0).setArray(4019, {}, 6);
    library(1).setArray(4019, {}, 7);
    EXPECT_EQ(driver_->actualMeasWfmSize(sim_, 4019, &size), kMeasurementFailed);
    EXPECT_EQ(takeError(sim_).elaboration, message(sim_, 3006));
}

TEST_F(WaveformMeasurements, ArrayMeasurementsFillOneRecordPerWaveform) {
    ViReal64 value = 0.0;
    // This request makes the libraries, so that their arrays can be scripted below.
    ASSERT_EQ(measure("0", 1003, &value), VI_SUCCESS);
    // A scripted array holds its values, then its start time, then its increment.
    library(0).setArray(4016, {{1.0, 2.0, 3.0}, 0.5, 0.25});
    library(1).setArray(4016, {{4.0, 5.0}, 1.5, 0.75});
    ViInt32 actual[2] = {};
    // Gain and offset start at 9 so that the zeros expected below must have been written by the
    // call.
    ViReal64 absolute[2], relative[2], increment[2], gain[2] = {9, 9}, offset[2] = {9, 9};
    ViReal64 wave[6] = {};
    ASSERT_EQ(driver_->wsGenericMultiFetchArrayMeasurement(sim_, "1,0", 0.0, 4016, 3, actual,
                                                           absolute, relative, increment, gain,
                                                           offset, wave),
              VI_SUCCESS);
    // Each waveform gets a slot of three values in list order. Channel 1 comes first with two
    // values, so its third place stays 0 and channel 0 begins at index 3.
    EXPECT_EQ(std::vector<double>(wave, wave + 6), (std::vector<double>{4, 5, 0, 1, 2, 3}));
    EXPECT_EQ(actual[0], 2);
    EXPECT_EQ(actual[1], 3);
    EXPECT_EQ(relative[0], 1.5);
    EXPECT_EQ(increment[1], 0.25);
    EXPECT_EQ(gain[0], 0.0);
    EXPECT_EQ(offset[1], 0.0);
}

}  // namespace
}  // namespace vuscopecommon

namespace vuscopecommon {
namespace {

// The measurement library itself over the fake's ramp 0, 1, ..., 99 volts.
class RealMeasurementLibrary : public vutest::AttributeTableTest {
  protected:
    // No maker is installed here, so the driver makes its own library. The rest of the setup
    // matches the fixture with the doubles.
    void SetUp() override {
        AttributeTableTest::SetUp();
        buildTable();
        seedDevice(fake(), handle());
        ASSERT_EQ(Ivi_SetAttributeViInt64(sim_, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0, 100),
                  VI_SUCCESS);
    }
};

TEST_F(RealMeasurementLibrary, LevelMeasurementsOfAKnownWaveform) {
    // Over the ramp the highest value is 99, the lowest 0 and the average 4950 / 100 = 49.5.
    const struct {
        ViInt32 id;
        ViReal64 expected;
    } cases[] = {{6, 99.0}, {7, 0.0}, {10, 49.5}, {5, 99.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ViReal64 value = -1.0;
        EXPECT_EQ(driver_->fetchMeasurement(sim_, "0", 0.0, c.id, &value), VI_SUCCESS);
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
    // Four different measurements of the same record share one fetch.
    EXPECT_EQ(vufake::DeviceLibraryFake::instance().callCount("vu3710API_Fetch"), 1);

    ViInt32 size = 0;
    ASSERT_EQ(driver_->actualMeasWfmSize(sim_, 4000, &size), VI_SUCCESS);
    EXPECT_EQ(size, 100);
    // The size just reported is the room the array call needs. Filling with -1 makes the 0
    // expected in the first element prove that it was written.
    std::vector<ViReal64> wave(100, -1.0);
    WaveformInfoRecord record{};
    ASSERT_EQ(driver_->fetchArrayMeasurement(sim_, "0", 0.0, 4000, 100, wave.data(), &record),
              VI_SUCCESS);
    EXPECT_EQ(record.sampleCount, 100);
    EXPECT_EQ(wave[0], 0.0);
    EXPECT_EQ(wave[99], 99.0);
    EXPECT_EQ(record.sampleInterval, 1e-9);

    ViReal64 r = 0, mean = 0, stdev = 0, min = 0, max = 0;
    ViInt32 count = 0;
    // The same record is measured twice, so every value entering the statistics is 99 and so is
    // their mean. The count is checked loosely and does not pin whether the repeat adds a value.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(driver_->fetchMeasurementStats(sim_, "0", 0.0, 6, &r, &mean, &stdev, &min, &max,
                                                 &count),
                  VI_SUCCESS);
    EXPECT_EQ(r, 99.0);
    EXPECT_EQ(mean, 99.0);
    EXPECT_GE(count, 1);
}

}  // namespace
}  // namespace vuscopecommon
