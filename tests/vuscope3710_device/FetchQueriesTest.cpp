// The driver object's fetches and fetch-side queries on a session opened on
// the device library's simulated device: the fetch into a destination,
// waveform counts and coefficient records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SessionTesting.h"
#include "entrypoints/FlatBuffer.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"

namespace vutest {
namespace {

using vuscopecommon::WaveformInfoRecord;
// Expected together with message 3066 for a list that names no channel: an empty one, blanks alone
// or a null pointer.
constexpr ViStatus kBadChannelName = static_cast<ViStatus>(0xBFFA0020);
// Expected where a coefficient query gets a null pointer for its records (message 3222) or for its
// number of sets (message 3221). A null waveform count is refused with kInvalidValue instead.
constexpr ViStatus kNullOutput = static_cast<ViStatus>(0xBFFA0058);

// The tests call the driver object directly rather than through the exported functions, so that
// its bridge to the device is at hand as well: what a call did can be compared with what the
// device's own attributes say afterwards.
class FetchQueries : public SessionLifecycleTest {
  protected:
    // Opens the simulated session with channels 0 and 1 enabled and two
    // records of 1000 samples, and runs body with its driver object.
    void withTwoRecordSession(
        const std::function<void(ViSession, vuscopesdi::tSDIBaseImpl&)>& body) {
        withSimulatedSession([&body](ViSession vi, vuscopecommon::cvuDavuvBasicImpl& object) {
            // The fetches under test belong to tSDIBaseImpl, while the fixture hands out its base.
            // A failed ASSERT leaves just this lambda: body does not run, and the failure is still
            // recorded.
            auto* driver = dynamic_cast<vuscopesdi::tSDIBaseImpl*>(&object);
            ASSERT_NE(driver, nullptr);
            ASSERT_GE(driver->configureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0);
            // Two channels with two records each give four waveforms, which is where the 4 in the
            // tests' array sizes and counts comes from; a fetch of one channel gives two. Statuses
            // above zero are warnings and pass here.
            ASSERT_GE(driver->configureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 2, VI_TRUE), 0);
            body(vi, *driver);
        });
    }
    // Checks a refusal by its code and by its text. The refused call has run before this function
    // is entered, and the session's error must still be that call's, so no other driver call may
    // come between. The text has to equal the whole of the numbered message: a refusal with the
    // right code but for another reason fails.
    static void expectRefused(ViSession vi, ViStatus result, ViStatus code, int message) {
        EXPECT_EQ(result, code);
        ViStatus primary = 0;
        const std::string text = elaboration(vi, &primary);
        EXPECT_EQ(primary, code);
        vuhtl::String expected;
        vumxlDavuvElaborations::getElaborationString(vi, message, expected);
        EXPECT_EQ(text, expected.c_str());
    }
    // Reads from the device, not from the driver object, whether channels 0 and 1 are marked for
    // fetching, in that order. A mark starts at 2, neither VI_TRUE nor VI_FALSE, so a read that
    // leaves it unwritten cannot pass for either.
    static std::vector<ViBoolean> fetchMarks(vuscopesdi::tSDIBaseImpl& driver) {
        std::vector<ViBoolean> marks;
        for (const char* channel : {"0", "1"}) {
            ViBoolean mark = 2;
            EXPECT_EQ(driver.bridge()->getAttributeViBoolean(
                          channel, vuscopecommon::kDeviceFetchChannelAttribute, &mark),
                      0);
            marks.push_back(mark);
        }
        return marks;
    }
};

// A flat buffer that notes what it was prepared for.
class NotingDestination final : public vuscopecommon::iFetchDestination {
  public:
    // The caller's arrays must have room for the whole fetch, since no sizes are passed along with
    // them.
    NotingDestination(ViSession vi, void* samples, WaveformInfoRecord* info)
        : flat_(vi, vuscopecommon::kSampleInt16, samples, info) {}
    // Notes the shape and passes the call on, so that the pointers and records handed back are the
    // flat buffer's and the samples still end up in the caller's arrays. A second call would
    // overwrite the shape, which is why the calls are counted too.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, vuscopecommon::SamplePointers& pointers,
                     WaveformInfoRecord** info) override {
        ++prepared;
        channels = numChannels;
        waveforms = numWaveforms;
        samples = numSamples;
        return flat_.prepare(numChannels, numSamples, numWaveforms, multiplier, pointers, info);
    }
    void finish(ViStatus) override {}
    int prepared = 0;
    int32_t channels = 0;
    int32_t waveforms = 0;
    uint64_t samples = 0;

  private:
    vuscopecommon::tFlatBuffer flat_;
};

TEST_F(FetchQueries, FetchPreparesTheDestinationForTheDevicesWaveforms) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
        // Room for four waveforms of 100 samples, filled with a pattern that shows whether the
        // fetch wrote here.
        std::vector<ViInt16> samples(4 * 100, 0x5A5A);
        std::vector<WaveformInfoRecord> info(4);
        NotingDestination destination(vi, samples.data(), info.data());
        // The two null pointers are the places of the plain sample and record arrays that other
        // fetches pass; here the destination supplies both.
        EXPECT_EQ(driver.fetchIntoDestination(vi, "0,1", 100, vuscopecommon::kSampleInt16, nullptr,
                                              5.0, nullptr, &destination),
                  0)
            << elaboration(vi);
        EXPECT_EQ(destination.prepared, 1);
        EXPECT_EQ(destination.channels, 2);
        EXPECT_EQ(destination.waveforms, 4);
        EXPECT_EQ(destination.samples, 100u);
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_TRUE, VI_TRUE}));
        for (const WaveformInfoRecord& record : info) EXPECT_EQ(record.sampleCount, 100);
        // Some of the 400 samples must have changed. A fetched sample may happen to equal the
        // pattern, so the test does not ask that none is left.
        EXPECT_NE(std::count(samples.begin(), samples.end(), ViInt16{0x5A5A}),
                  static_cast<std::ptrdiff_t>(samples.size()));
    });
}

TEST_F(FetchQueries, FetchRefusesBlankListsAndDisabledChannelsBeforeMarking) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        ViInt32 count = 0;
        // Brings the marks to a known state, channel 1 marked and channel 0 not, which the refused
        // fetches below must leave as it is.
        ASSERT_EQ(driver.actualNumWfms(vi, "1", &count), 0);
        std::vector<ViInt16> samples(400);
        std::vector<WaveformInfoRecord> info(4);
        // The cast gives the three entries one type; with a bare nullptr the type of the list
        // could not be deduced.
        for (const char* blank : {"", " \t", static_cast<const char*>(nullptr)})
            expectRefused(vi,
                          driver.fetchIntoDestination(vi, blank, 100, vuscopecommon::kSampleInt16,
                                                      samples.data(), 1.0, info.data(), nullptr),
                          kBadChannelName, 3066);
        // Channel 0 not enabled in the acquisition held.
        ASSERT_GE(Ivi_SetAttributeViBoolean(vi, "0", VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_FALSE), 0);
        ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
        // Channel 1 is enabled and comes first, yet the whole list is refused because of channel
        // 0. Had the fetch marked the list before checking it, channel 0 would read VI_TRUE in the
        // check that follows.
        expectRefused(vi,
                      driver.fetchIntoDestination(vi, "1,0", 100, vuscopecommon::kSampleInt16,
                                                  samples.data(), 1.0, info.data(), nullptr),
                      static_cast<ViStatus>(0xBFFA2001), 3067);
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_FALSE, VI_TRUE}));
        // The complex fetch looks at its list first too: the blank list is what it reports,
        // although the device has no complex sample type.
        expectRefused(vi,
                      driver.fetchComplex(vi, " ", 1.0, 100, vuscopecommon::kSampleComplexInt16,
                                          samples.data(), info.data()),
                      kBadChannelName, 3066);
    });
}

// Fetches of the same list text one after another, the session's channels
// and the device's fetch marks changed between them: each fetch checks the
// channels and marks the device anew.
TEST_F(FetchQueries, RepeatedListsSeeTheCurrentChannelsAndMarks) {
    withTwoRecordSession([this](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
        std::vector<ViInt16> samples(4 * 100);
        std::vector<WaveformInfoRecord> info(4);
        enum class Change { None, DisableOne, EnableOne, ClearMarks };
        struct Step {
            Change change;
            const char* list;
            bool accepted;
            std::vector<ViBoolean> marks;  // after the fetch (a refusal marks nothing)
        };
        // The rows build on one another. Row 2 refuses a text that rows 0 and 1 had accepted, and
        // keeps their marks. Row 3 moves the marks to channel 0 alone, so row 4 shows that a
        // refusal keeps those as well. Rows 1, 6 and 7 start from cleared marks; row 7 repeats the
        // list of row 6, so a fetch that skipped the marking for a known text would leave both
        // channels at VI_FALSE.
        const std::vector<Step> steps = {
            {Change::None, "0,1", true, {VI_TRUE, VI_TRUE}},
            {Change::ClearMarks, "0,1", true, {VI_TRUE, VI_TRUE}},
            {Change::DisableOne, "0,1", false, {VI_TRUE, VI_TRUE}},
            {Change::None, "0", true, {VI_TRUE, VI_FALSE}},
            {Change::None, "0,1", false, {VI_TRUE, VI_FALSE}},
            {Change::EnableOne, "0,1", true, {VI_TRUE, VI_TRUE}},
            {Change::ClearMarks, "1", true, {VI_FALSE, VI_TRUE}},
            {Change::ClearMarks, "1", true, {VI_FALSE, VI_TRUE}},
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + step.list);
            switch (step.change) {
                case Change::None:
                    break;
                case Change::DisableOne:
                case Change::EnableOne:
                    ASSERT_GE(Ivi_SetAttributeViBoolean(
                                  vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, 0,
                                  step.change == Change::EnableOne ? VI_TRUE : VI_FALSE),
                              0)
                        << elaboration(vi);
                    // The next fetch is checked against the channels of this new acquisition, not
                    // of the one before the change.
                    ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
                    break;
                case Change::ClearMarks:
                    // Written through the bridge, past the driver object: a fetch that relied on a
                    // memory of its last marking would leave the marks cleared.
                    for (const char* channel : {"0", "1"})
                        ASSERT_EQ(driver.bridge()->setAttributeViBoolean(
                                      channel, vuscopecommon::kDeviceFetchChannelAttribute,
                                      VI_FALSE),
                                  0);
                    break;
            }
            const ViStatus result =
                driver.fetchIntoDestination(vi, step.list, 100, vuscopecommon::kSampleInt16,
                                            samples.data(), 5.0, info.data(), nullptr);
            if (step.accepted)
                EXPECT_EQ(result, 0) << elaboration(vi);
            else
                expectRefused(vi, result, static_cast<ViStatus>(0xBFFA2001), 3067);
            // Checked after a refusal as well, where the marks must still be those of the row
            // before.
            EXPECT_EQ(fetchMarks(driver), step.marks);
        }
    });
}

TEST_F(FetchQueries, CachingKeepsBinaryFetchesAndServesThemAgain) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        // Asked for ahead of the fetch whose samples are then found in the cache; the test ends by
        // asking for 0 again.
        ASSERT_EQ(driver.requestPrivilege(vi, 1), 0);
        ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
        // Sized for complex samples of two ViInt16 each: 4 * 2 * 100 = 800. The binary fetch needs
        // the first 400.
        std::vector<ViInt16> samples(4 * 2 * 100);
        std::vector<WaveformInfoRecord> info(4);
        EXPECT_EQ(driver.fetchIntoDestination(vi, "0,1", 100, vuscopecommon::kSampleInt16,
                                              samples.data(), 5.0, info.data(), nullptr),
                  0)
            << elaboration(vi);
        // The figure is per record: channel 0 has two records of 100 samples, and 100 is reported,
        // not 200.
        EXPECT_EQ(driver.cachedChannelData().storedSamples(0), 100);
        EXPECT_EQ(driver.cachedChannelData().storedSamples(1), 100);
        // The device has no complex sample type: refused, and the cache keeps
        // what the binary fetch stored.
        EXPECT_LT(driver.fetchComplex(vi, "0", 5.0, 100, vuscopecommon::kSampleComplexInt16,
                                      samples.data(), info.data()),
                  0);
        elaboration(vi);
        EXPECT_EQ(driver.cachedChannelData().storedSamples(0), 100);

        std::vector<ViInt16> cached(200, -1);
        std::vector<WaveformInfoRecord> cachedInfo(2);
        EXPECT_EQ(driver.cachedFetch(vi, "1", 100, vuscopecommon::kSampleInt16, cached.data(),
                                     cachedInfo.data()),
                  0)
            << elaboration(vi);
        // The fetch laid its waveforms out record by record, the channels of a record side by
        // side: waveform 0 is channel 0 and waveform 1 is channel 1 of the first record. The first
        // cached record of channel 1 therefore matches samples 100 to 199.
        EXPECT_TRUE(std::equal(cached.begin(), cached.begin() + 100, samples.begin() + 100));
        EXPECT_EQ(cachedInfo[0].sampleCount, 100);
        expectRefused(vi, driver.cachedFetch(vi, "", 100, 2, cached.data(), cachedInfo.data()),
                      kBadChannelName, 3066);
        // A new acquisition makes the kept waveforms out of date.
        ASSERT_EQ(driver.initiateAcquisition(vi), 0) << elaboration(vi);
        // Here -1 means that nothing is stored for the channel.
        EXPECT_EQ(driver.cachedChannelData().storedSamples(1), -1);
        EXPECT_EQ(driver.requestPrivilege(vi, 0), 0);
    });
}

TEST_F(FetchQueries, WaveformCountMarksTheListedChannels) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        ViInt32 count = -1;
        EXPECT_EQ(driver.actualNumWfms(vi, "0,1", &count), 0) << elaboration(vi);
        // Channels times records: 2 * 2 = 4, and 1 * 2 = 2 for the single channel below.
        EXPECT_EQ(count, 4);
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_TRUE, VI_TRUE}));
        EXPECT_EQ(driver.actualNumWfms(vi, "1", &count), 0) << elaboration(vi);
        EXPECT_EQ(count, 2);
        // A list replaces the earlier marks rather than adding to them: channel 0, marked by the
        // first query, is cleared by the second.
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_FALSE, VI_TRUE}));
    });
}

TEST_F(FetchQueries, WaveformCountRefusals) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        expectRefused(vi, driver.actualNumWfms(vi, "0", nullptr), vuscopecommon::kInvalidValue,
                      3071);
        for (const char* blank : {"", "  ", static_cast<const char*>(nullptr)}) {
            // Starts at a value other than 0, so that the check below shows a refused query
            // writing its output too.
            ViInt32 count = 9;
            expectRefused(vi, driver.actualNumWfms(vi, blank, &count), kBadChannelName, 3066);
            EXPECT_EQ(count, 0);
        }
        ViInt32 count = 9;
        // For this channel just the failure is checked, not its code nor what becomes of count.
        EXPECT_LT(driver.actualNumWfms(vi, "7", &count), 0);
        elaboration(vi);
    });
}

TEST_F(FetchQueries, CoefficientRecordsComeFromTheDeviceChannels) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        // scaling picks the method to call; first and second are the device attributes whose
        // values must appear as the first two fields of a record.
        struct Kind {
            bool scaling;
            int32_t first;
            int32_t second;
        };
        for (const Kind kind : {Kind{true, 1150510, 1150509}, Kind{false, 1150508, 1150507}}) {
            SCOPED_TRACE(kind.scaling ? "scaling" : "normalisation");
            const auto query = [&](const char* list, ViInt32 size, void* records, ViInt32* sets) {
                return kind.scaling
                           ? driver.getScalingCoefficients(vi, list, size, records, sets)
                           : driver.getNormalizationCoefficients(vi, list, size, records, sets);
            };
            // The queries take an untyped pointer; a record is looked at here as four reals. The
            // filler -7.0 shows which fields a call has written.
            ViReal64 records[2][4];
            for (auto& record : records)
                for (ViReal64& field : record) field = -7.0;
            ViInt32 sets = 0;
            // Size 0 asks for the number of sets alone: the call succeeds, reports one set for
            // each listed channel and leaves the records as they were.
            EXPECT_EQ(query("1,0", 0, records, &sets), 0);
            EXPECT_EQ(sets, 2);
            EXPECT_EQ(records[0][0], -7.0);
            // A size above 0 but below the two sets needed is refused, not filled in part.
            expectRefused(vi, query("1,0", 1, records, &sets), vuscopecommon::kInvalidValue, 3220);
            expectRefused(vi, query("1,0", 2, nullptr, &sets), kNullOutput, 3222);
            expectRefused(vi, query("1,0", 2, records, nullptr), kNullOutput, 3221);
            EXPECT_EQ(records[0][0], -7.0);

            EXPECT_EQ(query("1,0", 2, records, &sets), 0) << elaboration(vi);
            // Records follow the order of the list, not that of the channel numbers: records[0]
            // belongs to channel 1.
            const char* order[] = {"1", "0"};
            for (int k = 0; k < 2; ++k) {
                ViReal64 first = 0, second = 0;
                EXPECT_EQ(driver.bridge()->getAttributeViReal64(order[k], kind.first, &first), 0);
                EXPECT_EQ(driver.bridge()->getAttributeViReal64(order[k], kind.second, &second), 0);
                EXPECT_EQ(records[k][0], first);
                EXPECT_EQ(records[k][1], second);
                // The last two fields keep what the caller had in them.
                EXPECT_EQ(records[k][2], -7.0);
                EXPECT_EQ(records[k][3], -7.0);
            }
        }
    });
}

}  // namespace
}  // namespace vutest
