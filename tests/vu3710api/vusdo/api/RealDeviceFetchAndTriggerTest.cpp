// A real-device session through the exported functions on the board model,
// with every part this build installs (the synchronisation blocks faked): a
// fetch delivers exactly the channels it selects, a channel acquired alone
// is fetched as its record, an acquisition waits for its reference trigger
// (software or edge) and a fetch that waits in vain times out, a fetch
// refused on a lower record writes no sample of the higher records it read
// first, and a program that keeps opening and acquiring leaves the model's
// records empty while recording is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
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

namespace real_device_fetch_and_trigger_test {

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

// Fetches record 0 of the selected channels as 16-bit codes into buffers of
// room samples each, filled with a mark beforehand; requested samples (by
// default room, -1 the record length).
constexpr int16_t kUnwritten = 0x5A5A;
int32_t fetchCodes(unsigned long handle, size_t channels, int64_t room,
                   std::vector<std::vector<int16_t>>& data,
                   std::vector<vu3710API_WaveformInfo>& infos,
                   std::optional<int64_t> requested = std::nullopt) {
    EXPECT_EQ(
        vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE, kInt16, nullptr),
        0)
        << lastError(handle);
    EXPECT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES,
                                          requested.value_or(room), nullptr),
              0)
        << lastError(handle);
    data.assign(channels, std::vector<int16_t>(static_cast<size_t>(room), kUnwritten));
    infos.assign(channels, vu3710API_WaveformInfo{});
    std::vector<void*> buffers;
    std::vector<vu3710API_WaveformInfo*> infoPointers;
    for (size_t k = 0; k < channels; ++k) {
        buffers.push_back(data[k].data());
        infoPointers.push_back(&infos[k]);
    }
    return vu3710API_Fetch(handle, buffers.data(), infoPointers.data(), 5.0, nullptr);
}

// fetchCodes from offset samples after the reference point relativeTo names.
int32_t fetchWindow(unsigned long handle, int32_t relativeTo, int64_t offset, int64_t requested,
                    size_t channels, int64_t room, std::vector<std::vector<int16_t>>& data,
                    std::vector<vu3710API_WaveformInfo>& infos) {
    EXPECT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                          relativeTo, nullptr),
              0)
        << lastError(handle);
    EXPECT_EQ(
        vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_OFFSET, offset, nullptr), 0)
        << lastError(handle);
    return fetchCodes(handle, channels, room, data, infos, requested);
}

// A simulated session that adds no noise to its samples: a record fetched
// again gives the same samples.
void silence(const export_test::Simulated& simulated) {
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    ASSERT_EQ(vu3710API_SetAttributeDouble(simulated.handle, nullptr,
                                           VUSCOPE_ATTR_SIMULATED_NOISE_LEVEL, 0.0, nullptr),
              0)
        << lastError(simulated.handle);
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
        ASSERT_EQ(fetchCodes(handle, waveforms, room, data, infos), 0) << lastError(handle);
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

// Sets the channels enabled and the channels fetch-selected (every other
// channel cleared), a record of samples at the reference position, on the
// immediate trigger.
void configureChannels(unsigned long handle, const std::vector<int>& enabled,
                       const std::vector<int>& selected, int64_t samples, double position) {
    const auto has = [](const std::vector<int>& list, int channel) {
        return std::find(list.begin(), list.end(), channel) != list.end();
    };
    for (const int channel : {0, 1}) {
        const std::string name = std::to_string(channel);
        ASSERT_EQ(vu3710API_SetAttributeBoolean(handle, name.c_str(), VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                has(enabled, channel), nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(
            vu3710API_SetAttributeBoolean(handle, name.c_str(), VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                          has(selected, channel), nullptr),
            0)
            << lastError(handle);
    }
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, samples,
                                          nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(
        vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1, nullptr), 0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION,
                                           position, nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                          VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE, nullptr),
              0)
        << lastError(handle);
}

// One rule on both devices: a fetch-selected channel that is not enabled
// (also with no channel enabled) is refused before any sample is written,
// naming the channel; otherwise every buffer holds its channel's whole record.
TEST_F(RealDeviceFetchAndTrigger, AFetchSelectedChannelThatIsNotEnabledIsRefusedOnBothDevices) {
    constexpr int32_t kFetchChannelNotEnabled = static_cast<int32_t>(0xBFFA2004u);
    open();
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    const std::vector<std::vector<int>> enabledSets = {{}, {0}, {1}, {0, 1}};
    const std::vector<std::vector<int>> selectedSets = {{0}, {1}, {0, 1}};
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        for (const std::vector<int>& enabled : enabledSets) {
            for (const std::vector<int>& selected : selectedSets) {
                SCOPED_TRACE(testing::Message()
                             << (onBoard ? "board model" : "simulated device") << ", enabled "
                             << testing::PrintToString(enabled) << ", selected "
                             << testing::PrintToString(selected));
                ASSERT_NO_FATAL_FAILURE(
                    configureChannels(session, enabled, selected, kSamples, 50.0));
                ASSERT_EQ(vu3710API_Commit(session, nullptr), 0) << lastError(session);
                ASSERT_EQ(vu3710API_Initiate(session, nullptr), 0) << lastError(session);
                int refused = -1;
                for (const int channel : selected) {
                    if (refused < 0 &&
                        std::find(enabled.begin(), enabled.end(), channel) == enabled.end()) {
                        refused = channel;
                    }
                }
                std::vector<std::vector<int16_t>> data;
                std::vector<vu3710API_WaveformInfo> infos;
                vu3710API_clearLastError(session);
                const int32_t code = fetchCodes(session, selected.size(), kSamples, data, infos);
                if (refused >= 0) {
                    EXPECT_EQ(code, kFetchChannelNotEnabled);
                    const std::string text = lastError(session);
                    EXPECT_NE(text.find("\"" + std::to_string(refused) + "\""), std::string::npos)
                        << text;
                    EXPECT_NE(text.find("kUsageTypeChannelName"), std::string::npos) << text;
                    for (size_t k = 0; k < data.size(); ++k) {
                        EXPECT_EQ(infos[k].sampleCount, 0);
                        EXPECT_EQ(std::count(data[k].begin(), data[k].end(), kUnwritten), kSamples);
                    }
                } else {
                    ASSERT_EQ(code, 0) << lastError(session);
                    for (size_t k = 0; k < selected.size(); ++k) {
                        EXPECT_EQ(infos[k].sampleCount, kSamples) << "buffer " << k;
                        if (onBoard) {
                            expectModelSamples(static_cast<uint32_t>(selected[k]), data[k]);
                        }
                    }
                }
                ASSERT_EQ(vu3710API_Abort(session, nullptr), 0) << lastError(session);
            }
        }
    }
}

// At the reference position 100 % the hardware keeps one post-trigger sample
// beyond the record; a fetch with room for more than the record still gives
// the record length (one channel and two, on both devices).
TEST_F(RealDeviceFetchAndTrigger, AFetchNeverGivesMoreThanTheRecordLength) {
    open();
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        for (const double position : {0.0, 50.0, 100.0}) {
            for (const std::vector<int>& channels :
                 std::vector<std::vector<int>>{{0}, {1}, {0, 1}}) {
                SCOPED_TRACE(testing::Message()
                             << (onBoard ? "board model" : "simulated device") << ", " << position
                             << " %, channels " << testing::PrintToString(channels));
                ASSERT_NO_FATAL_FAILURE(
                    configureChannels(session, channels, channels, kSamples, position));
                ASSERT_EQ(vu3710API_Commit(session, nullptr), 0) << lastError(session);
                ASSERT_EQ(vu3710API_Initiate(session, nullptr), 0) << lastError(session);
                int64_t length = 0;
                ASSERT_EQ(vu3710API_GetAttributeInt64(
                              session, nullptr, VUSCOPE_ATTR_HORZ_RECORD_LENGTH, &length, nullptr),
                          0)
                    << lastError(session);
                ASSERT_EQ(length, kSamples);
                std::vector<std::vector<int16_t>> data;
                std::vector<vu3710API_WaveformInfo> infos;
                ASSERT_EQ(fetchCodes(session, channels.size(), 2 * length, data, infos), 0)
                    << lastError(session);
                for (size_t k = 0; k < channels.size(); ++k) {
                    EXPECT_EQ(infos[k].sampleCount, length) << "buffer " << k;
                    EXPECT_EQ(data[k][static_cast<size_t>(length)], kUnwritten) << "buffer " << k;
                    if (onBoard) {
                        data[k].resize(static_cast<size_t>(length));
                        expectModelSamples(static_cast<uint32_t>(channels[k]), data[k]);
                    }
                }
                ASSERT_EQ(vu3710API_Abort(session, nullptr), 0) << lastError(session);
            }
        }
    }
}

// The acquisition memory is given in bytes on both devices (the board's
// engine counts it in 8-byte units): a one-channel record of 16-bit samples
// fits a little below half of it and not at half of it.
TEST_F(RealDeviceFetchAndTrigger, TheOnboardMemorySizeIsInBytesOnBothDevices) {
    constexpr int32_t kOnboardMemorySize = 1150069;
    constexpr int32_t kRecordTooLarge = static_cast<int32_t>(0xBFFA4003u);
    open();
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    for (const bool onBoard : {true, false}) {
        SCOPED_TRACE(onBoard ? "board model" : "simulated device");
        const unsigned long session = onBoard ? handle : simulated.handle;
        int64_t bytes = 0;
        ASSERT_EQ(
            vu3710API_GetAttributeInt64(session, nullptr, kOnboardMemorySize, &bytes, nullptr), 0)
            << lastError(session);
        if (onBoard) {
            EXPECT_EQ(static_cast<uint64_t>(bytes), board().acquisition().traits().memoryBytes());
        }
        ASSERT_EQ(vu3710API_SetAttributeInt32(session, nullptr, VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH,
                                              16, nullptr),
                  0)
            << lastError(session);
        const int64_t half = bytes / 2;  // 16-bit samples
        for (const auto& [samples, code] : {std::pair<int64_t, int32_t>{half - 4096, 0},
                                            std::pair<int64_t, int32_t>{half, kRecordTooLarge}}) {
            SCOPED_TRACE(samples);
            ASSERT_NO_FATAL_FAILURE(configureChannels(session, {0}, {0}, samples, 50.0));
            ASSERT_EQ(vu3710API_SetAttributeDouble(session, nullptr, VUSCOPE_ATTR_MIN_SAMPLE_RATE,
                                                   1e8, nullptr),
                      0)
                << lastError(session);
            EXPECT_EQ(vu3710API_Commit(session, nullptr), code) << lastError(session);
        }
    }
}

// The board model delays the record's reference point by the count the
// device library writes to the trigger block's delay register: with an edge
// trigger the level's crossing moves that far towards the record's start,
// while the first sample stays the pretrigger before the reference point.
TEST_F(RealDeviceFetchAndTrigger, TheTriggerDelayMovesTheCrossingOnTheBoardModel) {
    open();
    constexpr int64_t kLength = 4000;
    constexpr double kRate = 250e6;
    ASSERT_EQ(
        vu3710API_SetAttributeString(handle, nullptr, VUSCOPE_ATTR_TRIGGER_SOURCE, "1", nullptr), 0)
        << lastError(handle);
    std::vector<int16_t> undelayed;
    for (const double delay : {0.0, 2e-6, 8e-6}) {
        SCOPED_TRACE(testing::Message() << delay << " s");
        ASSERT_NO_FATAL_FAILURE(configureChannels(handle, {0, 1}, {1}, kLength, 50.0));
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_MIN_SAMPLE_RATE, kRate,
                                               nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                              VUSCOPE_VAL_TRIGGER_TYPE_EDGE, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(
            vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_TRIGGER_LEVEL, 0.5, nullptr),
            0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr, VUSCOPE_ATTR_TRIGGER_DELAY_TIME,
                                               delay, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
        std::vector<std::vector<int16_t>> data;
        std::vector<vu3710API_WaveformInfo> infos;
        ASSERT_EQ(fetchCodes(handle, 1, kLength, data, infos), 0) << lastError(handle);
        ASSERT_EQ(infos[0].sampleCount, kLength);
        const auto shift = static_cast<int64_t>(std::llround(delay * kRate));
        const int64_t pretrigger = kLength / 2;
        // The crossing: the first sample at or above the comparator's upper
        // level, the one before it below.
        const int32_t upper = board().trigger().upperThreshold();
        const std::vector<int16_t>& codes = data[0];
        const int64_t crossing = pretrigger - shift;
        EXPECT_EQ(board().acquisition().referenceDelay(), static_cast<uint64_t>(shift));
        ASSERT_GE(crossing, 0);
        EXPECT_GE(4 * codes[static_cast<size_t>(crossing)], upper);
        if (crossing > 0) {
            EXPECT_LT(4 * codes[static_cast<size_t>(crossing) - 1], upper);
        }
        if (delay == 0.0) {
            undelayed = codes;
        } else {
            // The same signal, read that much later.
            for (int64_t i = 0; i + shift < kLength; ++i) {
                ASSERT_EQ(codes[static_cast<size_t>(i)], undelayed[static_cast<size_t>(i + shift)])
                    << "sample " << i;
            }
        }
        // The waveform's time stays counted from the reference point.
        EXPECT_NEAR(infos[0].relativeStartTime, -static_cast<double>(pretrigger) / kRate,
                    1.0 / kRate);
        ASSERT_EQ(vu3710API_Abort(handle, nullptr), 0) << lastError(handle);
    }
}

// Where a fetch window starts, as the record's sample it names: counted from
// the record's first sample, or (fromEnd) back from one past its last.
struct WindowStart {
    int32_t relativeTo;
    int64_t sample;
    bool fromEnd = false;
};

// Every fetch window lies inside the record it asks for, on both devices, at
// every reference position: a start before the record's first sample is
// refused (0xBFFA810F), one more than one past its last too (0xBFFA810E), and
// a window reaching past the record's end is cut there (the count says how
// many samples were written, none past them). Each sample written is the
// record's: on the board model the model's sample of the record, on the
// simulated device (noise off) the sample a fetch of the whole record gives.
// With a trigger delay the board writes samples before the record's first,
// which no fetch gives either.
TEST_F(RealDeviceFetchAndTrigger, EveryFetchWindowLiesInsideItsRecord) {
    constexpr int32_t kStartBeforeRecord = static_cast<int32_t>(0xBFFA810Fu);
    constexpr int32_t kStartPastRecord = static_cast<int32_t>(0xBFFA810Eu);
    constexpr int32_t kPretrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
    constexpr int32_t kTrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER;
    constexpr int32_t kNow = VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW;
    constexpr int32_t kStart = VUSCOPE_VAL_FETCH_RELATIVE_TO_START;
    struct Row {
        WindowStart start;
        int64_t requested;  // VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES
    };
    const Row rows[] = {
        // Before the record's first sample.
        {{kPretrigger, -1}, -1},
        {{kTrigger, -1}, -1},
        {{kNow, -1}, 100},  // one more than the record length back from its end
        // From the record's first sample.
        {{kPretrigger, 0}, -1},
        {{kTrigger, 0}, -1},
        {{kNow, 0}, -1},  // the record length back from its end
        {{kStart, 0}, 100},
        // Inside, reaching past the end.
        {{kPretrigger, 10}, -1},
        {{kTrigger, 10}, -1},
        {{kStart, 10}, -1},
        {{kPretrigger, 1, true}, 100},  // the last sample
        {{kTrigger, 3, true}, -1},
        {{kNow, 10, true}, -1},
        {{kNow, 10, true}, 5},
        // Just past the last sample: nothing; one further: refused.
        {{kPretrigger, 0, true}, -1},
        {{kTrigger, 0, true}, -1},
        {{kNow, 0, true}, -1},
        {{kPretrigger, -1, true}, -1},
        {{kTrigger, -1, true}, -1},
    };
    constexpr double kRate = 250e6;
    open();
    export_test::Simulated simulated;
    ASSERT_NO_FATAL_FAILURE(silence(simulated));
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        for (const double delay : {0.0, 2e-6}) {
            for (const double position : {0.0, 50.0, 100.0}) {
                for (const int64_t length : {int64_t{1000}, int64_t{2500}}) {
                    SCOPED_TRACE(testing::Message()
                                 << (onBoard ? "board model" : "simulated device") << ", delay "
                                 << delay << " s, " << position << " %, " << length << " samples");
                    ASSERT_NO_FATAL_FAILURE(
                        configureChannels(session, {0, 1}, {0, 1}, length, position));
                    ASSERT_EQ(vu3710API_SetAttributeDouble(
                                  session, nullptr, VUSCOPE_ATTR_MIN_SAMPLE_RATE, kRate, nullptr),
                              0)
                        << lastError(session);
                    ASSERT_EQ(
                        vu3710API_SetAttributeDouble(
                            session, nullptr, VUSCOPE_ATTR_TRIGGER_DELAY_TIME, delay, nullptr),
                        0)
                        << lastError(session);
                    ASSERT_EQ(vu3710API_Commit(session, nullptr), 0) << lastError(session);
                    ASSERT_EQ(vu3710API_Initiate(session, nullptr), 0) << lastError(session);
                    const auto pretrigger =
                        static_cast<int64_t>(position / 100.0 * static_cast<double>(length));
                    // The record: the model's samples from its first
                    // pretrigger sample, or a fetch of the whole record.
                    std::vector<std::vector<int16_t>> record;
                    std::vector<vu3710API_WaveformInfo> infos;
                    if (onBoard) {
                        AcquisitionModel& model = board().acquisition();
                        record.assign(2, std::vector<int16_t>(static_cast<size_t>(length)));
                        ASSERT_EQ(model.settings().pretrigger, static_cast<uint64_t>(pretrigger));
                        const uint64_t first = model.triggerSample() - model.settings().pretrigger;
                        if (delay != 0.0) {
                            ASSERT_GT(first, 0u);
                        }
                        for (uint32_t channel = 0; channel < 2; ++channel) {
                            for (size_t i = 0; i < record[channel].size(); ++i) {
                                record[channel][i] =
                                    static_cast<int16_t>(model.expectedWord(0, first + i, channel));
                            }
                        }
                    } else {
                        ASSERT_EQ(
                            fetchWindow(session, kPretrigger, 0, -1, 2, 2 * length, record, infos),
                            0)
                            << lastError(session);
                        for (auto& codes : record) codes.resize(static_cast<size_t>(length));
                    }
                    for (const Row& row : rows) {
                        const WindowStart& at = row.start;
                        const int64_t sample = at.fromEnd ? length - at.sample : at.sample;
                        int64_t base = 0;  // the reference point's sample of the record
                        if (at.relativeTo == kTrigger) base = pretrigger;
                        if (at.relativeTo == kNow) base = length;
                        const int64_t offset = sample - base;
                        SCOPED_TRACE(testing::Message()
                                     << "relative to " << at.relativeTo << ", offset " << offset
                                     << ", " << row.requested << " samples");
                        std::vector<std::vector<int16_t>> data;
                        const int32_t code = fetchWindow(session, at.relativeTo, offset,
                                                         row.requested, 2, 2 * length, data, infos);
                        if (sample < 0) {
                            EXPECT_EQ(code, kStartBeforeRecord) << lastError(session);
                            continue;
                        }
                        if (sample > length) {
                            EXPECT_EQ(code, kStartPastRecord) << lastError(session);
                            continue;
                        }
                        EXPECT_EQ(code, 0) << lastError(session);
                        if (code != 0) continue;
                        const int64_t wanted = row.requested < 0 ? length : row.requested;
                        const int64_t count = std::min(wanted, length - sample);
                        for (size_t k = 0; k < 2; ++k) {
                            SCOPED_TRACE(testing::Message() << "channel " << k);
                            EXPECT_EQ(infos[k].sampleCount, count);
                            // Nothing past the count is written, and every
                            // sample written is the record's.
                            EXPECT_EQ(data[k][static_cast<size_t>(count)], kUnwritten);
                            for (int64_t i = 0; i < count; ++i) {
                                if (data[k][static_cast<size_t>(i)] !=
                                    record[k][static_cast<size_t>(sample + i)]) {
                                    ADD_FAILURE() << "sample " << i << " is not the record's";
                                    break;
                                }
                            }
                        }
                    }
                    ASSERT_EQ(vu3710API_Abort(session, nullptr), 0) << lastError(session);
                }
            }
        }
    }
}

// The read pointer walks the record from its first sample: fetches of 300
// samples relative to it give the record's samples 0 to 299, 300 to 599 and
// so on, the last one cut at the record's end, then none; also on the board
// model with a trigger delay, which writes samples before the record.
TEST_F(RealDeviceFetchAndTrigger, TheReadPointerWalksTheRecordFromItsFirstSample) {
    constexpr int64_t kLength = 1000;
    constexpr int64_t kStep = 300;
    open();
    export_test::Simulated simulated;
    ASSERT_NO_FATAL_FAILURE(silence(simulated));
    for (const bool onBoard : {true, false}) {
        SCOPED_TRACE(onBoard ? "board model" : "simulated device");
        const unsigned long session = onBoard ? handle : simulated.handle;
        ASSERT_NO_FATAL_FAILURE(configureChannels(session, {0}, {0}, kLength, 100.0));
        ASSERT_EQ(vu3710API_SetAttributeDouble(session, nullptr, VUSCOPE_ATTR_MIN_SAMPLE_RATE,
                                               250e6, nullptr),
                  0)
            << lastError(session);
        ASSERT_EQ(vu3710API_SetAttributeDouble(session, nullptr, VUSCOPE_ATTR_TRIGGER_DELAY_TIME,
                                               2e-6, nullptr),
                  0)
            << lastError(session);
        ASSERT_EQ(vu3710API_Commit(session, nullptr), 0) << lastError(session);
        ASSERT_EQ(vu3710API_Initiate(session, nullptr), 0) << lastError(session);
        // The walk first (every fetch moves the read pointer), then the
        // whole record from its first pretrigger sample.
        std::vector<std::vector<std::vector<int16_t>>> steps;
        std::vector<int32_t> counts;
        std::vector<vu3710API_WaveformInfo> infos;
        for (int64_t first = 0; first < kLength + kStep; first += kStep) {
            steps.emplace_back();
            ASSERT_EQ(fetchWindow(session, VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0, kStep, 1,
                                  kStep + 1, steps.back(), infos),
                      0)
                << lastError(session);
            counts.push_back(infos[0].sampleCount);
        }
        std::vector<std::vector<int16_t>> record;
        ASSERT_EQ(fetchWindow(session, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, -1, 1, kLength,
                              record, infos),
                  0)
            << lastError(session);
        for (size_t step = 0; step < steps.size(); ++step) {
            const auto first = static_cast<int64_t>(step) * kStep;
            SCOPED_TRACE(first);
            const int64_t count = std::clamp<int64_t>(kLength - first, 0, kStep);
            const std::vector<int16_t>& data = steps[step][0];
            ASSERT_EQ(counts[step], count);
            EXPECT_EQ(data[static_cast<size_t>(count)], kUnwritten);
            for (int64_t i = 0; i < count; ++i) {
                ASSERT_EQ(data[static_cast<size_t>(i)], record[0][static_cast<size_t>(first + i)])
                    << "sample " << i;
            }
        }
        ASSERT_EQ(vu3710API_Abort(session, nullptr), 0) << lastError(session);
    }
}

// The records of a fetch come last first: a lower record whose window is
// refused after the higher ones were read fails the fetch with no sample of
// theirs written, every count 0 and their read pointers where they were.
TEST_F(RealDeviceFetchAndTrigger, ARefusedLowerRecordDeliversNoSampleOfTheHigherOnes) {
    constexpr int64_t kLength = 1000;
    open();
    export_test::Simulated simulated;
    ASSERT_NO_FATAL_FAILURE(silence(simulated));
    const auto records = [](unsigned long session, int64_t first, int64_t count) {
        ASSERT_EQ(vu3710API_SetAttributeInt64(session, nullptr, VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                              first, nullptr),
                  0)
            << lastError(session);
        ASSERT_EQ(vu3710API_SetAttributeInt64(session, nullptr, VUSCOPE_ATTR_FETCH_NUM_RECORDS,
                                              count, nullptr),
                  0)
            << lastError(session);
    };
    const struct {
        const char* name;
        int64_t recordZeroRead;     // before, of record 0
        int64_t higherRecordsRead;  // before, of records 1 and 2
        int64_t offset;
    } cases[] = {
        {"record 0 read to its end, a start two past it", kLength, 0, 2},
        {"records 1-2 read to 600, a start 500 before record 0's first", 0, 600, -500},
    };
    constexpr int32_t kReadPointer = VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (onBoard ? "board model" : "simulated device") << ", " << c.name);
            ASSERT_NO_FATAL_FAILURE(configureChannels(session, {0}, {0}, kLength, 50.0));
            ASSERT_EQ(vu3710API_SetAttributeInt64(session, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS,
                                                  3, nullptr),
                      0)
                << lastError(session);
            ASSERT_EQ(vu3710API_Commit(session, nullptr), 0) << lastError(session);
            ASSERT_EQ(vu3710API_Initiate(session, nullptr), 0) << lastError(session);
            std::vector<std::vector<int16_t>> whole, data, higher;
            std::vector<vu3710API_WaveformInfo> infos;
            if (c.recordZeroRead > 0) {
                ASSERT_NO_FATAL_FAILURE(records(session, 0, 1));
                ASSERT_EQ(fetchWindow(session, kReadPointer, 0, c.recordZeroRead, 1,
                                      c.recordZeroRead, data, infos),
                          0)
                    << lastError(session);
            }
            if (c.higherRecordsRead > 0) {
                ASSERT_NO_FATAL_FAILURE(records(session, 1, 2));
                ASSERT_EQ(fetchWindow(session, kReadPointer, 0, c.higherRecordsRead, 2,
                                      c.higherRecordsRead, data, infos),
                          0)
                    << lastError(session);
            }
            ASSERT_NO_FATAL_FAILURE(records(session, 0, 3));
            infos.assign(3, vu3710API_WaveformInfo{});
            EXPECT_LT(fetchWindow(session, kReadPointer, c.offset, 100, 3, 100, data, infos), 0);
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(infos[k].sampleCount, 0) << "record " << k;
                EXPECT_EQ(std::count(data[k].begin(), data[k].end(), kUnwritten), 100)
                    << "record " << k;
            }
            // Records 1 and 2 read on from where they were (the whole
            // records last: every fetch moves the read pointers).
            ASSERT_NO_FATAL_FAILURE(records(session, 1, 2));
            std::vector<vu3710API_WaveformInfo> higherInfos;
            ASSERT_EQ(fetchWindow(session, kReadPointer, 0, 100, 2, 100, higher, higherInfos), 0)
                << lastError(session);
            ASSERT_NO_FATAL_FAILURE(records(session, 0, 3));
            ASSERT_EQ(fetchWindow(session, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, kLength, 3,
                                  kLength, whole, infos),
                      0)
                << lastError(session);
            for (size_t k = 0; k < 2; ++k) {
                ASSERT_EQ(higherInfos[k].sampleCount, 100) << "record " << k + 1;
                // The simulated device draws a record's phase (under a
                // sample) anew at every fetch: its first sample's time tells.
                const double dt = infos[k + 1].sampleInterval;
                EXPECT_NEAR(higherInfos[k].relativeStartTime,
                            infos[k + 1].relativeStartTime +
                                static_cast<double>(c.higherRecordsRead) * dt,
                            (onBoard ? 0.1 : 1.001) * dt)
                    << "record " << k + 1;
                if (onBoard) {
                    const auto first = whole[k + 1].begin() + c.higherRecordsRead;
                    EXPECT_TRUE(std::equal(higher[k].begin(), higher[k].end(), first))
                        << "record " << k + 1;
                }
            }
            // The records a fetch of several delivered are those a fetch of
            // each alone delivers.
            for (int64_t record = 0; onBoard && record < 3; ++record) {
                std::vector<std::vector<int16_t>> alone;
                ASSERT_NO_FATAL_FAILURE(records(session, record, 1));
                ASSERT_EQ(fetchWindow(session, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, kLength,
                                      1, kLength, alone, infos),
                          0)
                    << lastError(session);
                EXPECT_EQ(alone[0], whole[static_cast<size_t>(record)]) << "record " << record;
            }
            ASSERT_EQ(vu3710API_Abort(session, nullptr), 0) << lastError(session);
        }
    }
}

// While the acquisition still runs, a record can be overwritten while it is
// read: a fetch of several records then reads them through the session's
// memory, and delivers each record's own samples, those a fetch of each
// alone delivers once the acquisition is done.
TEST_F(RealDeviceFetchAndTrigger, SeveralRecordsFetchedWhileTheAcquisitionRunsAreTheirOwn) {
    constexpr int64_t kLength = 1000;
    open();
    const auto records = [&](int64_t first, int64_t count) {
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                              first, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_NUM_RECORDS,
                                              count, nullptr),
                  0)
            << lastError(handle);
    };
    ASSERT_NO_FATAL_FAILURE(configureChannels(handle, {0}, {0}, kLength, 50.0));
    ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 3,
                                          nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_TRIGGER_TYPE,
                                          VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE, nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    for (int edge = 0; edge < 2; ++edge) {
        ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, kReferenceTrigger, nullptr), 0)
            << lastError(handle);
    }
    constexpr int32_t kPretrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
    std::vector<std::vector<int16_t>> running;
    std::vector<vu3710API_WaveformInfo> infos;
    ASSERT_NO_FATAL_FAILURE(records(0, 2));
    ASSERT_EQ(fetchWindow(handle, kPretrigger, 0, kLength, 2, kLength, running, infos), 0)
        << lastError(handle);
    EXPECT_EQ(board().acquisition().recordsAcquired(), 2u);
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, kReferenceTrigger, nullptr), 0)
        << lastError(handle);
    for (int64_t record = 0; record < 2; ++record) {
        SCOPED_TRACE(testing::Message() << "record " << record);
        EXPECT_EQ(infos[static_cast<size_t>(record)].sampleCount, kLength);
        std::vector<std::vector<int16_t>> alone;
        std::vector<vu3710API_WaveformInfo> aloneInfos;
        ASSERT_NO_FATAL_FAILURE(records(record, 1));
        ASSERT_EQ(fetchWindow(handle, kPretrigger, 0, kLength, 1, kLength, alone, aloneInfos), 0)
            << lastError(handle);
        EXPECT_EQ(alone[0], running[static_cast<size_t>(record)]);
    }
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

}  // namespace real_device_fetch_and_trigger_test
