// A real-device session as a fresh process sees it: the stand-ins' default
// scenario (the healthy calibrated board with its acquisition engine) and the
// parts this build installs, none replaced. Open, configure two channels on
// the onboard clock, commit, initiate, fetch raw and scaled, close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vu3710API.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vu3710u_testcontrol.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"
#include "vuumbraconfig/ModelKinds.h"

namespace real_device_milestone_test {

namespace {

using export_test::lastError;

constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kScaled = 8;
constexpr int32_t kInt16 = 2;
constexpr int64_t kSamples = 1000;

class RealDeviceMilestoneTest : public ::testing::Test {
  protected:
    // Each channel its own calibration: the worked example's.
    void SetUp() override {
        vutest::umbra::resetStandIns();
        vutest::umbra::installCanonicalCalibration();
    }
    void TearDown() override {
        if (handle != 0) {
            EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
        }
        vu3710API_clearLastError(0);
        vutest::umbra::resetStandIns();
    }
    static vufpgamodel::Board& board() { return vufpgamodel::Board::instance(); }

    int32_t open(unsigned long& into) {
        return vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", false,
                                     kProductCode, &into, 3, nullptr);
    }

    // Two channels on the onboard sample clock, or on the default one (the
    // onboard clock locked to a reference, when one is chosen).
    void configureTwoChannels(bool onboardTimebase = true) {
        export_test::configureTwoChannels(handle, kSamples, 1);
        if (onboardTimebase) {
            ASSERT_EQ(vu3710API_SetAttributeString(handle, nullptr,
                                                   VUSCOPE_ATTR_SAMP_CLK_TIMEBASE_SRC,
                                                   "VAL_INTERNAL_TIMEBASE", nullptr),
                      0)
                << lastError(handle);
        }
    }

    rocout_test::StandIn routeControl;
    unsigned long handle = 0;
};

TEST_F(RealDeviceMilestoneTest, OpensCommitsAcquiresAndFetchesTheModelsSamples) {
    ASSERT_TRUE(routeControl.available());
    ASSERT_EQ(open(handle), 0) << lastError(0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(board().openSessions(), 1u);
    EXPECT_TRUE(board().publicStatus().powerGood());

    configureTwoChannels();
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    std::vector<vu3710API_WaveformInfo> rawInfo, scaledInfo;
    const auto raw = export_test::fetchTwoChannels<int16_t>(handle, kInt16, kSamples, rawInfo);
    const auto scaled = export_test::fetchTwoChannels<double>(handle, kScaled, kSamples, scaledInfo);
    for (size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        ASSERT_EQ(rawInfo[channel].sampleCount, kSamples);
        ASSERT_EQ(scaledInfo[channel].sampleCount, kSamples);
        // The calibration's scaling of the raw codes: finite, not the identity.
        const double gain = rawInfo[channel].gain;
        const double offset = rawInfo[channel].offset;
        ASSERT_TRUE(std::isfinite(gain) && std::isfinite(offset));
        EXPECT_NE(gain, 0.0);
        EXPECT_NE(gain, 1.0);
        for (size_t i = 0; i < static_cast<size_t>(kSamples); ++i) {
            const auto expected =
                static_cast<int16_t>(board().acquisition().expectedWord(0, i, channel));
            ASSERT_EQ(raw[channel][i], expected) << i;
            ASSERT_DOUBLE_EQ(scaled[channel][i], expected * gain + offset) << i;
        }
    }
    EXPECT_NE(rawInfo[0].gain, rawInfo[1].gain);  // each channel its own calibration
}

TEST_F(RealDeviceMilestoneTest, ASecondOpenOfTheResourceIsRefusedAndCloseReleasesTheFpga) {
    ASSERT_TRUE(routeControl.available());
    ASSERT_EQ(open(handle), 0) << lastError(0);
    unsigned long second = 0;
    EXPECT_EQ(open(second), static_cast<int32_t>(0xBFFA402Eu));
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(board().openSessions(), 1u);
    ASSERT_EQ(vu3710API_CloseSession(handle, nullptr), 0) << lastError(handle);
    handle = 0;
    EXPECT_EQ(board().openSessions(), 0u);
    // Released: the resource opens again.
    ASSERT_EQ(open(handle), 0) << lastError(0);
}

TEST_F(RealDeviceMilestoneTest, WithThePxiReferenceAnAbsoluteFineAdjustmentMovesThePhaseDac) {
    ASSERT_TRUE(routeControl.available());
    // A phase calibration of a real board's slope: code 2048 + 2e12 x phase
    // (the canonical one's slope moves no code at sub-nanosecond phases).
    auto self = vutest::cal::canonicalSelfRecord();
    self.phaseCalibration = {2048.0, 2e12};
    const auto bytes = vutest::cal::selfBlob(self);
    vu3710utest_setArea(VU3710U_SELF, bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(open(handle), 0) << lastError(0);
    configureTwoChannels(false);
    ASSERT_EQ(vu3710API_SetAttributeString(handle, nullptr, VUSCOPE_ATTR_INPUT_CLOCK_SOURCE,
                                           "VAL_PXI_CLK", nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    const uint16_t before = board().frontEndChips().phaseDac().code(0);
    ASSERT_EQ(vu3710API_SetAttributeDouble(handle, nullptr,
                                           VUSCOPE_ATTR_ABSOLUTE_SAMPLE_CLOCK_OFFSET, 0.5e-9,
                                           nullptr),
              0)
        << lastError(handle);
    ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
    EXPECT_EQ(before, 2048u);
    EXPECT_EQ(board().frontEndChips().phaseDac().code(0), 3048u);
}

}  // namespace

}  // namespace real_device_milestone_test
