// The exports that hand a call to the IVI engine: statuses passed through
// unchanged, the null-buffer checks of the record exports, the lock they take
// or do not take, and the reset with the default setup.
#include <cstring>
#include <string>

#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace {

using PassThroughTest = RecordingSessionTest;

int locks() {
    return IviStandIn_CallCount("Ivi_LockSession");
}
int unlocks() {
    return IviStandIn_CallCount("Ivi_UnlockSession");
}

TEST_F(PassThroughTest, PlainExportsReturnTheEngineStatusUnchanged) {
    struct Case {
        const char* engineFunction;
        // Gives all exports one signature, so the two that take a lock flag are wrapped in lambdas
        // that pass VI_NULL for it.
        ViStatus (*call)(ViSession);
    };
    const Case cases[] = {
        {"Ivi_InvalidateAllAttributes", &vuDavuv3710_InvalidateAllAttributes},
        {"Ivi_ClearInterchangeWarnings", &vuDavuv3710_ClearInterchangeWarnings},
        {"Ivi_ResetInterchangeCheck", &vuDavuv3710_ResetInterchangeCheck},
        {"Ivi_LockSession", [](ViSession vi) { return vuDavuv3710_LockSession(vi, VI_NULL); }},
        {"Ivi_UnlockSession", [](ViSession vi) { return vuDavuv3710_UnlockSession(vi, VI_NULL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineFunction);
        for (ViStatus forced : {kWarningA, kError}) {
            // A forced result serves one call only. The call after the loop is therefore back to
            // success without any reset.
            IviStandIn_SetNextResult(c.engineFunction, forced);
            EXPECT_EQ(c.call(vi_), forced);
        }
        EXPECT_EQ(c.call(vi_), VI_SUCCESS);
        EXPECT_EQ(primaryError(vi_), 0) << "nothing recorded";
        EXPECT_LT(c.call(0x7FFF1234), 0);
    }
}

TEST_F(PassThroughTest, LockAndUnlockTrackTheCallersFlag) {
    ViBoolean hasLock = VI_FALSE;
    EXPECT_EQ(vuDavuv3710_LockSession(vi_, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_TRUE);
    EXPECT_EQ(vuDavuv3710_UnlockSession(vi_, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_FALSE);
}

// Size 0 with a null buffer asks for the needed size. An empty record needs 1 byte for the
// terminator, and that positive number is both returned and recorded as the primary error until
// the next successful call clears it.
TEST_F(PassThroughTest, CoercionRecordSizeQueryReturnsAndRecordsTheNeededSize) {
    const int lockedBefore = locks();
    const ViStatus needed = vuDavuv3710_GetNextCoercionRecord(vi_, 0, nullptr);
    EXPECT_EQ(needed, 1) << "an empty list gives the empty text";
    EXPECT_EQ(locks() - lockedBefore, 1);
    EXPECT_EQ(unlocks(), locks());
    EXPECT_EQ(primaryError(vi_), needed);

    char record[16] = "stale";
    EXPECT_EQ(vuDavuv3710_GetNextCoercionRecord(vi_, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "");
    EXPECT_EQ(primaryError(vi_), 0);
}

// The buffer is the third parameter, after session and size. Size 0 is left out because there a
// null buffer is a valid size query; 10 and -1 show that any other size is refused, negative ones
// included.
TEST_F(PassThroughTest, NullRecordBuffersGive0xBFFA000FAtPositionThree) {
    struct Case {
        const char* name;
        ViStatus (*call)(ViSession, ViInt32, ViChar*);
        int elaboration;
        int locksTaken;
    };
    const Case cases[] = {
        {"GetNextCoercionRecord", &vuDavuv3710_GetNextCoercionRecord, 3179, 1},
        {"GetNextInterchangeWarning", &vuDavuv3710_GetNextInterchangeWarning, 3180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ViInt32 size : {10, -1}) {
            const int lockedBefore = locks();
            const int engineBefore = IviStandIn_CallCount("Ivi_GetNextCoercionString") +
                                     IviStandIn_CallCount("Ivi_GetNextInterchangeCheckString");
            EXPECT_EQ(c.call(vi_, size, nullptr), kNullPointer);
            EXPECT_EQ(locks() - lockedBefore, c.locksTaken);
            EXPECT_EQ(unlocks(), locks());
            EXPECT_EQ(IviStandIn_CallCount("Ivi_GetNextCoercionString") +
                          IviStandIn_CallCount("Ivi_GetNextInterchangeCheckString"),
                      engineBefore)
                << "the engine is not asked";
            const RecordedError error = takeError(vi_);
            EXPECT_EQ(error.primary, kNullPointer);
            EXPECT_EQ(error.secondary, Ivi_ParamPositionError(3));
            vuhtl::String text;
            // The expected text is read through the same lookup by number, so the test does not
            // depend on its wording. The check for a non-empty text rules out that two empty
            // strings match.
            ASSERT_GE(vumxlDavuvElaborations::getElaborationString(vi_, c.elaboration, text), 0);
            EXPECT_EQ(error.elaboration, std::string(text.c_str()));
            EXPECT_FALSE(error.elaboration.empty());
        }
    }
}

TEST_F(PassThroughTest, InterchangeWarningPassesTheEngineStatusAndRecordsIt) {
    IviStandIn_SetNextResult("Ivi_GetNextInterchangeCheckString", kError);
    char warning[32] = {};
    EXPECT_EQ(vuDavuv3710_GetNextInterchangeWarning(vi_, sizeof warning, warning), kError);
    EXPECT_EQ(primaryError(vi_), kError);
    EXPECT_EQ(vuDavuv3710_GetNextInterchangeWarning(vi_, 0, nullptr), 1);
    EXPECT_EQ(primaryError(vi_), 1);
}

// An error from the lock ends the call with that error. A warning means the lock is held, so the
// call goes on, must unlock, and returns the warning although the engine reports success.
TEST_F(PassThroughTest, CoercionRecordLockFailureIsRecordedAndReturned) {
    IviStandIn_SetNextResult("Ivi_LockSession", kError);
    char record[16] = {};
    EXPECT_EQ(vuDavuv3710_GetNextCoercionRecord(vi_, sizeof record, record), kError);
    EXPECT_EQ(primaryError(vi_), kError);
    IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
    EXPECT_EQ(vuDavuv3710_GetNextCoercionRecord(vi_, sizeof record, record), kWarningA)
        << "the lock's warning wins over the engine's success";
    EXPECT_EQ(unlocks(), locks());
}

// The reset's status comes first: an error stops the sequence before the default setup, and its
// warning outlasts a later warning (A with B gives A). After a good reset, an error from the
// default setup is returned.
TEST_F(PassThroughTest, ResetWithDefaultsAppliesTheDefaultSetupOnlyAfterAGoodReset) {
    struct Case {
        ViStatus reset;
        ViStatus defaults;
        ViStatus expected;
        int defaultSetups;
    };
    const Case cases[] = {
        {VI_SUCCESS, VI_SUCCESS, VI_SUCCESS, 1},
        {kWarningA, kWarningB, kWarningA, 1},
        {VI_SUCCESS, kError, kError, 1},
        {kError, VI_SUCCESS, kError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reset);
        driver_.calls.clear();
        // Unlike the engine's forced results, this entry stays in force until it is replaced or
        // cleared, hence the clear at the end of the test.
        driver_.results["reset"] = c.reset;
        const int appliedBefore = IviStandIn_CallCount("Ivi_ApplyDefaultSetup");
        if (c.defaults != VI_SUCCESS) IviStandIn_SetNextResult("Ivi_ApplyDefaultSetup", c.defaults);
        EXPECT_EQ(vuDavuv3710_ResetWithDefaults(vi_), c.expected);
        EXPECT_EQ(IviStandIn_CallCount("Ivi_ApplyDefaultSetup") - appliedBefore, c.defaultSetups);
        EXPECT_EQ(unlocks(), locks());
        bool reset = false;
        for (const std::string& operation : driver_.operations())
            reset = reset || operation == "reset";
        EXPECT_TRUE(reset);
        // Removes the recorded error so that it cannot carry over into the next case.
        Ivi_ClearErrorInfo(vi_);
    }
    driver_.results.clear();
}

// Without the lock neither the driver nor the default setup may be reached, as either would change
// a session that the call does not hold.
TEST_F(PassThroughTest, ResetWithDefaultsWithoutLockDoesNothingElse) {
    IviStandIn_SetNextResult("Ivi_LockSession", kError);
    EXPECT_EQ(vuDavuv3710_ResetWithDefaults(vi_), kError);
    EXPECT_TRUE(driver_.operations().empty());
    EXPECT_EQ(IviStandIn_CallCount("Ivi_ApplyDefaultSetup"), 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), IviStandIn_CallCount("Ivi_LockSession"));
}

}  // namespace
}  // namespace vutest
