// A fetch that waits in a thread of its own, holding its session, for a
// software trigger that never comes: channel 0, 1000 samples at 1 GS/s, for
// the fetch's time-out.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "vuDavuv3710.h"

class WaitingFetch {
  public:
    // Configures and arms vi, starts the fetch and returns once its thread
    // is inside the fetch and settle has passed.
    void start(ViSession vi, double timeoutSeconds, std::chrono::milliseconds settle) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, 1000, 50.0, 1, VI_TRUE), 0);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0);
        thread_ = std::thread([this, vi, timeoutSeconds] {
            std::vector<ViReal64> samples(1000);
            vu3710API_WaveformInfo info{};
            fetching_ = true;
            vuDavuv3710_Fetch(vi, const_cast<ViChar*>("0"), timeoutSeconds, 1000, samples.data(),
                              &info);
        });
        while (!fetching_) std::this_thread::yield();
        std::this_thread::sleep_for(settle);
    }
    // Waits for the fetch to return.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    ~WaitingFetch() { join(); }

  private:
    std::atomic<bool> fetching_{false};
    std::thread thread_;
};
