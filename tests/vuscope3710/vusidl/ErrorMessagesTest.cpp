#include "vusidl/ErrorMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "ivi_standin.h"
#include "vuDavuvCommon/SessionLanguage.h"

namespace vusidl {
namespace {

// Gives the reference text, so the tests compare the other functions with getErrorMessage and need
// no message wording of their own.
std::string message(int32_t code, int32_t language) {
    vuhtl::String text;
    getErrorMessage(code, language, text);
    return text.c_str();
}

// An engine session of the stand-in, reset around each test.
class ErrorTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi_), VI_SUCCESS);
    }
    void TearDown() override { IviStandIn_Reset(); }

    // Size 0 passes a null buffer, as a size query does; a negative size gets 4096 bytes to write
    // into. The filler is not NUL, so a terminator that was never written shows up as extra
    // characters in the returned text.
    std::string compose(int32_t size, ViBoolean fetch, ViBoolean skip, int32_t* result,
                        int32_t* code = nullptr) {
        std::string buffer(size > 0 ? static_cast<size_t>(size) : 4096, '\x7f');
        *result = composeErrorText(vi_, 0, code, size, size == 0 ? nullptr : buffer.data(), fetch,
                                   skip);
        return size == 0 ? std::string() : std::string(buffer.c_str());
    }
    // Reads the stored code from the engine directly, so a test can see whether fetching the text
    // has cleared it.
    ViStatus primaryCode() {
        ViInt32 primary = 0;
        Ivi_GetAttributeViInt32(vi_, "", 1050101, 0, &primary);
        return primary;
    }

    ViSession vi_ = 0;
};

TEST(CopyToBuffer, FollowsTheBufferRule) {
    vuerr::Status status;
    auto text = vuhtl::String::constructFromCString("abcdef", status);
    char buffer[8] = "xxxxxxx";
    // "abcdef" needs 7 bytes with its NUL. Size 0 only reports that and leaves the buffer alone,
    // size 7 fits, and size 6 writes five characters and the NUL but still returns 7.
    EXPECT_EQ(copyToBuffer(buffer, 0, text), 7);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(copyToBuffer(buffer, 7, text), 0);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(copyToBuffer(buffer, 6, text), 7);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(copyToBuffer(nullptr, 6, text), 7);
}

// The copy writes the characters that fit and one NUL, nothing more: the
// bytes after the NUL keep their contents, and a declared size far beyond
// the text (and the buffer) touches only the text's bytes.
TEST(CopyToBuffer, WritesTheTextAndOneNulOnly) {
    vuerr::Status status;
    auto text = vuhtl::String::constructFromCString("abcdef", status);
    struct Case {
        uint32_t declared;
        int32_t result;
        const char* expected;  // the buffer's first bytes after the copy
    };
    for (const Case& c : {Case{32, 0, "abcdef\0xxxxxxxxxxxxxxxxxxxxxxxxx"},
                          Case{4, 7, "abc\0xxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
                          Case{1, 7, "\0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}) {
        SCOPED_TRACE(c.declared);
        std::string buffer(32, 'x');
        EXPECT_EQ(copyToBuffer(buffer.data(), c.declared, text), c.result);
        // The explicit length of 32 is needed because the expected bytes contain a NUL, at which a
        // plain C string would end.
        EXPECT_EQ(buffer, std::string(c.expected, 32));
    }
    // Exactly the text and its NUL, declared as the largest size.
    std::unique_ptr<char[]> exact(new char[7]);
    // The block has 7 bytes, so padding up to the declared size would write past its end.
    EXPECT_EQ(copyToBuffer(exact.get(), INT32_MAX, text), 0);
    EXPECT_STREQ(exact.get(), "abcdef");
}

TEST(LanguageList, EndsAtMinusOne) {
    const int32_t list[] = {0, 3, 1, 2, 6, -1};
    EXPECT_FALSE(isLanguageInList(5, list));
    EXPECT_TRUE(isLanguageInList(6, list));
    EXPECT_TRUE(isLanguageInList(0, list));
    const int32_t empty[] = {-1};
    // The end mark is tested before a match, so -1 itself is never found.
    EXPECT_FALSE(isLanguageInList(-1, empty));
}

TEST(ErrorMessage, RendersACodeInTheChosenLanguage) {
    const int32_t code = static_cast<int32_t>(0xBFFA0010);
    EXPECT_FALSE(message(code, 0).empty());
    char buffer[4096];
    // Size -1 sets no limit, so the caller must supply a buffer that is large enough.
    EXPECT_EQ(copyErrorMessage(0, code, 0, -1, buffer), 0);
    EXPECT_EQ(std::string(buffer), message(code, 0));
    const int32_t needed = copyErrorMessage(0, code, 0, 0, nullptr);
    EXPECT_EQ(needed, static_cast<int32_t>(message(code, 0).size() + 1));
}

TEST_F(ErrorTextTest, NoErrorGivesTheEmptyText) {
    int32_t result = 0;
    compose(0, VI_TRUE, VI_TRUE, &result);
    // The one byte is the NUL of the empty text.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(compose(64, VI_TRUE, VI_TRUE, &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(ErrorTextTest, AnElaborationAloneFollowsABlankLine) {
    ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_FALSE, 0, 0, "details"), VI_SUCCESS);
    int32_t result = 0;
    // The separator is written even though no message stands before it, because both codes are 0.
    EXPECT_EQ(compose(64, VI_FALSE, VI_TRUE, &result), "\n\ndetails");
    EXPECT_EQ(result, 0);
}

TEST_F(ErrorTextTest, ParameterPositionCodesAreSkippedOnlyWhenAsked) {
    const ViStatus primary = static_cast<ViStatus>(0xBFFA0010);
    const ViStatus position = Ivi_ParamPositionError(3);
    ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_FALSE, primary, position, nullptr), VI_SUCCESS);
    int32_t result = 0;
    EXPECT_EQ(compose(4096, VI_FALSE, VI_TRUE, &result), message(primary, 0));
    // With skipping off, the secondary code's message follows the primary one after a blank line.
    EXPECT_EQ(compose(4096, VI_FALSE, VI_FALSE, &result),
              message(primary, 0) + "\n\n" + message(position, 0));
}

TEST_F(ErrorTextTest, LongTextsAreCutTo1023Bytes) {
    const std::string elaboration(2000, 'e');
    ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_FALSE, 0, 0, elaboration.c_str()), VI_SUCCESS);
    int32_t result = 0;
    compose(0, VI_FALSE, VI_TRUE, &result);
    // The full text would be 2 + 2000 = 2002 bytes. It is cut to 1023, and the NUL makes 1024.
    EXPECT_EQ(result, 1024);
    // Size -1 lifts the caller's limit but not the cut. The blank line counts towards the 1023,
    // which leaves 1021 characters of the elaboration.
    const std::string text = compose(-1, VI_FALSE, VI_TRUE, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 2), "\n\n");
}

TEST_F(ErrorTextTest, ASizeQueryKeepsTheErrorInformation) {
    const ViStatus primary = static_cast<ViStatus>(0xBFFA0010);
    ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_FALSE, primary, 0, nullptr), VI_SUCCESS);
    int32_t result = 0;
    int32_t code = 0;
    // Fetching is asked for here, yet a size query must not clear the error, or the second call
    // that collects the text would find nothing. Only the call with a real buffer resets the code
    // to 0.
    compose(0, VI_TRUE, VI_TRUE, &result, &code);
    EXPECT_EQ(code, primary);
    EXPECT_EQ(primaryCode(), primary);
    compose(4096, VI_TRUE, VI_TRUE, &result, &code);
    EXPECT_EQ(code, primary);
    EXPECT_EQ(primaryCode(), 0);
}

TEST_F(ErrorTextTest, GetErrorTextUsesTheSessionsLanguage) {
    const ViStatus primary = static_cast<ViStatus>(0xBFFA0010);
    // Gives the session a language attribute with the default 3, which getErrorText must then use
    // although the call passes 0.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, vuscopecommon::kLanguageAttribute, "DERO_ATTR_LANGUAGE",
                                      3, IVI_VAL_HIDDEN, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_FALSE, primary, 0, nullptr), VI_SUCCESS);
    char buffer[4096];
    EXPECT_EQ(getErrorText(vi_, 0, nullptr, sizeof buffer, buffer, VI_FALSE, VI_TRUE), 0);
    EXPECT_EQ(std::string(buffer), message(primary, 3));

    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_TRUE, primary, 0, nullptr), VI_SUCCESS);
    // Without a session there is no language attribute to read, and the text comes out in language
    // 0 even though 6 is passed.
    EXPECT_EQ(getErrorText(0, 6, nullptr, sizeof buffer, buffer, VI_TRUE, VI_TRUE), 0);
    EXPECT_EQ(std::string(buffer), message(primary, 0));
    // A null buffer is accepted only with size 0. Here the size is 5, so the result is a negative
    // error code, which cannot be mistaken for a needed size.
    EXPECT_EQ(getErrorText(0, 0, nullptr, 5, nullptr, VI_TRUE, VI_TRUE),
              static_cast<int32_t>(0xBFFA000F));
}

}  // namespace
}  // namespace vusidl
