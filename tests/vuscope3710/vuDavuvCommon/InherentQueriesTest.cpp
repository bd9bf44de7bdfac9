// Error and revision queries, the self-test text and calibration.
#include "vuDavuvCommon/InherentQueries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/vuDavuvCommon/QueryDriverTesting.h"

namespace vuscopecommon {
namespace inherent_queries_test {

namespace {

// The two warnings differ so that a test can tell which of them was returned when both occur.
constexpr ViStatus kLockWarning = 0x3FFA0002;
constexpr ViStatus kWarning = 0x3FFA0001;
constexpr ViSession kInvalidSession = 4242;

// Looks the text up through the session, so expectations follow the message files, including those
// that setMessage writes.
std::string message(ViSession vi, int code) {
    vuhtl::String text;
    vumxlDavuvElaborations::getElaborationString(vi, code, text);
    return text.c_str();
}

// A query buffer followed by guard bytes that must stay untouched.
struct GuardedBuffer {
    // The '#' fill serves two checks: an unchanged first character shows that no text was written,
    // and the 8 bytes behind the buffer reveal a write past its end.
    ViChar bytes[kQueryBufferSize + 8];
    GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
    ViChar* data() { return bytes; }
    bool guardIntact() const {
        for (size_t i = kQueryBufferSize; i < sizeof bytes; ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

class InherentQueries : public vutest::DriverSessionTest {
  protected:
    // Replaces the English text of a numbered message in the session's files.
    void setMessage(int code, const std::string& text) {
        // The file holds just this one message, and the text goes in unescaped, so it must not
        // contain XML's special characters.
        const std::string file =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vudocument>\n"
            "<vuerror code=\"" +
            std::to_string(code) + "\">\n" + text + "\n</vuerror>\n</vudocument>\n";
        // The same file goes to both folders, so the text is found whichever of them the lookup
        // reads.
        for (const char* path :
             {"errors/English/vuDavuv.err", "mierrors/vuDavuv/English/vuDavuv.err"})
            share_.write(path, file);
    }
    // Writes the attributes that revision_query reads back. A failed ASSERT leaves only this
    // helper, not the calling test.
    void setRevisions(const std::string& driver, const std::string& firmware) {
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kDriverRevisionAttribute, 0, driver.c_str()),
                  VI_SUCCESS);
        ASSERT_EQ(
            Ivi_SetAttributeViString(vi_, "", kFirmwareRevisionAttribute, 0, firmware.c_str()),
            VI_SUCCESS);
    }
    // A null argument is reported three ways: as the result, as the primary code, and by its
    // parameter position in the secondary code. The session itself is parameter 1, so the first
    // output is 2.
    static void expectNullArgument(ViSession vi, ViStatus result, ViInt32 position,
                                   int elaboration) {
        EXPECT_EQ(result, kNullPointer);
        const vutest::RecordedError r = takeError(vi);
        EXPECT_EQ(r.primary, kNullPointer);
        EXPECT_EQ(r.secondary, Ivi_ParamPositionError(position));
        EXPECT_EQ(r.elaboration, message(vi, elaboration));
    }

    vutest::QueryDriver driver_;
};

TEST_F(InherentQueries, ErrorQueryReportsNoErrorWithAWarning) {
    ViInt32 code = 99;
    GuardedBuffer text;
    EXPECT_EQ(driver_.error_query(vi_, &code, text.data()), kErrorQueryNotSupported);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text.data(), message(vi_, 3095));
    EXPECT_EQ(takeError(vi_).primary, kErrorQueryNotSupported);
    // Holds only if every lock taken was released, whatever the setup did before.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), IviStandIn_CallCount("Ivi_UnlockSession"));

    // The lock's warning comes first.
    IviStandIn_SetNextResult("Ivi_LockSession", kLockWarning);
    EXPECT_EQ(error_query(vi_, &code, text.data()), kLockWarning);
}

TEST_F(InherentQueries, ErrorQueryArguments) {
    ViInt32 code = 99;
    ViChar text[kQueryBufferSize];
    expectNullArgument(vi_, error_query(vi_, nullptr, text), 2, 3093);
    expectNullArgument(vi_, error_query(vi_, &code, nullptr), 3, 3094);
    // The second call had a valid code pointer, so the arguments are checked before anything is
    // written.
    EXPECT_EQ(code, 99);
}

TEST_F(InherentQueries, SessionsTheEngineDoesNotKnow) {
    // A handle that was valid once, next to 0 and a number that was never handed out.
    const ViSession closed = newSession("");
    ASSERT_EQ(Ivi_Dispose(closed), VI_SUCCESS);
    const int unlocks = IviStandIn_CallCount("Ivi_UnlockSession");
    for (const ViSession vi : {ViSession{0}, kInvalidSession, closed}) {
        SCOPED_TRACE(vi);
        // The lock's error: nothing written, nothing run, nothing unlocked.
        ViInt32 code = 99;
        GuardedBuffer a;
        GuardedBuffer b;
        // Only the sign is checked, because the code is the engine's own.
        EXPECT_LT(error_query(vi, &code, a.data()), 0);
        EXPECT_LT(revision_query(vi, a.data(), b.data()), 0);
        EXPECT_LT(calibrate(driver_, vi, "0", 0, 0.0), 0);
        EXPECT_EQ(code, 99);
        EXPECT_EQ(a.data()[0], '#');
        EXPECT_EQ(b.data()[0], '#');
        EXPECT_TRUE(driver_.calls.empty());
    }
    // A lock that failed must not be paired with an unlock.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), unlocks);
}

// A message that is too long is cut and the call still succeeds, whereas revision_query refuses an
// overlong text.
TEST_F(InherentQueries, LongTranslatedTextsAreCutToTheQueryBuffer) {
    const std::string longText(300, 'x');
    setMessage(3095, longText);
    ViInt32 code = 99;
    GuardedBuffer text;
    EXPECT_EQ(error_query(vi_, &code, text.data()), kErrorQueryNotSupported);
    // 255 characters of the 300, which leaves one place for the terminator.
    EXPECT_EQ(std::strlen(text.data()), 255u);
    EXPECT_TRUE(text.guardIntact());

    setMessage(3098, longText);
    GuardedBuffer selfTest;
    ViInt16 result = -1;
    EXPECT_EQ(setSelfTestResult(vi_, VI_TRUE, &result, selfTest.data()), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(selfTest.data()), longText.substr(0, 255));
    EXPECT_TRUE(selfTest.guardIntact());
}

TEST_F(InherentQueries, RevisionQueryCopiesBothTexts) {
    setRevisions("2.1.0", "fw 7");
    GuardedBuffer driverRevision;
    GuardedBuffer firmwareRevision;
    EXPECT_EQ(driver_.revision_query(vi_, driverRevision.data(), firmwareRevision.data()), 0);
    EXPECT_STREQ(driverRevision.data(), "2.1.0");
    EXPECT_STREQ(firmwareRevision.data(), "fw 7");

    // Exactly 255 characters fit; one more does not.
    setRevisions(std::string(255, 'd'), "fw");
    EXPECT_EQ(revision_query(vi_, driverRevision.data(), firmwareRevision.data()), 0);
    EXPECT_EQ(std::strlen(driverRevision.data()), 255u);
    EXPECT_TRUE(driverRevision.guardIntact());
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        const std::string tooLong(256, 'r');
        // One text is too long at a time, so each of the two copies is shown to check its own
        // length.
        setRevisions(which == 0 ? tooLong : "1", which == 0 ? "1" : tooLong);
        EXPECT_EQ(revision_query(vi_, driverRevision.data(), firmwareRevision.data()),
                  kQueryTextTooLong);
        EXPECT_EQ(takeError(vi_).primary, kQueryTextTooLong);
        EXPECT_TRUE(driverRevision.guardIntact());
        EXPECT_TRUE(firmwareRevision.guardIntact());
    }

    setRevisions("1", "2");
    IviStandIn_SetNextResult("Ivi_LockSession", kLockWarning);
    EXPECT_EQ(revision_query(vi_, driverRevision.data(), firmwareRevision.data()), kLockWarning);
    // The texts were replaced just before, so "2" proves that the copy still happens under a lock
    // warning.
    EXPECT_STREQ(firmwareRevision.data(), "2");
}

TEST_F(InherentQueries, RevisionQueryArgumentsAndEngineErrors) {
    ViChar a[kQueryBufferSize];
    ViChar b[kQueryBufferSize];
    // The message numbers run against the parameter order: the driver text, parameter 2, has 3097
    // and the firmware text, parameter 3, has 3096.
    expectNullArgument(vi_, revision_query(vi_, nullptr, b), 2, 3097);
    expectNullArgument(vi_, revision_query(vi_, a, nullptr), 3, 3096);
    IviStandIn_SetNextResult("Ivi_GetAttributeViString", -11);
    // The engine's error is handed on unchanged.
    EXPECT_EQ(revision_query(vi_, a, b), -11);
}

// Turns a passed flag into the result number, with the sense reversed: VI_TRUE gives 0 and
// VI_FALSE gives 1.
TEST_F(InherentQueries, SelfTestResultAndItsText) {
    ViInt16 result = -1;
    ViChar text[kQueryBufferSize];
    EXPECT_EQ(setSelfTestResult(vi_, VI_TRUE, &result, text), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, message(vi_, 3098));
    EXPECT_EQ(setSelfTestResult(vi_, VI_FALSE, &result, text), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, message(vi_, 3099));
    // A failed self-test is a result and not an error: the call returned 0 and nothing was
    // recorded.
    EXPECT_EQ(takeError(vi_).primary, 0);

    EXPECT_EQ(setSelfTestResult(vi_, VI_TRUE, nullptr, text), kNullPointer);
    EXPECT_EQ(setSelfTestResult(vi_, VI_TRUE, &result, nullptr), kNullPointer);
    takeError(vi_);
}

TEST_F(InherentQueries, CalibrateRunsSelfCalibrationThenReset) {
    EXPECT_EQ(driver_.calibrate(vi_, "0,1", 0, 5.0), 0);
    // The calibration must come before the reset, and both run within a balanced lock.
    EXPECT_EQ(driver_.calls, (std::vector<std::string>{"calSelfCalibrate 0,1 0", "reset"}));
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), IviStandIn_CallCount("Ivi_UnlockSession"));

    driver_.calls.clear();
    // The third argument accepts 0 in the call above; 1 is refused before the driver is asked to
    // do anything.
    EXPECT_EQ(calibrate(driver_, vi_, "", 1, 0.0), kInvalidValue);
    EXPECT_TRUE(driver_.calls.empty());
    EXPECT_EQ(takeError(vi_).primary, kInvalidValue);
}

TEST_F(InherentQueries, CalibrateStatuses) {
    // Keeps apart what the call returns and what it records. An error is returned ahead of any
    // warning; among warnings the first wins, in the order lock, calibration, reset. Only the
    // calibration's status is recorded: a reset error of -6 after a calibration warning returns -6
    // but records the warning.
    struct Case {
        const char* name;
        ViStatus lock, calibration, reset;
        ViStatus result;
        bool resetRuns;
        ViStatus recorded;
    };
    const Case cases[] = {
        {"calibration error skips the reset", 0, -5, 0, -5, false, -5},
        {"calibration warning", 0, kWarning, 0, kWarning, true, kWarning},
        {"calibration warning before a reset warning", 0, kWarning, 0x3FFA0003, kWarning, true,
         kWarning},
        {"reset warning", 0, 0, 0x3FFA0003, 0x3FFA0003, true, 0},
        {"reset error after a warning", 0, kWarning, -6, -6, true, kWarning},
        {"reset error is not recorded", 0, 0, -6, -6, true, 0},
        {"lock warning first", kLockWarning, kWarning, 0, kLockWarning, true, kWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_.calls.clear();
        driver_.calibrationResult = c.calibration;
        driver_.resetResult = c.reset;
        if (c.lock != 0) IviStandIn_SetNextResult("Ivi_LockSession", c.lock);
        EXPECT_EQ(calibrate(driver_, vi_, "0", 0, 0.0), c.result);
        // An error from the calibration stops before the reset, while a warning lets it run.
        EXPECT_EQ(driver_.calls.size(), c.resetRuns ? 2u : 1u);
        // Rows that expect 0 follow rows that recorded a warning, so no row's error may survive
        // into the next.
        EXPECT_EQ(takeError(vi_).primary, c.recorded);
    }
}

}  // namespace

}  // namespace inherent_queries_test
}  // namespace vuscopecommon
