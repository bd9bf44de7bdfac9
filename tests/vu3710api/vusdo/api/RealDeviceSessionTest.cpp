// A real-device session through the exported functions, on the board model:
// open (FPGA session, device path, calibration, board initialisation), set
// attributes, commit, initiate, fetch raw and scaled waveforms, close. The
// acquisition engine is the real one on the model's acquisition block; the
// configuration and synchronisation parts the hardware object drives over the
// register bus are recording fakes, or (AllPartsButSynchronisation) the real
// verify, commit and scope blocks with only the synchronisation faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VuTarnSrv_testcontrol.h"
#include "vu3710API.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/DiscoveryTable.h"
#include "vufpgamodel/SamplePathModels.h"
#include "vuumbraconfig/ModelKinds.h"

namespace real_device_session_test {

namespace {

using vufpgamodel::AcquisitionModel;
using export_test::lastError;
using vutest::umbra::RecordingParts;

constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kScaled = 8;
constexpr int32_t kInt16 = 2;

// The fakes for every part but the acquisition engine, which stays the one
// this build installs.
vu3710API::UmbraHardwareParts fakesWithTheRealEngine(RecordingParts& fakes) {
    vu3710API::UmbraHardwareParts parts = fakes.installed();
    parts.makeEngine = vu3710API::installedUmbraHardwareParts().makeEngine;
    return parts;
}

// The parts this build installs, taken before any test overrides them.
const vu3710API::UmbraHardwareParts kBuiltParts = vu3710API::installedUmbraHardwareParts();

// Every part this build installs, the synchronisation blocks faked.
vu3710API::UmbraHardwareParts realPartsButSync(RecordingParts& fakes) {
    vu3710API::UmbraHardwareParts parts = kBuiltParts;
    parts.makeSync = fakes.installed().makeSync;
    return parts;
}

class RealDeviceSessionTest : public vutest::umbra::BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        model = AcquisitionModel::install(board(), AcquisitionModel::Traits{},
                                          AcquisitionModel::Mode::kRunning);
    }
    void TearDown() override {
        if (handle != 0) {
            EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
        }
        vu3710API_clearLastError(0);
        model.reset();
        BoardRig::TearDown();
    }

    int32_t open(bool force = false) {
        return vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", force,
                                     kProductCode, &handle, 3, nullptr);
    }

    void configure(int64_t samples, int64_t records) {
        export_test::configureTwoChannels(handle, samples, records);
    }

    template <typename T>
    std::vector<std::vector<T>> fetch(int32_t dataType, int64_t samples,
                                      std::vector<vu3710API_WaveformInfo>& infos) {
        return export_test::fetchTwoChannels<T>(handle, dataType, samples, infos);
    }

    // The model's words of a record's channel, raw and scaled with the
    // waveform's coefficients.
    void expectSamples(uint64_t record, size_t channel, const std::vector<int16_t>& raw,
                       const std::vector<double>& scaled, const vu3710API_WaveformInfo& info) {
        ASSERT_EQ(raw.size(), scaled.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto expected = static_cast<int16_t>(model->expectedWord(record, i, channel));
            ASSERT_EQ(raw[i], expected) << i;
            ASSERT_DOUBLE_EQ(scaled[i], expected * info.gain + info.offset) << i;
        }
    }

    rocout_test::StandIn routeControl;
    RecordingParts fakes;
    vu3710API::UmbraHardwarePartsOverride parts{fakesWithTheRealEngine(fakes)};
    std::shared_ptr<AcquisitionModel> model;
    unsigned long handle = 0;
};

TEST_F(RealDeviceSessionTest, OpensCommitsAcquiresFetchesAndCloses) {
    ASSERT_TRUE(routeControl.available());
    ASSERT_EQ(open(), 0) << lastError(0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(fakes.verifyBuilt, 1);
    EXPECT_EQ(fakes.commitBuilt, 1);

    const int64_t samples = 1000;
    configure(samples, 2);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);

    for (int64_t record = 0; record < 2; ++record) {
        SCOPED_TRACE(record);
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                              record, nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle, nullptr, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1,
                                              nullptr),
                  0)
            << lastError(handle);
        std::vector<vu3710API_WaveformInfo> rawInfo, scaledInfo;
        const auto raw = fetch<int16_t>(kInt16, samples, rawInfo);
        const auto scaled = fetch<double>(kScaled, samples, scaledInfo);
        for (size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            ASSERT_EQ(rawInfo[channel].sampleCount, samples);
            ASSERT_EQ(scaledInfo[channel].sampleCount, samples);
            // The verify part's coefficients (0.5, -0.25) over the 16-bit codes.
            EXPECT_DOUBLE_EQ(rawInfo[channel].gain, 0.5 / 32768);
            EXPECT_DOUBLE_EQ(rawInfo[channel].offset, -0.25);
            // The model's start timestamp, 10^6 ticks per record, at 1 GS/s;
            // its reference trigger coincides with the start, a quarter tick
            // before the sub-sample position.
            EXPECT_DOUBLE_EQ(rawInfo[channel].absoluteStartTime, 1e-3 * (record + 1));
            EXPECT_DOUBLE_EQ(rawInfo[channel].relativeStartTime, -0.25e-9);
            expectSamples(static_cast<uint64_t>(record), channel, raw[channel], scaled[channel],
                          rawInfo[channel]);
        }
    }
    ASSERT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
    handle = 0;
    EXPECT_EQ(board().openSessions(), 0u);
}

TEST_F(RealDeviceSessionTest, AForcedOpenDownloadsTheImage) {
    ASSERT_EQ(open(true), 0) << lastError(0);
    EXPECT_TRUE(board().downloaded());
    EXPECT_TRUE(board().running());
}

TEST_F(RealDeviceSessionTest, AFailedInitialisationGivesItsErrorAndLeavesNothingOpen) {
    fakes.state.dramReady = false;
    EXPECT_EQ(open(), static_cast<int32_t>(0xBFFA8308u));
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(lastError(0).find("One or more DRAM Banks failed to initialize."), std::string::npos)
        << lastError(0);
    EXPECT_EQ(board().openSessions(), 0u);
    // The resource is free again: the next open succeeds.
    fakes.state.dramReady = true;
    ASSERT_EQ(open(), 0) << lastError(0);
}

TEST_F(RealDeviceSessionTest, AllPartsButSynchronisationOpenCommitAcquireAndFetch) {
    ASSERT_TRUE(routeControl.available());
    vu3710API::UmbraHardwarePartsOverride real(realPartsButSync(fakes));
    ASSERT_EQ(open(), 0) << lastError(0);
    EXPECT_EQ(fakes.verifyBuilt, 0);
    EXPECT_EQ(fakes.commitBuilt, 0);
    EXPECT_EQ(fakes.syncBuilt, 1);
    // The board came up powered with its clock committed.
    EXPECT_TRUE(board().publicStatus().powerGood());
    EXPECT_GE(board().clockChip().resets(), 1u);

    const int64_t samples = 1000;
    configure(samples, 1);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    std::vector<vu3710API_WaveformInfo> rawInfo, scaledInfo;
    const auto raw = fetch<int16_t>(kInt16, samples, rawInfo);
    const auto scaled = fetch<double>(kScaled, samples, scaledInfo);
    for (size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        ASSERT_EQ(rawInfo[channel].sampleCount, samples);
        expectSamples(0, channel, raw[channel], scaled[channel], rawInfo[channel]);
    }
    ASSERT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
    handle = 0;
}

// A commit that fails in the middle of an equalization load leaves the
// filter's load flag raised in the FPGA when its session closes; the next
// session's commit object knows nothing of it. Its commit still loads exactly
// its own 16 words into each channel, those a clean commit loads.
TEST_F(RealDeviceSessionTest, AnEqualizationLoadCutShortInAClosedSessionLeavesTheNextSessionsLoadExact) {
    vu3710API::UmbraHardwarePartsOverride real(realPartsButSync(fakes));
    const auto& filter = *board().samplePath().equalization;
    const auto commitAndClose = [&](int32_t expected) {
        ASSERT_EQ(open(), 0) << lastError(0);
        configure(1000, 1);
        EXPECT_EQ(vu3710API_Commit(handle, nullptr), expected) << lastError(handle);
        ASSERT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
        handle = 0;
    };
    commitAndClose(0);
    const std::vector<uint64_t> clean[2] = {filter.coefficients(0), filter.coefficients(1)};
    ASSERT_EQ(clean[0].size(), 16u);
    ASSERT_EQ(clean[1].size(), 16u);

    // Channel 0's ninth coefficient word is refused (0xBFFA818E).
    const vufpgamodel::SubsystemEntry* space = board().bus().discovery().table().find(513, 0);
    ASSERT_NE(space, nullptr);
    board().bus().failAddress(vufpgamodel::DiscoveryTable::kBoardTarget, space->base + 2, 2, false, 8);
    commitAndClose(static_cast<int32_t>(0xBFFA818Eu));
    board().bus().clearAddressFaults();
    ASSERT_TRUE(filter.loading());

    commitAndClose(0);
    EXPECT_FALSE(filter.loading());
    EXPECT_EQ(filter.coefficients(0), clean[0]);
    EXPECT_EQ(filter.coefficients(1), clean[1]);
}

}  // namespace

}  // namespace real_device_session_test
