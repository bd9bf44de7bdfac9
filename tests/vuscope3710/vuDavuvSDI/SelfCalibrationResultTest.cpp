// The number in a self-calibration result text.
#include "vuDavuvSDI/SelfCalibrationResult.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// The number is what follows the last colon, or the whole text if there is none. Surrounding
// blanks and one sign are allowed, anything else is refused, and so is a value outside 32 bits:
// 2147483647 passes, 2147483648 does not.
TEST(SelfCalibrationResult, NumbersAndLabels) {
    const struct {
        const wchar_t* text;
        bool found;
        int32_t number;
    } cases[] = {
        {L"-1234", true, -1234},
        {L"label:-1234", true, -1234},
        {L" 17 ", true, 17},
        {L"+5", true, 5},
        {L"a:b:42", true, 42},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 0},
        {L"-2147483649", false, 0},
        {L"99999999999999999999", false, 0},
        {L"label:", false, 0},
        {L"label:-", false, 0},
        {L"label: 1 2", false, 0},
        {L"", false, 0},
        {L"failed", false, 0},
        {L"\x0661\x0662", false, 0},  // digits of another script are not read
    };
    for (const auto& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(vuscopesdi::parseSelfCalibrationResult(c.text, std::wcslen(c.text), &number), c.found)
            << static_cast<int>(c.text[0]);
        // After a refusal the output is not checked, so callers should rely on it only when the
        // result is true.
        if (c.found) {
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST(SelfCalibrationResult, ReadsNoFurtherThanTheLength) {
    // With length 2 only the first two digits count, giving 12.
    const wchar_t text[] = {L'1', L'2', L'3'};  // no NUL
    int32_t number = 0;
    EXPECT_TRUE(vuscopesdi::parseSelfCalibrationResult(text, 2, &number));
    EXPECT_EQ(number, 12);
    // A terminator inside the length ends the text early, so the 8 is ignored.
    const wchar_t stopped[] = {L'7', L'\0', L'8'};
    EXPECT_TRUE(vuscopesdi::parseSelfCalibrationResult(stopped, 3, &number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(vuscopesdi::parseSelfCalibrationResult(nullptr, 3, &number));
}

}  // namespace
