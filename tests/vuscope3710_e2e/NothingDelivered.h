// The check of a failed fetch through the driver: it delivered nothing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vuDavuv3710.h"

// Every count and information record 0, every sample still unwritten (the
// value the buffer was filled with beforehand).
inline void expectNothingDelivered(const std::vector<ViInt16>& codes,
                                   const std::vector<vu3710API_WaveformInfo>& infos,
                                   ViInt16 unwritten) {
    for (const vu3710API_WaveformInfo& info : infos) {
        EXPECT_EQ(info.sampleCount, 0);
        EXPECT_EQ(info.gain, 0.0);
        EXPECT_EQ(info.relativeStartTime, 0.0);
    }
    EXPECT_TRUE(
        std::all_of(codes.begin(), codes.end(), [&](ViInt16 v) { return v == unwritten; }));
}
