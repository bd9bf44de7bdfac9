/*
 * Checks the helpers that read session settings and pass errors on: look-up of keys in the driver
 * setup text, attribute strings of any length, the auto-close words, error information, the start
 * of a calibration session and text conversions. The session helpers reach the engine through an
 * installed services table, which the tests replace with a scripted fake that logs codes, read
 * options and locks. A test sets the fake's results, calls a helper and then compares both the
 * return value and the log. The logs add up over a test, so the order of the calls matters to the
 * expected lists.
 */
#include "vuDavuvCommon/SessionHelpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "vuDavuvCommon/StringConversions.h"
#include "vuscope3710/vuDavuvCommon/FakeIviServices.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {
namespace {

using testing::ScopedFakeIvi;
using vuslid::testing::OwnedStatus;

// Items are separated by semicolons, and the key must match the trimmed text before the colon. An
// item without a value does not end the search: in "Model:;Model:Y" the second item supplies "Y".
TEST(DriverSetupValue, FindsValuesByTheSearchRules) {
    struct Case {
        const char* setup;
        const char* key;
        const char* value;  // null: not found
    };
    const Case cases[] = {
        {"Priority : 3 ;Model:X", "Priority", "3"},
        {"Priority : 3 ;Model:X", "Model", "X"},
        {"Model;Model:X", "Model", "X"},
        {"Model:;Model:Y", "Model", "Y"},
        {"AccModel:A;Model:B", "Model", "B"},  // a key counts only at an item start
        {"AccModel:A", "Model", nullptr},
        {"  Model : B  ", "Model", "B"},
        {"Model:", "Model", nullptr},
        {"Model:   ", "Model", nullptr},
        {"model:X", "Model", nullptr},  // case-sensitive
        {"Token0:5;Token1:6", "Token1", "6"},
        {"", "Model", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.key);
        OwnedStatus status;
        vuhtl::String value;
        EXPECT_EQ(findDriverSetupValue(c.setup, c.key, value, status), c.value != nullptr);
        // After a miss the value must be empty, not left unset or holding part of another item.
        EXPECT_STREQ(value.c_str(), c.value ? c.value : "");
        EXPECT_EQ(status.code, 0);
    }
}

// The bars in the stored "Dev1|Dev2" come back as commas, giving an ordinary list.
TEST(DriverSetupValue, ReadsTheSessionSetupIntoTheBuffer) {
    ScopedFakeIvi fake;
    fake->driverSetup = "ParentResource:Dev1|Dev2;Model:3710";
    char buffer[32] = "junk";
    EXPECT_EQ(getDriverSetupValue(1, "ParentResource", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "Dev1,Dev2");
    // A size of 4 leaves room for three characters and the terminator, so "3710" is cut to "371"
    // and the call still returns 0.
    EXPECT_EQ(getDriverSetupValue(1, "Model", 4, buffer), 0);
    EXPECT_STREQ(buffer, "371");
    // A key that is not there is no error: the result is 0 and the buffer is emptied, so no old
    // text remains.
    EXPECT_EQ(getDriverSetupValue(1, "Missing", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Too small a buffer is emptied and nothing is read.
    char small[1] = {'x'};
    EXPECT_EQ(getDriverSetupValue(1, "Model", 1, small), 0);
    EXPECT_EQ(small[0], '\0');
    // A null buffer is accepted and nothing is written.
    EXPECT_EQ(getDriverSetupValue(1, "Model", 5, nullptr), 0);
    EXPECT_TRUE(fake->errorInfoCodes.empty());
}

TEST(DriverSetupValue, ReadErrorsAndWarningsGoToTheErrorInformation) {
    ScopedFakeIvi fake;
    fake->driverSetup = "Model:3710";
    char buffer[16];
    // An error from the size question ends the call, and its code is returned.
    fake->sizeResult = -77;
    EXPECT_EQ(getDriverSetupValue(1, "Model", sizeof buffer, buffer), -77);
    // With this setting the read goes ahead. Its warning 5 is returned together with the value,
    // and both -77 and 5 have been recorded by then.
    fake->sizeResult = -1;
    fake->readResult = 5;
    EXPECT_EQ(getDriverSetupValue(1, "Model", sizeof buffer, buffer), 5);
    EXPECT_STREQ(buffer, "3710");
    EXPECT_EQ(fake->errorInfoCodes, (std::vector<ViStatus>{-77, 5}));
    // An empty setup text finds nothing.
    fake->readResult = 0;
    fake->sizeResult = 0;
    EXPECT_EQ(getDriverSetupValue(1, "Model", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

// Case is ignored. An empty word gives 1 without an error, while an unknown word also gives 1 but
// sets an error code, so callers must look at the status to tell them apart.
TEST(AutoCloseBehavior, MapsTheWords) {
    struct Case {
        const char* word;
        int32_t behaviour;
        int32_t code;
    };
    const Case cases[] = {{"Never", 0, 0},        {"sameprocess", 1, 0},
                          {"anyprocess", 2, 0},   {"ANYPROCESS", 2, 0},
                          {"", 1, 0},             {"sometimes", 1, static_cast<int32_t>(0xBFFA004C)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        OwnedStatus status;
        vuhtl::String word;
        word.assignCString(c.word, status);
        EXPECT_EQ(parseAutoCloseBehavior(word, status), c.behaviour);
        EXPECT_EQ(status.code, c.code);
    }
    OwnedStatus failed;
    failed.setCode(-1);
    vuhtl::String never;
    EXPECT_EQ(parseAutoCloseBehavior(never, failed), 1);
}

// One output string is reused throughout, so each call must replace what the last one left.
TEST(AttributeString, ReadsValuesOfAnyLength) {
    ScopedFakeIvi fake;
    vuhtl::String out;
    fake->attributeValue = "";
    // For an empty value the size question is enough, so this call logs a single read option, 0.
    // The 300-character value takes a size question and a read, which log the two 1s.
    EXPECT_EQ(getAttributeString(1, "", 5, 0, out), 0);
    EXPECT_STREQ(out.c_str(), "");
    fake->attributeValue = std::string(300, 'v');
    EXPECT_EQ(getAttributeString(1, "", 5, 1, out), 0);
    EXPECT_EQ(out.size(), 300u);
    // The size question and the read carry the caller's read option.
    EXPECT_EQ(fake->readOptions, (std::vector<ViInt32>{0, 1, 1}));
    fake->readResult = 3;  // a warning is passed on unchanged
    EXPECT_EQ(getAttributeString(1, "", 5, 1, out), 3);
    // When the size question fails the old text is cleared, and -9 is the only code recorded; the
    // warning 3 before it was returned but not recorded.
    fake->sizeResult = -9;
    EXPECT_EQ(getAttributeString(1, "", 5, 1, out), -9);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(fake->errorInfoCodes, (std::vector<ViStatus>{-9}));
}

// With an empty services table each helper must test for its entry before calling it, and report
// kServiceMissing.
TEST(AttributeString, MissingServicesFailWithoutACall) {
    const IviServices previous = installIviServices(IviServices{});
    vuhtl::String out;
    EXPECT_EQ(getAttributeString(1, "", 5, 1, out), kServiceMissing);
    char buffer[8];
    EXPECT_EQ(getDriverSetupValue(1, "Model", sizeof buffer, buffer), kServiceMissing);
    EXPECT_EQ(startCalibrationSession(1, "pw"), kServiceMissing);
    // The table is shared by the whole process, so it must be put back for the tests that follow.
    installIviServices(previous);
}

// A status of 0 returns false, records nothing and leaves the caller's code at 7. Errors and
// warnings both return true and are recorded.
TEST(ErrorInfoFromStatus, GivesCodesAndTextToTheEngine) {
    ScopedFakeIvi fake;
    OwnedStatus clean;
    ViStatus code = 7;
    EXPECT_FALSE(setErrorInfoFromStatus(1, clean, 0, &code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(fake->errorInfoCodes.empty());

    OwnedStatus failed;
    VUSLID_RAISE(failed, vuslid::kBadOptionValue);
    EXPECT_TRUE(setErrorInfoFromStatus(1, failed, 0, &code));
    EXPECT_EQ(code, static_cast<ViStatus>(0xBFFA004C));
    OwnedStatus warning;
    warning.setCode(12);
    EXPECT_TRUE(setErrorInfoFromStatus(1, warning, 0, &code));
    EXPECT_EQ(fake->errorInfoCodes, (std::vector<ViStatus>{static_cast<ViStatus>(0xBFFA004C), 12}));
}

// The helper takes the session lock, fetches the driver object, starts the calibration and
// unlocks, whichever way the steps between end.
TEST(CalibrationSession, StartsOnTheDriverObjectUnderTheSessionLock) {
    ScopedFakeIvi fake;
    int driver = 0;
    fake->driverObject = &driver;
    // The code of a failed start is returned but not recorded again: the list checked further down
    // holds only the code for the absent driver object.
    EXPECT_EQ(startCalibrationSession(1, "pw"), static_cast<ViStatus>(0xBFFA0011));
    EXPECT_EQ(fake->calibrationPassword, "pw");
    // A warning of the read stays when the start succeeds.
    fake->driverObjectResult = 4;
    fake->calibrationResult = 0;
    EXPECT_EQ(startCalibrationSession(1, "pw"), 4);
    // No driver object.
    fake->driverObject = nullptr;
    fake->driverObjectResult = 0;
    EXPECT_EQ(startCalibrationSession(1, "pw"), static_cast<ViStatus>(0xBFFA1190));
    EXPECT_EQ(fake->errorInfoCodes, (std::vector<ViStatus>{static_cast<ViStatus>(0xBFFA1190)}));
    // Three calls have run by now, one failing in the start, one ending with a warning and one
    // without a driver object, and each released its lock.
    EXPECT_EQ(fake->locks, 3);
    EXPECT_EQ(fake->unlocks, 3);
    // A failed lock returns its code and unlocks nothing.
    fake->lockResult = -3;
    EXPECT_EQ(startCalibrationSession(1, "pw"), -3);
    EXPECT_EQ(fake->unlocks, 3);
}

// Sets the process locale for one scope.
class ScopedLocale {
  public:
    // A null name only asks for the current locale. The answer is copied into a string at once,
    // because the next setlocale call may overwrite the text it points to.
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
    }
    // The locale belongs to the whole process, so leaving the scope must restore it even when a
    // check returns early.
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

  private:
    std::string previous_;
};

// The conversion of locale text depends on the process locale, so it is set before the first call.
TEST(StringConversions, LocaleTextToUtf8AndWide) {
    ScopedLocale locale("C.UTF-8");
    OwnedStatus status;
    vuhtl::String utf8;
    vusstutf8::mbsToUtf8("plain", false, utf8, status);
    // The output is appended to, not replaced: the two calls together give "plain" followed by the
    // two bytes of the accented letter.
    vusstutf8::mbsToUtf8("\xC3\xA9", false, utf8, status);
    EXPECT_STREQ(utf8.c_str(), "plain\xC3\xA9");
    EXPECT_EQ(status.code, 0);
    // This failure gets its own status, so the shared one stays at 0 for the checks that follow.
    OwnedStatus asciiOnly;
    vusstutf8::mbsToUtf8("\xC3\xA9", true, utf8, asciiOnly);
    EXPECT_EQ(asciiOnly.code, -52002);

    vuhtl::String text;
    vuhtl::WString wide;
    vuslid::toWideString(text, wide, status);
    EXPECT_TRUE(wide.empty());
    // The bytes C3 A9 form one character in UTF-8, so three bytes of text become two wide
    // characters.
    text.assignCString("A\xC3\xA9", status);
    vuslid::toWideString(text, wide, status);
    EXPECT_EQ(std::wstring(wide.c_str()), L"A\u00E9");
    EXPECT_EQ(status.code, 0);
    // The byte FF cannot occur in UTF-8, so the conversion must raise an error instead of
    // producing a character.
    text.assignCString("\xFF", status);
    vuslid::toWideString(text, wide, status);
    const auto raised = vuslid::testing::readStatus(status);
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA914D));
    EXPECT_EQ(raised.errorConstant, "vumxl::kErrorCorvexCantUseStringDueToUnknownChar");
}

}  // namespace
}  // namespace vuscopecommon
