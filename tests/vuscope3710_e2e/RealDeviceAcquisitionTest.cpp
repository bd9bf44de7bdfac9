// Acquisitions through the driver library on the build tree's real device
// (the system-configuration stand-in's "PXI1Slot2" with "Simulate=0", on the
// board model behind the stand-ins the libraries load by name): a fetch of
// one of two enabled channels delivers that channel's samples, and an
// acquisition waits for its trigger; a fetch or a wait in vain times out
// with its text, and the software trigger edge completes the acquisition.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "vu3710u_testcontrol.h"
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"

namespace real_device_acquisition_test {

namespace {

constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003u);
constexpr ViInt32 kSamples = 1000;
constexpr ViInt32 kReferenceTrigger = 2;

class RealDeviceAcquisition : public ::testing::Test {
  protected:
    void SetUp() override {
        expectStandInEnvironment();
        resetStandIns();
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                              "Simulate=0", &vi),
                  0)
            << errorText(VI_NULL);
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 50.0, 1, VI_TRUE), 0)
            << errorText(vi);
    }
    void TearDown() override {
        if (vi != VI_NULL) {
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
        }
        resetStandIns();
    }

    // The 16-bit codes of the channels of a list, record 0, one waveform
    // after the other.
    ViStatus fetch(const char* list, size_t channels, double timeout, std::vector<ViInt16>& codes,
                   std::vector<vu3710API_WaveformInfo>& infos) {
        codes.assign(channels * kSamples, 0);
        infos.assign(channels, vu3710API_WaveformInfo{});
        return vuDavuv3710_FetchBinary16(vi, list, timeout, kSamples, codes.data(), infos.data());
    }
    // The model's codes of channel from the record's first pretrigger sample.
    static void expectModelSamples(uint32_t channel, const ViInt16* codes) {
        vufpgamodel::AcquisitionModel& model = vufpgamodel::Board::instance().acquisition();
        const uint64_t first = model.triggerSample() - model.settings().pretrigger;
        for (ViInt32 i = 0; i < kSamples; ++i) {
            ASSERT_EQ(codes[i], static_cast<ViInt16>(model.expectedWord(0, first + i, channel)))
                << "channel " << channel << " sample " << i;
        }
    }
    // An acquisition that waits in vain: the fetch and the wait time out
    // with the driver's text, and the acquisition stays in progress.
    void expectTimeOuts() {
        std::vector<ViInt16> codes;
        std::vector<vu3710API_WaveformInfo> infos;
        EXPECT_EQ(fetch("0,1", 2, 0.05, codes, infos), kMaxTimeExceeded);
        EXPECT_NE(errorText(vi).find("The maximum time was exceeded before the operation completed."),
                  std::string::npos)
            << errorText(vi);
        EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 50), kMaxTimeExceeded);
        EXPECT_NE(errorText(vi).find("The maximum time was exceeded"), std::string::npos)
            << errorText(vi);
        ViInt32 status = -1;
        EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0) << errorText(vi);
        EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);
    }
    void expectBothChannels() {
        std::vector<ViInt16> codes;
        std::vector<vu3710API_WaveformInfo> infos;
        ASSERT_EQ(fetch("0,1", 2, 5.0, codes, infos), 0) << errorText(vi);
        expectModelSamples(0, codes.data());
        expectModelSamples(1, codes.data() + kSamples);
    }

    ViSession vi = VI_NULL;
};

TEST_F(RealDeviceAcquisition, EachChannelListFetchesItsChannelsOfTheModelsSamples) {
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    struct Case {
        const char* list;
        std::vector<uint32_t> channels;
    };
    const Case cases[] = {{"0", {0}}, {"1", {1}}, {"0,1", {0, 1}}, {"1", {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<ViInt16> codes;
        std::vector<vu3710API_WaveformInfo> infos;
        ASSERT_EQ(fetch(c.list, c.channels.size(), 5.0, codes, infos), 0) << errorText(vi);
        for (size_t k = 0; k < c.channels.size(); ++k) {
            expectModelSamples(c.channels[k], codes.data() + k * kSamples);
        }
        // The volts of a one-channel fetch are the same samples scaled.
        if (c.channels.size() != 1) continue;
        std::vector<ViReal64> volts(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        ASSERT_EQ(vuDavuv3710_FetchWaveform(vi, c.list, kSamples, volts.data(), &actual, &initialX,
                                            &increment),
                  0)
            << errorText(vi);
        ASSERT_EQ(actual, kSamples);
        for (ViInt32 i = 0; i < kSamples; ++i) {
            ASSERT_DOUBLE_EQ(volts[i], codes[i] * infos[0].gain + infos[0].offset) << i;
        }
    }
}

TEST_F(RealDeviceAcquisition, ASoftwareTriggeredAcquisitionWaitsForTheSoftwareEdge) {
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    expectTimeOuts();
    ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceTrigger), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    expectBothChannels();
}

TEST_F(RealDeviceAcquisition, AnEdgeTriggerWaitsForTheSignalToCrossItsLevel) {
    // The level as the trigger DACs' 32-bit code, which the device passes on
    // as it is.
    const auto configureEdge = [&](ViInt32 code) {
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                                                   VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0),
                  0)
            << errorText(vi);
        for (const ViAttr dac : {VUSCOPE_ATTR_TRIG_LOW_DAC, VUSCOPE_ATTR_TRIG_HIGH_DAC}) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", dac, code), 0) << errorText(vi);
        }
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    };
    // At the lowest code nothing lies below the level: a rising edge never
    // arms.
    configureEdge(INT32_MIN);
    expectTimeOuts();
    ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
    // Half way up the full-scale signal rises through it at once.
    configureEdge(0x40000000);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    expectBothChannels();
}

}  // namespace

}  // namespace real_device_acquisition_test
