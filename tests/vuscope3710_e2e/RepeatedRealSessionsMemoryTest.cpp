// A program that opens, acquires and closes the build tree's real device in a
// loop keeps its memory: each further cycle of the real-device example's
// sequence through the driver's exports (open "PXI1Slot2", two channels of
// 1000 samples, immediate trigger, scaled fetch, close) adds less than 64
// bytes to the heap in use, with the stand-ins the driver loads by name in
// their default state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "testing/SteadyMemory.h"
#include "vuDavuv3710.h"

namespace {

constexpr ViInt32 kRecordSamples = 1000;

bool driverCycle() {
    static ViReal64 samples[2 * kRecordSamples];
    vu3710API_WaveformInfo info[2] = {};
    ViSession vi = VI_NULL;
    const char* step = "InitWithOptions";
    ViStatus status = vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE,
                                                  VI_FALSE, kBoardModelDevice.options, &vi);
    const auto next = [&](const char* name, auto&& call) {
        if (status < 0) return;
        step = name;
        status = call();
    };
    next("ConfigureVertical", [&] {
        return vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                             1.0, VI_TRUE);
    });
    next("ConfigureHorizontalTiming", [&] {
        return vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kRecordSamples, 50.0, 1, VI_TRUE);
    });
    next("ConfigureTriggerImmediate", [&] { return vuDavuv3710_ConfigureTriggerImmediate(vi); });
    next("InitiateAcquisition", [&] { return vuDavuv3710_InitiateAcquisition(vi); });
    next("Fetch", [&] { return vuDavuv3710_Fetch(vi, "0,1", 5.0, kRecordSamples, samples, info); });
    if (status < 0) ADD_FAILURE() << step << ": " << status << " " << errorText(vi);
    const bool closed = vi == VI_NULL || vuDavuv3710_close(vi) >= 0;
    return status >= 0 && closed && info[0].sampleCount == kRecordSamples;
}

TEST(RepeatedRealSessionsMemory, DriverCyclesKeepTheirMemory) {
    expectStandInEnvironment();
    resetStandIns();
    alarm(600);
    vutest::expectSteadyMemory(driverCycle);
    alarm(0);
    resetStandIns();
}

}  // namespace
