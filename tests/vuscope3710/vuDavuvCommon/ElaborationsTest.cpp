// Error information whose elaboration is a translated driver message.
#include "vuDavuvCommon/Elaborations.h"

#include <gtest/gtest.h>

#include <string>

#include "vuscope3710/DriverSessionTesting.h"

namespace {

class Elaborations : public vutest::DriverSessionTest {
  protected:
    // Copies the message into a std::string because `out` ends with this call. The check is an
    // EXPECT, as googletest's ASSERT macros cannot be used in a function that returns a value.
    std::string text(int code) {
        vuhtl::String out;
        EXPECT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, code, out), 0);
        return out.c_str();
    }
    vutest::RecordedError recorded() { return takeError(vi_); }
};

TEST_F(Elaborations, TextOfANumberedMessage) {
    EXPECT_EQ(text(3227), "The channel list is not valid:");
    EXPECT_EQ(text(3192), "Warning");
    vuhtl::String kept;
    vuerr::Status status;
    kept.appendCString("old", status);
    vumxlDavuvElaborations::getElaborationString(vi_, 3225, kept);
    EXPECT_STREQ(kept.c_str(), "Valid channel names:");  // emptied first
}

TEST_F(Elaborations, LanguagesOutsideTheTranslatorsAreEnglish) {
    // The reference text is taken before the language attribute changes. Afterwards 7 and -1 must
    // both give this same text instead of an error or an empty string.
    const std::string english = text(3099);
    for (ViInt32 language : {7, -1}) {
        IviStandIn_SetAttributeViInt32(vi_, vuscopecommon::kLanguageAttribute, language);
        EXPECT_EQ(text(3099), english) << language;
    }
}

// The returned VI_SUCCESS tells whether recording worked; the error being reported, 0xBFFA000F,
// appears only in the session's record.
TEST_F(Elaborations, SetErrorInfoRecordsTheTextAndReturnsTheEnginesStatus) {
    EXPECT_EQ(vumxlDavuvElaborations::setErrorInfo(vi_, VI_FALSE, static_cast<ViStatus>(0xBFFA000Fu),
                                                   Ivi_ParamPositionError(3), 3179),
              VI_SUCCESS);
    const vutest::RecordedError r = recorded();
    EXPECT_EQ(r.primary, static_cast<ViStatus>(0xBFFA000Fu));
    EXPECT_EQ(r.secondary, Ivi_ParamPositionError(3));
    EXPECT_EQ(r.elaboration, "The coercion record buffer is a null pointer.");
}

TEST_F(Elaborations, CodeZeroStillAsksTheTranslator) {
    // The expected text comes from the translator itself, so the test holds whatever message 0
    // yields. It shows that code 0 is looked up and not treated as "no elaboration".
    vuhtl::String expected;
    vuerr::Status status;
    vumxlDavuvElaborations::translateElaboration(vi_, 0, expected, status);
    status.release();
    EXPECT_EQ(vumxlDavuvElaborations::setErrorInfo(vi_, VI_FALSE, -5, 0, 0), VI_SUCCESS);
    const vutest::RecordedError r = recorded();
    EXPECT_EQ(r.primary, -5);
    EXPECT_EQ(r.elaboration, expected.c_str());
}

// With VI_FALSE an error already on the session wins: -1 stays and -2 is dropped. With VI_TRUE the
// new error is recorded.
TEST_F(Elaborations, FirstErrorOfACallChainIsKeptWithoutOverwrite) {
    vumxlDavuvElaborations::setErrorInfo(vi_, VI_FALSE, -1, 0, 3098);
    vumxlDavuvElaborations::setErrorInfo(vi_, VI_FALSE, -2, 0, 3099);
    EXPECT_EQ(recorded().primary, -1);
    vumxlDavuvElaborations::setErrorInfo(vi_, VI_TRUE, -2, 0, 3099);
    EXPECT_EQ(recorded().primary, -2);
}

}  // namespace
