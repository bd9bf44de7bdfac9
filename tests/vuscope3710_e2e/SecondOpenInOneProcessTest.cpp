// A second InitWithOptions of a device that a session of the same process has
// open: on the build tree's real device (the board model) the first session's
// auto-close behaviour decides (by default it is closed and the second open
// granted; under Never the second open is refused), while simulated sessions
// of one resource coexist.
#include <gtest/gtest.h>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"

namespace {

ViStatus acquisitionType(ViSession vi) {
    ViInt32 type = 0;
    return vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type);
}

TEST(SecondOpenInOneProcess, TheFirstSessionsBehaviourDecides) {
    struct Row {
        const char* name;
        const char* first;
        ViStatus secondOpen;
        ViStatus firstAfterwards;  // a call on the first session after the second open
    };
    const Row rows[] = {
        {"default (SameProcess)", "Simulate=0", 0, static_cast<ViStatus>(0xBFFA1190u)},
        {"SameProcess", "Simulate=0,DriverSetup=AutoCloseBehavior:SameProcess", 0,
         static_cast<ViStatus>(0xBFFA1190u)},
        {"Never", "Simulate=0,DriverSetup=AutoCloseBehavior:Never",
         static_cast<ViStatus>(0xBFFA402Eu), 0},
        {"simulated", kSimulatedDevice.options, 0, 0},
    };
    expectStandInEnvironment();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetStandIns();
        ViSession first = VI_NULL;
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                              row.first, &first),
                  0)
            << errorText(VI_NULL);
        // The second open asks for the default behaviour.
        const char* secondOptions =
            row.first == kSimulatedDevice.options ? kSimulatedDevice.options : "Simulate=0";
        ViSession second = VI_NULL;
        EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                              secondOptions, &second),
                  row.secondOpen)
            << errorText(VI_NULL);
        EXPECT_EQ(acquisitionType(first), row.firstAfterwards);
        EXPECT_EQ(vuDavuv3710_close(first), row.firstAfterwards);
        if (second != VI_NULL) {
            EXPECT_EQ(acquisitionType(second), 0);
            EXPECT_EQ(vuDavuv3710_close(second), 0);
        }
    }
    resetStandIns();
}

}  // namespace
