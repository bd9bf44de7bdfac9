// The two devices the end-to-end tests open through the driver as
// "PXI1Slot2": a simulated session, and the build tree's real device on the
// board model behind the stand-ins the libraries load by name (the test's
// environment carries the library path and relocation map of
// platform/with-stand-ins). A real-device session starts from, and leaves
// behind, the stand-ins' default scenario.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "SessionErrorText.h"
#include "vu3710u_testcontrol.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vufpgamodel/Board.h"

struct TestDevice {
    const char* name;
    const char* options;
    bool real;
};

inline constexpr TestDevice kSimulatedDevice{
    "Simulated", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", false};
inline constexpr TestDevice kBoardModelDevice{"BoardModel", "Simulate=0", true};

inline std::string testDeviceName(const testing::TestParamInfo<TestDevice>& info) {
    return info.param.name;
}

inline void PrintTo(const TestDevice& device, std::ostream* out) {
    *out << device.name;
}

// The environment of platform/with-stand-ins, which a real-device session
// needs: an expectation that fails the test without it.
inline void expectStandInEnvironment() {
    const char* map = std::getenv("VURELOCATIONS_MAP");
    EXPECT_TRUE(map != nullptr && *map != '\0')
        << "run through platform/with-stand-ins of the build tree, or set VURELOCATIONS_MAP="
        << VU_STANDIN_RELOCATION_MAP;
}

// The stand-ins' default scenario (the board model's and the device
// library's controls).
inline void resetStandIns() {
    vu3710utest_reset();
    vufpgamodel::Board::resetAll();
}

// A session on a test device, closed when the object goes (vi stays VI_NULL
// when the open failed, which the open's assertion reports).
class TestDeviceSession {
  public:
    explicit TestDeviceSession(const TestDevice& device) : device_(device) {
        if (device_.real) {
            expectStandInEnvironment();
            resetStandIns();
        }
        EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                              device_.options, &vi),
                  0)
            << device_.name << ": " << errorText(VI_NULL);
    }
    ~TestDeviceSession() {
        if (vi != VI_NULL) {
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
        }
        if (device_.real) resetStandIns();
    }
    TestDeviceSession(const TestDeviceSession&) = delete;
    TestDeviceSession& operator=(const TestDeviceSession&) = delete;

    ViSession vi = VI_NULL;

  private:
    TestDevice device_;
};

// Channels (a list such as "0,1") at a 10 V range, DC, one record of
// samples at rate on the immediate trigger, initiated and finished; a failing
// call fails the test (call through ASSERT_NO_FATAL_FAILURE).
inline void acquireOneRecord(ViSession vi, const char* channels, ViInt32 samples, ViReal64 rate) {
    ASSERT_NE(vi, VI_NULL);
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, channels, 10.0, 0.0,
                                            VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, rate, samples, 50.0, 1, VI_TRUE), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
}

// Waits until count records of the session's acquisition are acquired; a
// failing read or an acquisition that does not come that far fails the test
// (call through ASSERT_NO_FATAL_FAILURE).
inline void awaitRecordsDone(ViSession vi, ViInt64 count) {
    for (int tries = 0; tries < 5000; ++tries) {
        ViInt64 done = 0;
        ASSERT_EQ(vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_RECORDS_DONE, &done), 0)
            << errorText(vi);
        if (done >= count) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the acquisition did not come to " << count << " records";
}

// A test run on each of the devices it is instantiated with.
class OnTestDevice : public testing::TestWithParam<TestDevice> {
  protected:
    void SetUp() override {
        session_ = std::make_unique<TestDeviceSession>(GetParam());
        vi = session_->vi;
        ASSERT_NE(vi, VI_NULL);
    }
    void TearDown() override { session_.reset(); }
    // The test closed the session itself: nothing is left to close.
    void sessionClosed() {
        session_->vi = VI_NULL;
        vi = VI_NULL;
    }

    ViSession vi = VI_NULL;

  private:
    std::unique_ptr<TestDeviceSession> session_;
};
