/*
 * Checks how COMString measures, releases and converts text held in a block with a length word in
 * front. The two fill helpers build such a block with malloc and store the text pointer through
 * outPointer(). Each test then drives one operation and reads the result from an output argument
 * and a status. The length word can be set apart from the text, which lets a test present a block
 * whose two parts disagree.
 */
#include "vuslid/COMString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vuscope3710/vuslid/SidlTesting.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using testing::readStatus;

// Stores a block as the library allocates it: the length word, then the text.
void fill(COMString& string, const std::wstring& text, uint32_t lengthWord) {
    const size_t bytes = sizeof(uint32_t) + (text.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<char*>(std::malloc(bytes));
    std::memcpy(block, &lengthWord, sizeof lengthWord);
    // The whole text and its terminator are copied whatever lengthWord says, so the two may
    // differ. The pointer stored next skips the length word: for L"ABC" with a 4-byte wchar_t the
    // block is 4 + 4 * 4 = 20 bytes and the text starts at byte 4.
    std::memcpy(block + sizeof(uint32_t), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *string.outPointer() = reinterpret_cast<wchar_t*>(block + sizeof(uint32_t));
}

void fill(COMString& string, const std::wstring& text) {
    fill(string, text, static_cast<uint32_t>(text.size()));
}

TEST(COMString, ReportsLengthAndReleasesOnce) {
    COMString string;
    EXPECT_EQ(string.length(), 0u);
    fill(string, L"ABC");
    EXPECT_EQ(string.length(), 3u);
    string.release();
    EXPECT_EQ(string.length(), 0u);
    // Releasing an already empty string must be harmless.
    string.release();
}

TEST(COMString, ReadsHexadecimalNumbers) {
    struct Case {
        const wchar_t* text;
        int32_t code;
        uint32_t value;
        const char* elaboration;
    };
    const Case cases[] = {
        {L"1A2B", 0, 6699, nullptr},
        {L"0x10", 0, 16, nullptr},
        {L"  ff", 0, 255, nullptr},
        {L"FFFFFFFF", 0, 0xFFFFFFFFu, nullptr},
        {L"zz", -52003, 7, "Integer not found in string!"},
        {L"", -52003, 7, "Integer not found in string!"},
        {L"1FFFFFFFF", -52003, 7, "Integer out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        COMString string;
        fill(string, c.text);
        OwnedStatus status;
        // 7 is a marker: the refused rows expect it back, so a failed conversion must leave the
        // output untouched. L"1FFFFFFFF" is refused because it needs 33 bits.
        uint32_t value = 7;
        string.toHexUInt32(value, status);
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(value, c.value);
        if (c.elaboration) {
            EXPECT_EQ(raised.entries, std::vector<std::string>{c.elaboration});
            EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
        }
    }
}

TEST(COMString, RefusesTextItCannotConvertSafely) {
    COMString unterminated;
    fill(unterminated, L"ABCDEF", 2);  // the length word says 2 characters
    OwnedStatus status;
    vuhtl::String out;
    unterminated.toString(out, status);
    EXPECT_EQ(status.code, -52027);

    // In the "C" locale only ASCII converts.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // The locale belongs to the whole process, so the saved name is put back below. EXPECT rather
    // than ASSERT in between lets the test reach that restore even when a check fails.
    std::setlocale(LC_CTYPE, "C");
    COMString wide;
    fill(wide, L"A\u00e9B");
    OwnedStatus refused;
    wide.toString(out, refused);
    EXPECT_EQ(refused.code, -52027);
    std::setlocale(LC_CTYPE, saved.c_str());

    COMString plain;
    fill(plain, L"Serial 42");
    OwnedStatus converted;
    plain.toString(out, converted);
    EXPECT_EQ(converted.code, 0);
    EXPECT_STREQ(out.c_str(), "Serial 42");
}

}  // namespace
}  // namespace vuslid
