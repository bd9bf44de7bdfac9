// Test rig of a real device's board: the board model, the device utility and
// reconfigurable-I/O server stand-ins reset around each test, the canonical
// calibration blobs on the board, and a route-control fake that records the
// device-reset calls and can fail them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VuTarnSrv_testcontrol.h"
#include "rocout/session/RoCoSessionNull.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710u_testcontrol.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/Recording.h"

namespace vutest::umbra {

class RecordingRouteControl : public rocout::RoCoSessionNull {
  public:
    void initiateDeviceReset(const std::string& device) override {
        events.push_back("initiate " + device);
        if (initiateFailures > 0) {
            --initiateFailures;
            throw std::runtime_error("reset refused");
        }
    }
    void completeDeviceReset(const std::string& device) override {
        events.push_back("complete " + device);
        if (failComplete) throw std::runtime_error("reset not completed");
    }

    std::vector<std::string> events;
    int initiateFailures = 0;
    bool failComplete = false;
};

// Back to what a fresh process sees: every board model, the device utility and
// the reconfigurable-I/O server in their default scenario.
inline void resetStandIns() {
    vufpgamodel::Board::resetAll();
    vu3710utest_reset();
    vutarnsrvtest_reset();
}

// Resets the stand-ins and has them log their calls (the tests read the logs).
inline void resetStandInsRecording() {
    resetStandIns();
    vu3710utest_setRecording(true);
    vutarnsrvtest_setRecording(1);
}

inline void setArea(int area, const std::vector<uint8_t>& bytes) {
    vu3710utest_setArea(area, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The worked-example calibration on every board (each value derived from its
// key, so that a test tells channels and settings apart by their values).
inline void installCanonicalCalibration() {
    setArea(VU3710U_FACTORY, vutest::cal::canonicalFactoryBlob());
    setArea(VU3710U_EXTERNAL, vutest::cal::canonicalExternalBlob());
    setArea(VU3710U_SELF, vutest::cal::canonicalSelfBlob());
}

class BoardRig : public ::testing::Test {
  protected:
    void SetUp() override {
        resetStandInsRecording();
        installCanonicalCalibration();
    }
    void TearDown() override { resetStandIns(); }

    static vufpgamodel::Board& board() { return vufpgamodel::Board::instance(); }

    // The device path the stand-in hands out for its default properties.
    static constexpr const char* kDevicePath = "vu3710:1/17/0/0";

    // The tests read the boards' library calls and bus records.
    vufpgamodel::Recording::Scope recording;

    std::shared_ptr<RecordingRouteControl> routeControl = std::make_shared<RecordingRouteControl>();
};

inline std::string entryAsText(const rapidjson::Value& entry) {
    return entry.IsString() ? entry.GetString() : memberText(entry, "value");
}

}  // namespace vutest::umbra
