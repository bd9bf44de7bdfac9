// A fresh IVI engine stand-in for each test: the engine is reset before and
// after (recording its calls in between), and a session is made with the
// test's option string.
#pragma once

#include <gtest/gtest.h>

#include "ivi_standin.h"

namespace ivitest {

class IviEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        IviStandIn_SetRecording(VI_TRUE);
    }
    void TearDown() override { IviStandIn_Reset(); }

    ViSession open(const char* options = "") {
        ViSession vi = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", options, &vi), VI_SUCCESS);
        return vi;
    }
};

}  // namespace ivitest
