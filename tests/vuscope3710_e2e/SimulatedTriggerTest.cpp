// A software-triggered acquisition through the driver library on a simulated
// session: it waits for the software edge as on a module, so that a fetch or
// a wait in vain times out with the driver's text once its time-out has
// passed, and the edge completes it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace simulated_trigger_test {

namespace {

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003u);
constexpr ViInt32 kSamples = 100;

// A simulated session acquiring kSamples samples of channels at 1 GS/s,
// initiated with a software trigger; VI_NULL when the open failed.
ViSession initiateSoftwareTriggered(const char* channels) {
    ViSession vi = VI_NULL;
    EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot5"), VI_FALSE, VI_TRUE,
                                          kSimulated3710, &vi),
              0)
        << errorText(VI_NULL);
    if (vi == VI_NULL) return vi;
    EXPECT_EQ(vuDavuv3710_ConfigureVertical(vi, channels, 10.0, 0.0,
                                            VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              0)
        << errorText(vi);
    EXPECT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 50.0, 1, VI_TRUE), 0)
        << errorText(vi);
    EXPECT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    return vi;
}

TEST(SimulatedSoftwareTrigger, TheAcquisitionWaitsForTheSoftwareEdge) {
    const ViSession vi = initiateSoftwareTriggered("0,1");
    ASSERT_NE(vi, VI_NULL);

    std::vector<ViReal64> volts(2 * kSamples);
    std::vector<vu3710API_WaveformInfo> infos(2);
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 0.05, kSamples, volts.data(), infos.data()),
              kMaxTimeExceeded);
    EXPECT_NE(errorText(vi).find("The maximum time was exceeded before the operation completed."),
              std::string::npos)
        << errorText(vi);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 50), kMaxTimeExceeded);
    ViInt32 status = -1;
    EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0) << errorText(vi);
    EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);

    EXPECT_EQ(vuDavuv3710_SendSWTrigger(vi), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 0.05, kSamples, volts.data(), infos.data()), 0)
        << errorText(vi);
    EXPECT_EQ(infos[1].sampleCount, kSamples);
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
}

// No edge can come while a fetch or a wait holds the session: each waits its
// time-out, as on a module, and then says that the time was exceeded.
TEST(SimulatedSoftwareTrigger, AFetchAndAWaitInVainLastTheirTimeOut) {
    const ViSession vi = initiateSoftwareTriggered("0");
    ASSERT_NE(vi, VI_NULL);
    std::vector<ViReal64> volts(2 * kSamples);
    std::vector<vu3710API_WaveformInfo> infos(2);
    struct Case {
        const char* name;
        std::function<ViStatus()> call;
    };
    const Case cases[] = {
        {"Fetch",
         [&] { return vuDavuv3710_Fetch(vi, "0", 0.3, kSamples, volts.data(), infos.data()); }},
        {"WaitForAcquisitionToFinish",
         [&] { return vuDavuv3710_WaitForAcquisitionToFinish(vi, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.call(), kMaxTimeExceeded);
        // The fetch hands its wait the whole milliseconds left.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(299));
        EXPECT_NE(errorText(vi).find("The maximum time was exceeded"), std::string::npos)
            << errorText(vi);
    }
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
}

}  // namespace

}  // namespace simulated_trigger_test
