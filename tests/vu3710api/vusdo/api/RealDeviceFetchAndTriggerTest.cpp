// A real-device session through the exported functions on the board model,
// with every part this build installs (the synchronisation blocks faked): a
// fetch delivers exactly the channels it selects, a channel acquired alone
// is fetched as its record, an acquisition waits for
// its reference trigger (software or edge) and a fetch that waits in vain
// times out, and a program that keeps opening and acquiring leaves the
// model's records empty while recording is off.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vu3710API.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/SettlingModel.h"
#include "vufpgamodel/SyncBlocks.h"
#include "vufpgamodel/TriggerModel.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

using export_test::lastError;
using vufpgamodel::AcquisitionModel;

constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kInt16 = 2;
constexpr int32_t kTimedOut = static_cast<int32_t>(0xBFFA8117u);
constexpr int32_t kReferenceTrigger = 2;
constexpr int64_t kSamples = 1000;

// Every part this build installs, the synchronisation blocks faked.
vu3710API::UmbraHardwareParts realPartsButSync(vutest::umbra::RecordingParts& fakes) {
    vu3710API::UmbraHardwareParts parts = vu3710API::installedUmbraHardwareParts();
    parts.makeSync = fakes.installed().makeSync;
    return parts;
}

// Recording off for its life (the rig turns it on), then on again.
class RecordingOff {
  public:
    RecordingOff() { vufpgamodel::Recording::set(false); }
    ~RecordingOff() { vufpgamodel::Recording::set(previous_); }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

  private:
    bool previous_ = vufpgamodel::Recording::on();
};

class RealDeviceFetchAndTrigger : public vutest::umbra::BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        parts = std::make_unique<vu3710API::UmbraHardwarePartsOverride>(realPartsButSync(fakes));
    }
    void TearDown() override {
        close();
        vu3710API_clearLastError(0);
        parts.reset();
        BoardRig::TearDown();
    }

    void open() {
        ASSERT_TRUE(routeControl.available());
        ASSERT_EQ(vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", false,
                                        kProductCode, &handle, 3, nullptr),
                  0)
            << lastError(0);
    }
    void close() {
        if (handle != 0) {
            EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
        }
        handle = 0;
    }
    // Two channels of kSamples, one record, the given trigger type.
    void commitAndInitiate(int32_t triggerType) {
        export_test::configureTwoChannels(handle, kSamples, 1);
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                              triggerType, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    }
    void selectForFetch(const std::vector<int>& channels) {
        for (const char* channel : {"0", "1"}) {
            bool selected = false;
            for (int c : channels) selected = selected || std::to_string(c) == channel;
            ASSERT_EQ(vu3710API_SetAttributeBoolean(handle, channel,
                                                    VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, selected,
                                                    nullptr),
                      0)
                << lastError(handle);
        }
    }
    // Fetches the selected channels' 16-bit codes of record 0.
    int32_t fetch(size_t channels, double timeout, std::vector<std::vector<int16_t>>& data) {
        EXPECT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                              kInt16, nullptr),
                  0);
        data.assign(channels, std::vector<int16_t>(kSamples));
        std::vector<vu3710API_WaveformInfo> infos(channels);
        std::vector<void*> buffers;
        std::vector<vu3710API_WaveformInfo*> infoPointers;
        for (size_t k = 0; k < channels; ++k) {
            buffers.push_back(data[k].data());
            infoPointers.push_back(&infos[k]);
        }
        return vu3710API_Fetch(handle, buffers.data(), infoPointers.data(), timeout, nullptr);
    }
    // The model's codes of a channel of record 0 from its first pretrigger
    // sample on.
    void expectModelSamples(uint32_t channel, const std::vector<int16_t>& codes) {
        AcquisitionModel& model = board().acquisition();
        const uint64_t first = model.triggerSample() - model.settings().pretrigger;
        for (size_t i = 0; i < codes.size(); ++i) {
            ASSERT_EQ(codes[i], static_cast<int16_t>(model.expectedWord(0, first + i, channel)))
                << "channel " << channel << " sample " << i;
        }
    }

    rocout_test::StandIn routeControl;
    vutest::umbra::RecordingParts fakes;
    std::unique_ptr<vu3710API::UmbraHardwarePartsOverride> parts;
    unsigned long handle = 0;
};

TEST_F(RealDeviceFetchAndTrigger, AFetchDeliversExactlyTheChannelsItSelects) {
    open();
    commitAndInitiate(VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE);
    // Each channel alone, both, and each alone again (the selection changes
    // every time).
    const std::vector<std::vector<int>> selections = {{0}, {1}, {0, 1}, {1}, {0}};
    for (const std::vector<int>& selection : selections) {
        SCOPED_TRACE(testing::Message() << selection.size() << " channel(s), first "
                                        << selection.front());
        selectForFetch(selection);
        std::vector<std::vector<int16_t>> data;
        ASSERT_EQ(fetch(selection.size(), 5.0, data), 0) << lastError(handle);
        for (size_t k = 0; k < selection.size(); ++k) {
            expectModelSamples(static_cast<uint32_t>(selection[k]), data[k]);
        }
    }
}

// A channel acquired alone is fetched as its record: a buffer of twice the
// record receives the record length, and the samples are those the channel
// gives in a two-channel acquisition of the same settings.
TEST_F(RealDeviceFetchAndTrigger, AChannelAcquiredAloneIsFetchedAsItsRecord) {
    open();
    // The channels enabled and fetch-selected, acquired on the immediate trigger.
    const auto acquire = [&](const std::vector<int>& channels, int64_t samples, int64_t records) {
        for (const int channel : {0, 1}) {
            bool on = false;
            for (const int c : channels) on = on || c == channel;
            const std::string name = std::to_string(channel);
            for (const int32_t attribute :
                 {VUSCOPE_ATTR_CHANNEL_ENABLED, VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED}) {
                ASSERT_EQ(
                    vu3710API_SetAttributeBoolean(handle, name.c_str(), attribute, on, nullptr), 0)
                    << lastError(handle);
            }
        }
        const std::pair<int32_t, int64_t> settings[] = {{VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, samples},
                                                        {VUSCOPE_ATTR_HORZ_NUM_RECORDS, records}};
        for (const auto& [attribute, value] : settings) {
            ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, attribute, value, nullptr), 0)
                << lastError(handle);
        }
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                              VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    };
    // Every record of the selected channels, each in a buffer of room samples.
    const auto fetchAll = [&](size_t waveforms, int64_t room,
                              std::vector<std::vector<int16_t>>& data,
                              std::vector<vu3710API_WaveformInfo>& infos) {
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE, kInt16,
                                              nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES,
                                              room, nullptr),
                  0)
            << lastError(handle);
        data.assign(waveforms, std::vector<int16_t>(static_cast<size_t>(room)));
        infos.assign(waveforms, vu3710API_WaveformInfo{});
        std::vector<void*> buffers;
        std::vector<vu3710API_WaveformInfo*> infoPointers;
        for (size_t k = 0; k < waveforms; ++k) {
            buffers.push_back(data[k].data());
            infoPointers.push_back(&infos[k]);
        }
        ASSERT_EQ(vu3710API_Fetch(handle, buffers.data(), infoPointers.data(), 5.0, nullptr), 0)
            << lastError(handle);
    };
    struct Case {
        std::vector<int> channels;
        int64_t samples;
        int64_t records;
    };
    const Case cases[] = {{{0}, 1000, 1}, {{0}, 4000, 2},    {{1}, 4000, 1},
                          {{1}, 1000, 2}, {{0, 1}, 1000, 2}, {{0, 1}, 4000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels.size() << " channel(s), first " << c.channels.front() << ", "
                     << c.samples << " x " << c.records);
        ASSERT_NO_FATAL_FAILURE(acquire({0, 1}, c.samples, c.records));
        std::vector<std::vector<int16_t>> reference;
        std::vector<vu3710API_WaveformInfo> referenceInfos;
        ASSERT_NO_FATAL_FAILURE(
            fetchAll(2 * static_cast<size_t>(c.records), c.samples, reference, referenceInfos));

        ASSERT_NO_FATAL_FAILURE(acquire(c.channels, c.samples, c.records));
        int64_t length = 0;
        ASSERT_EQ(vu3710API_GetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_RECORD_LENGTH,
                                              &length, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(length, c.samples);
        const size_t channels = c.channels.size();
        std::vector<std::vector<int16_t>> data;
        std::vector<vu3710API_WaveformInfo> infos;
        ASSERT_NO_FATAL_FAILURE(
            fetchAll(channels * static_cast<size_t>(c.records), 2 * length, data, infos));
        for (size_t w = 0; w < data.size(); ++w) {
            SCOPED_TRACE(testing::Message() << "waveform " << w);
            ASSERT_EQ(infos[w].sampleCount, length);
            const size_t record = w / channels;
            const auto channel = static_cast<size_t>(c.channels[w % channels]);
            const std::vector<int16_t>& expected = reference[record * 2 + channel];
            for (size_t i = 0; i < static_cast<size_t>(length); ++i) {
                ASSERT_EQ(data[w][i], expected[i]) << "sample " << i;
            }
        }
    }
}

TEST_F(RealDeviceFetchAndTrigger, ASoftwareTriggeredAcquisitionWaitsForItsTrigger) {
    open();
    commitAndInitiate(VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE);
    std::vector<std::vector<int16_t>> data;
    // Nothing comes: the fetch times out, and says so; the acquisition is
    // not done.
    EXPECT_EQ(fetch(2, 0.05, data), kTimedOut);
    EXPECT_NE(lastError(handle).find("kErrorTimeoutError"), std::string::npos) << lastError(handle);
    EXPECT_NE(lastError(handle).find("operation timed out"), std::string::npos) << lastError(handle);
    EXPECT_EQ(board().acquisition().recordsAcquired(), 0u);
    EXPECT_EQ(board().trigger().softwareTriggers(), 0u);
    // The software edge of the reference trigger completes it.
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, kReferenceTrigger, nullptr), 0)
        << lastError(handle);
    EXPECT_EQ(board().trigger().softwareTriggers(), 1u);
    ASSERT_EQ(fetch(2, 5.0, data), 0) << lastError(handle);
    EXPECT_EQ(board().acquisition().recordsAcquired(), 1u);
    expectModelSamples(0, data[0]);
    expectModelSamples(1, data[1]);
}

TEST_F(RealDeviceFetchAndTrigger, AnEdgeTriggerFiresOnlyWhereTheSignalCrossesItsLevel) {
    open();
    struct Case {
        int32_t code;  // the level as the trigger DACs' 32-bit code
        bool fires;
    };
    // Mid-scale and half way up the full-scale signal rises through the
    // level at once; at the lowest code nothing lies below the level, so a
    // rising edge never arms.
    const Case cases[] = {{0, true}, {INT32_MIN, false}, {0x40000000, true}};
    std::vector<std::vector<int16_t>> data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(vu3710API_SetAttributeString(handle, nullptr, VUSCOPE_ATTR_TRIGGER_SOURCE, "0",
                                               nullptr),
                  0)
            << lastError(handle);
        for (const int32_t dac : {VUSCOPE_ATTR_TRIG_LOW_DAC, VUSCOPE_ATTR_TRIG_HIGH_DAC}) {
            ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, dac, c.code, nullptr), 0)
                << lastError(handle);
        }
        commitAndInitiate(VUSCOPE_VAL_TRIGGER_TYPE_EDGE);
        if (!c.fires) {
            EXPECT_EQ(fetch(2, 0.05, data), kTimedOut) << lastError(handle);
            EXPECT_EQ(board().acquisition().recordsAcquired(), 0u);
            ASSERT_EQ(vu3710API_Abort(handle, nullptr), 0) << lastError(handle);
            continue;
        }
        ASSERT_EQ(fetch(2, 5.0, data), 0) << lastError(handle);
        expectModelSamples(0, data[0]);
        expectModelSamples(1, data[1]);
        // The trigger lies where channel 0's signal rose to the level.
        AcquisitionModel& model = board().acquisition();
        EXPECT_FALSE(board().trigger().falling());
        // The comparator's 18-bit code is the level's top bits (one less for
        // a positive multiple of 2^14).
        const int32_t upper = board().trigger().upperThreshold();
        EXPECT_LE(upper, c.code / 16384);
        EXPECT_GE(upper, c.code / 16384 - 1);
        EXPECT_GE(4 * model.signal(0, model.triggerSample(), 0), upper);
        ASSERT_EQ(vu3710API_Abort(handle, nullptr), 0) << lastError(handle);
    }
}

// The record's timestamps count ticks of the 1 GHz timestamp clock, as many
// per sample as the decimation the commit wrote: the first sample lies the
// pretrigger samples before the trigger (and the model's quarter tick), as
// on the simulated device (less its random phase).
TEST_F(RealDeviceFetchAndTrigger, TheFirstSampleLiesThePretriggerBeforeTheTriggerAtEveryRate) {
    open();
    {
        SCOPED_TRACE("board model");
        export_test::expectFirstSampleTimes(handle);
    }
    SCOPED_TRACE("simulated device");
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    export_test::expectFirstSampleTimes(simulated.handle);
}

TEST_F(RealDeviceFetchAndTrigger, AProgramThatKeepsAcquiringLeavesTheModelsRecordsEmpty) {
    const auto sizes = [this] {
        vufpgamodel::FrontEndChips& chips = board().frontEndChips();
        return std::vector<size_t>{
            board().acquisition().commands().size(), chips.frontEnd(0).words().size(),
            chips.frontEnd(1).words().size(),        chips.phaseDac().words().size(),
            chips.offsetDac(0).words().size(),       chips.levelTranslator(0).words().size(),
            board().settling().timerStarts().size(), board().sync().pulse->pulseTimes().size()};
    };
    {
        RecordingOff off;
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle);
            open();
            commitAndInitiate(VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE);
            std::vector<std::vector<int16_t>> data;
            ASSERT_EQ(fetch(2, 5.0, data), 0) << lastError(handle);
            close();
            EXPECT_EQ(sizes(), std::vector<size_t>(8, 0));
        }
    }
    // Recording on, the same cycle is recorded.
    open();
    commitAndInitiate(VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE);
    const std::vector<size_t> recorded = sizes();
    EXPECT_GT(recorded[0], 0u);  // the engine's commands
    EXPECT_GT(recorded[1], 0u);  // the front-end chips' words
    EXPECT_GT(recorded[6], 0u);  // the settling timers
}

}  // namespace
