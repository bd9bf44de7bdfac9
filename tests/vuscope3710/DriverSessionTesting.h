// A session of the IVI engine stand-in as the driver's unit tests need it:
// its language attribute set (as the session open sets it) and the shipped
// message files laid out for the translator; the engine's calls recorded;
// everything reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ivi_standin.h"
#include "support/vuxlator/TranslatorTesting.h"
#include "vuDavuvCommon/SessionLanguage.h"

namespace vutest {

struct RecordedError {
    ViStatus primary = 0;
    ViStatus secondary = 0;
    std::string elaboration;
};

class DriverSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        IviStandIn_SetRecording(VI_TRUE);
        vi_ = newSession("");
        share_.installShippedFiles();
    }
    void TearDown() override { IviStandIn_Reset(); }

    // A further session with the engine's option string, language English.
    static ViSession newSession(const char* options) {
        ViSession vi = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", options, &vi), VI_SUCCESS);
        IviStandIn_SetAttributeViInt32(vi, vuscopecommon::kLanguageAttribute, 0);
        return vi;
    }
    // Reads and clears the session's error information.
    static RecordedError takeError(ViSession vi) {
        RecordedError recorded;
        ViChar elaboration[1024] = {};
        Ivi_GetErrorInfo(vi, &recorded.primary, &recorded.secondary, elaboration);
        recorded.elaboration = elaboration;
        return recorded;
    }

    ShareTree share_;
    ViSession vi_ = 0;
};

}  // namespace vutest
