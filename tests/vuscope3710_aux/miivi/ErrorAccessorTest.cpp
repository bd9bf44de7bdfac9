/*
 * Checks how stored engine error information becomes message text. A test places codes on the
 * session with setErrorInfo, lets the accessor read them through an IviWrapper, and compares the
 * buffer with text built by described. A successful read consumes the stored information, while a
 * size query or a rejected call leaves it, so the order of calls within a test matters. The last
 * tests cover single code descriptions, the message stored under session 0, and the bounded buffer
 * that cuts text.
 */
#include "miivi/erroraccessor/ErrorAccessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "miivi/iviwrapper/IviWrapper.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

// The unsigned literals have the top bit set, so the cast makes them negative: 0xBFFA4001 becomes
// -1074118655, and that signed decimal is what described puts in the expected text.
constexpr ViStatus kPrimary = static_cast<ViStatus>(0xBFFA4001u);
constexpr ViStatus kSecondary = static_cast<ViStatus>(0xBFFA4002u);

class ErrorAccessorTest : public auxtest::EngineSessionTest {
  protected:
    // Passes VI_TRUE to overwrite what is already stored, so a test can call it repeatedly. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void setErrorInfo(ViStatus primary, ViStatus secondary, const char* elaboration) {
        ASSERT_EQ(Ivi_SetErrorInfo(vi_, VI_TRUE, primary, secondary, elaboration), VI_SUCCESS);
    }
    // Must match the text the fixed translator gives for a code, since expected messages are built
    // from it: kPrimary gives "text -1074118655", 16 characters.
    static std::string described(ViStatus code) { return "text " + std::to_string(code); }

    // Declared before accessor_, which is initialised from it; members are constructed in
    // declaration order.
    auxtest::FixedTranslator translator_;
    miivi::ErrorAccessor accessor_{translator_};
};

TEST_F(ErrorAccessorTest, ASizeQueryKeepsTheErrorInformationAReadConsumesIt) {
    setErrorInfo(kPrimary, kSecondary, "more");
    miivi::IviWrapper wrapper(vi_);
    const std::string message =
        described(kPrimary) + "\n\n" + described(kSecondary) + "\n\n" + "more";

    // Size 0 with a null buffer asks for the length including the terminator: 16 + 2 + 16 + 2 + 4
    // = 40 characters, so 41. Asking twice gives the same answer because nothing is consumed, and
    // here the primary pointer may be null.
    int32_t primary = 0;
    EXPECT_EQ(accessor_.getErrorMessage(0, wrapper, false, &primary, 0, nullptr, 0),
              static_cast<int32_t>(message.size() + 1));
    EXPECT_EQ(primary, kPrimary);
    EXPECT_EQ(accessor_.getErrorMessage(0, wrapper, false, nullptr, 0, nullptr, 0),
              static_cast<int32_t>(message.size() + 1));

    char buffer[512];
    primary = 0;
    // A real read returns 0 rather than a length, and it is the call that consumes the
    // information.
    EXPECT_EQ(accessor_.getErrorMessage(3, wrapper, false, &primary, sizeof buffer, buffer, 4), 0);
    EXPECT_EQ(buffer, message);
    EXPECT_EQ(primary, kPrimary);
    EXPECT_EQ(translator_.lastLanguage, 3);
    // The caller passed 4 and the translator sees 5, so the flags don't arrive unchanged.
    EXPECT_EQ(translator_.lastFlags, 5u);
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
    // With nothing stored, the size query answers 0, not 1 for a lone terminator.
    EXPECT_EQ(accessor_.getErrorMessage(0, wrapper, false, nullptr, 0, nullptr, 0), 0);
}

TEST_F(ErrorAccessorTest, ParameterPositionErrorsCanBeLeftOut) {
    miivi::IviWrapper wrapper(vi_);
    for (ViInt32 position : {1, 5, 9}) {
        SCOPED_TRACE(position);
        const ViStatus parameterError = Ivi_ParamPositionError(position);
        // The empty elaboration adds no trailing blank line, so the separator appears only between
        // the two descriptions.
        const std::string both = described(kPrimary) + "\n\n" + described(parameterError);
        char buffer[256];
        int32_t primary = 0;
        setErrorInfo(kPrimary, parameterError, "");
        accessor_.getErrorMessage(0, wrapper, true, &primary, sizeof buffer, buffer, 0);
        EXPECT_EQ(buffer, described(kPrimary));
        // Stored again because the read above consumed it; without this the second read would find
        // nothing to describe.
        setErrorInfo(kPrimary, parameterError, "");
        accessor_.getErrorMessage(0, wrapper, false, &primary, sizeof buffer, buffer, 0);
        EXPECT_EQ(buffer, both);
    }
}

TEST_F(ErrorAccessorTest, AMessageIsCutToTheBuffer) {
    setErrorInfo(kPrimary, 0, "elaboration");
    miivi::IviWrapper wrapper(vi_);
    // Room for seven characters and the terminator, so the message is cut to "text -1". The cut
    // isn't reported: the call still returns 0.
    char buffer[8];
    int32_t primary = 0;
    EXPECT_EQ(accessor_.getErrorMessage(0, wrapper, false, &primary, sizeof buffer, buffer, 0), 0);
    EXPECT_EQ(buffer, described(kPrimary).substr(0, 7));
}

TEST_F(ErrorAccessorTest, BadArgumentsRaiseAndLeaveTheErrorInformation) {
    setErrorInfo(kPrimary, 0, "");
    miivi::IviWrapper wrapper(vi_);
    char buffer[16] = "untouched";
    int32_t primary = 0;
    // A nonzero size needs both a buffer and a primary pointer; either one being null raises the
    // same code. File, line and entries are compared exactly, so changing what the accessor
    // reports means changing these values too.
    const auto noBuffer = auxtest::raised([&] {
        accessor_.getErrorMessage(0, wrapper, false, &primary, 16, nullptr, 0);
    });
    EXPECT_EQ(noBuffer.code, static_cast<int32_t>(0xBFFA0058u));
    EXPECT_EQ(noBuffer.file, "miivi/erroraccessor/ErrorAccessor");
    EXPECT_EQ(noBuffer.line, 65);
    EXPECT_EQ(noBuffer.entries, std::vector<std::string>{"comment:Null parameter received."});
    EXPECT_EQ(auxtest::raised([&] {
                  accessor_.getErrorMessage(0, wrapper, false, nullptr, 16, buffer, 0);
              }).code,
              static_cast<int32_t>(0xBFFA0058u));
    const auto negative = auxtest::raised([&] {
        accessor_.getErrorMessage(0, wrapper, false, &primary, -1, buffer, 0);
    });
    EXPECT_EQ(negative.code, static_cast<int32_t>(0xBFFA0010u));
    EXPECT_EQ(negative.entries,
              std::vector<std::string>{"kUsageTypeParameterName=size/string"});
    EXPECT_STREQ(buffer, "untouched");
    // All three rejected calls left the stored information in place, so a caller can correct the
    // arguments and still read it.
    EXPECT_EQ(takeErrorInfo(vi_).primary, kPrimary);
}

TEST_F(ErrorAccessorTest, AnEngineFailureReadingTheInformationIsReturned) {
    miivi::IviWrapper wrapper(vi_);
    // Forces the engine's read to fail. The accessor hands the status back as its return value
    // instead of raising, unlike for bad arguments.
    IviStandIn_SetNextResult("Ivi_GetErrorInfo", static_cast<ViStatus>(0xBFFA1234u));
    char buffer[16];
    int32_t primary = 0;
    EXPECT_EQ(accessor_.getErrorMessage(0, wrapper, false, &primary, 16, buffer, 0),
              static_cast<int32_t>(0xBFFA1234u));
}

TEST_F(ErrorAccessorTest, DescriptionsOfCodes) {
    char out[miivi::ErrorAccessor::kDescriptionCapacity];
    accessor_.getErrorDescription(1, kPrimary, out, 0);
    EXPECT_EQ(out, described(kPrimary));
    // A failing translator doesn't raise; the caller gets a fixed sentence in place of the
    // description.
    translator_.fail = true;
    accessor_.getErrorDescription(1, kPrimary, out, 0);
    EXPECT_STREQ(out, "Could not retrieve error description");
    const auto null = auxtest::raised([&] { accessor_.getErrorDescription(1, 1, nullptr, 0); });
    EXPECT_EQ(null.code, static_cast<int32_t>(0xBFFA0058u));
    EXPECT_EQ(null.line, 42);
    // The constant is kept as expression text. It evaluates to 0x80000000 + 0x3FFA0000 + 0x58 =
    // 0xBFFA0058, the code checked above.
    EXPECT_EQ(null.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x58)");
}

TEST_F(ErrorAccessorTest, TheThreadMessageIsKeptOnlyForTheExpectedCode) {
    miivi::IviWrapperFactory factory;
    char buffer[64] = "";
    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_TRUE, kPrimary, 0, ""), VI_SUCCESS);
    accessor_.getThreadErrorMessage(0, factory, kPrimary, sizeof buffer, buffer, 0);
    EXPECT_EQ(buffer, described(kPrimary));

    // Stored code and expected code differ here, so the buffer is emptied, and the text left by
    // the first call doesn't survive as a stale message.
    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_TRUE, kPrimary, 0, ""), VI_SUCCESS);
    accessor_.getThreadErrorMessage(0, factory, kSecondary, sizeof buffer, buffer, 0);
    EXPECT_STREQ(buffer, "");

    // An expected code of 0 leaves the buffer alone, in contrast to a mismatch, which empties it.
    std::strcpy(buffer, "kept");
    accessor_.getThreadErrorMessage(0, factory, 0, sizeof buffer, buffer, 0);
    EXPECT_STREQ(buffer, "kept");
    // Information under session 0 doesn't belong to the fixture's vi_, so it is cleared here to
    // keep it from reaching later tests.
    Ivi_ClearErrorInfo(0);
}

TEST(FixedTextBuffer, CutsAtCapacityAndWritesOnlyWhenAppending) {
    char data[6];
    std::memset(data, 'x', sizeof data);
    miivi::FixedTextBuffer text(data, sizeof data);
    // Appending nothing succeeds without writing even a terminator, so all six bytes still hold
    // 'x'.
    EXPECT_TRUE(text.append(""));
    EXPECT_EQ(std::string(data, sizeof data), "xxxxxx");
    EXPECT_TRUE(text.append("ab"));
    // Capacity 6 leaves five characters plus the terminator. After "ab" only "cde" fits, so the
    // append keeps that part and returns false; once full, further appends change nothing.
    EXPECT_FALSE(text.append("cdef"));
    EXPECT_STREQ(data, "abcde");
    EXPECT_EQ(text.length(), 5u);
    EXPECT_FALSE(text.append("g"));
    EXPECT_STREQ(data, "abcde");
}

}  // namespace
