// Test fixture of several real-device sessions through the exported
// functions: the platform stand-ins start and end in their default scenario,
// and every session a test left open is closed (and must close cleanly).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "vu3710API.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vufpgamodel/Recording.h"

namespace session_test {

template <size_t Count>
class RealDeviceSessions : public ::testing::Test {
  protected:
    void SetUp() override { vutest::umbra::resetStandInsRecording(); }
    void TearDown() override {
        for (unsigned long& handle : handles) {
            if (handle != 0) {
                EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0)
                    << export_test::lastError(handle);
            }
            handle = 0;
        }
        vu3710API_clearLastError(0);
        vutest::umbra::resetStandIns();
    }

    std::array<unsigned long, Count> handles{};
    // The tests count the boards' library calls.
    vufpgamodel::Recording::Scope recording;
};

}  // namespace session_test
