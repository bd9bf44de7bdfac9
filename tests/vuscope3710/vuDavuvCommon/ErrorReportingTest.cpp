// The operations behind the error-reporting exports, on a session of the
// engine stand-in with the shipped message files.
#include "vuDavuvCommon/ErrorReporting.h"

#include <gtest/gtest.h>

#include <string>

#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopecommon {
namespace {

// The cast makes the code negative, which is why the error handler's text shows it with leading
// Fs.
constexpr ViStatus kNotSupported = static_cast<ViStatus>(0xBFFA0011u);

// Besides the session's own error, these tests touch two things that outlast a session: the error
// kept under VI_NULL and the global language. Both are reset around each test so that none sees
// another's leftovers.
class ErrorReporting : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        Ivi_ClearErrorInfo(VI_NULL);
    }
    void TearDown() override {
        setGlobalLanguage(0);
        Ivi_ClearErrorInfo(VI_NULL);
        DriverSessionTest::TearDown();
    }
    // Reads the code without clearing it. The size-query test needs that, as it checks the code
    // first and then fetches the text of the same error.
    ViStatus primary(ViSession vi) {
        ViInt32 code = 0;
        Ivi_GetAttributeViInt32(vi, "", 1050101, 0, &code);
        return code;
    }
};

TEST_F(ErrorReporting, MessageSizeQueryWritesNothing) {
    char buffer[8] = "xxxxxxx";
    // A size of 0 asks for the space needed and leaves the buffer alone. The result counts the
    // terminator, as the length check at the end of this test shows.
    const ViStatus needed = getErrorMessageWithLanguage(0, kNotSupported, 0, buffer, 0);
    EXPECT_GT(needed, 1);
    EXPECT_STREQ(buffer, "xxxxxxx");
    std::string whole(static_cast<size_t>(needed), 'x');
    EXPECT_EQ(getErrorMessageWithLanguage(vi_, kNotSupported, needed, whole.data(), 3), 0);
    EXPECT_EQ(std::string(whole.c_str()).size() + 1, static_cast<size_t>(needed));
}

TEST_F(ErrorReporting, OnlyAcceptedLanguagesPass) {
    const struct {
        // 0, 1, 2, 3 and 6 pass unchanged; 4, 5, 7 and -1 fall back to 0.
        int32_t in;
        int32_t out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 0}, {6, 6}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(validateLanguage(c.in), c.out) << c.in;
    EXPECT_EQ(hostLanguage(), 0);  // no graphical runtime in this process
}

TEST_F(ErrorReporting, GlobalLanguageIsStoredAndUnknownOnesRenderEnglish) {
    char english[kErrorMessageSize] = {};
    ASSERT_EQ(errorMessage(0, kNotSupported, english), 0);
    // The setter stores 7 as given; the fallback to English happens only when a message is
    // rendered.
    setGlobalLanguage(7);
    EXPECT_EQ(getGlobalLanguage(), 7);
    char seven[kErrorMessageSize] = {};
    EXPECT_EQ(errorMessage(0, kNotSupported, seven), 0);
    EXPECT_STREQ(seven, english);
}

TEST_F(ErrorReporting, ErrorHandlerLayout) {
    char text[kErrorHandlerMessageSize];
    // Filled with x so that the empty text expected for status 0 must have been written by the
    // call.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(errorHandler(vi_, 0, "here", text), 0);
    EXPECT_STREQ(text, "");

    EXPECT_EQ(errorHandler(0, kNotSupported, "ConfigureVertical", text), 0);
    const std::string error = text;
    // rfind with position 0 can match only at the start, so this compares the prefix. The negative
    // code is printed sign-extended to sixteen digits, while the positive warning 0x3FFA4000 below
    // shows eight.
    EXPECT_EQ(error.rfind("Error FFFFFFFFBFFA0011 occurred at ConfigureVertical.\n\n"
                          "Error description:  \n", 0), 0u) << error;
    EXPECT_GT(error.size(), 80u);  // the code's message follows

    EXPECT_EQ(errorHandler(0, 0x3FFA4000, nullptr, text), 0);
    EXPECT_EQ(std::string(text).rfind("Warning 3FFA4000.\n\n", 0), 0u) << text;
    EXPECT_EQ(errorHandler(vi_, -1, nullptr, nullptr), static_cast<ViStatus>(0xBFFA000Fu));
}

TEST_F(ErrorReporting, ErrorHandlerReadsAndClearsTheSessionsError) {
    Ivi_SetErrorInfo(vi_, VI_FALSE, kNotSupported, 0, "the details");
    char text[kErrorHandlerMessageSize];
    // An empty location drops the "occurred at" part just as a null one does. Handling the error
    // also clears it from the session, hence the primary code of 0 at the end.
    EXPECT_EQ(errorHandler(vi_, kNotSupported, "", text), 0);
    const std::string handled = text;
    EXPECT_NE(handled.find("the details"), std::string::npos) << handled;
    EXPECT_EQ(handled.find("occurred at"), std::string::npos);
    EXPECT_LT(handled.size(), kErrorHandlerMessageSize);
    EXPECT_EQ(primary(vi_), 0);
}

TEST_F(ErrorReporting, SizeQueryOfTheErrorTextKeepsTheErrorInformation) {
    Ivi_SetErrorInfo(vi_, VI_FALSE, kNotSupported, 0, "kept");
    ViStatus code = 0;
    // Callers ask for the size first and fetch afterwards, so the query must leave the error in
    // place; the fetch with a real buffer then clears it.
    const ViStatus needed = getErrorInfoText(vi_, &code, 0, nullptr, 0);
    EXPECT_GT(needed, 0);
    EXPECT_EQ(primary(vi_), kNotSupported);
    std::string text(static_cast<size_t>(needed), '\0');
    EXPECT_EQ(getErrorInfoText(vi_, &code, needed, text.data(), 0), 0);
    EXPECT_EQ(code, kNotSupported);
    EXPECT_NE(text.find("kept"), std::string::npos);
    EXPECT_EQ(primary(vi_), 0);
}

TEST_F(ErrorReporting, ElaborationStringBuffers) {
    // A null buffer and a size of 0 are refused with different codes, the second without touching
    // the buffer. The error is cleared between the steps so that each check sees only its own.
    EXPECT_EQ(getElaborationString(vi_, kNotSupported, 10, nullptr), static_cast<ViStatus>(0xBFFA4001u));
    Ivi_ClearErrorInfo(vi_);
    char one = 'x';
    EXPECT_EQ(getElaborationString(vi_, kNotSupported, 0, &one), static_cast<ViStatus>(0xBFFA000Fu));
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(primary(vi_), static_cast<ViStatus>(0xBFFA000Fu));
    Ivi_ClearErrorInfo(vi_);
    char whole[512];
    // Size -1 delivers the whole text, so the buffer must be large enough for it. Size 6 gives
    // five characters and the terminator, size 1 the terminator alone.
    EXPECT_EQ(getElaborationString(vi_, kNotSupported, -1, whole), 0);
    char cut[6] = "yyyyy";
    EXPECT_EQ(getElaborationString(vi_, kNotSupported, 6, cut), 0);
    EXPECT_EQ(std::string(cut), std::string(whole).substr(0, 5));
    EXPECT_EQ(getElaborationString(vi_, kNotSupported, 1, cut), 0);
    EXPECT_STREQ(cut, "");
}

TEST_F(ErrorReporting, HostFormsReportTheErrorOfNoSession) {
    Ivi_SetErrorInfo(VI_NULL, VI_FALSE, -1, 0, "stale");
    char text[256] = "untouched";
    // A successful operation leaves the caller's text as it was, so a stale error under VI_NULL
    // cannot show up in it.
    EXPECT_EQ(runHostForm([] { return ViStatus{0}; }, 256, text), 0);
    EXPECT_STREQ(text, "untouched");
    ViStatus primary = 0;
    Ivi_GetErrorInfo(VI_NULL, &primary, nullptr, nullptr);
    EXPECT_EQ(primary, 0);  // cleared before the operation

    // The operation records its error under VI_NULL; runHostForm passes its status through and
    // copies the recorded text into the caller's buffer.
    const auto failing = [] {
        Ivi_SetErrorInfo(VI_NULL, VI_FALSE, kNotSupported, 0, "from the operation");
        return kNotSupported;
    };
    EXPECT_EQ(runHostForm(failing, 256, text), kNotSupported);
    EXPECT_NE(std::string(text).find("from the operation"), std::string::npos) << text;
}

}  // namespace
}  // namespace vuscopecommon
