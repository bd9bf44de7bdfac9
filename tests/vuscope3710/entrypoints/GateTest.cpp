// The dispatching gate: lock, remote-session check, driver object, operation,
// unlock, and how their statuses merge; the lock-free FetchNL.
#include <functional>

#include "vuDavuvCommon/IviServices.h"

#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace {

using GateTest = RecordingSessionTest;

TEST_F(GateTest, PassesTheArgumentsAfterTheSessionInOrderAndReturnsTheOperationsStatus) {
    driver_.results["configureVertical"] = kWarningA;
    EXPECT_EQ(vuDavuv3710_ConfigureVertical(vi_, "0,1", 2.5, -0.5, 1, 10.0, VI_TRUE), kWarningA);
    ASSERT_EQ(driver_.calls.size(), 1u);
    EXPECT_EQ(driver_.calls[0].operation, "configureVertical");
    EXPECT_EQ(driver_.calls[0].arguments,
              (std::vector<std::string>{"\"0,1\"", "2.5", "-0.5", "1", "10", "1"}));
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), IviStandIn_CallCount("Ivi_UnlockSession"));
}

TEST_F(GateTest, ASessionWithoutDriverObjectRecords0xBFFA1190) {
    install(vi_, nullptr);
    ViInt32 count = 0;
    ViReal64 value = 0;
    const std::vector<std::function<ViStatus()>> calls = {
        [&] { return vuDavuv3710_Abort(vi_); },
        [&] { return vuDavuv3710_ActualNumWfms(vi_, "0", &count); },
        [&] { return vuDavuv3710_GetAttributeViReal64(vi_, "", 1250001, &value); },
        [&] { return vuDavuv3710_ConfigureMemory(vi_, 1, 2, 3); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(), kNoDriverObject);
        EXPECT_EQ(primaryError(vi_), kNoDriverObject);
    }
}

// FetchNL takes no session lock of its own (the engine's attribute read may
// still serialise with a holder of the lock) and never calls the driver
// object, which a close on another thread may be deleting: it answers the
// unsupported fetch itself, or 0xBFFA1190 without an object.
TEST_F(GateTest, FetchNLLooksForTheDriverObjectWithoutTheLockAndNeverCallsIt) {
    ViReal64 samples[4] = {};
    vu3710API_WaveformInfo info[1] = {};
    const int locks = IviStandIn_CallCount("Ivi_LockSession");
    const int checks = IviStandIn_CallCount("Ivi_GetAttributeViAddr");
    driver_.results["fetchNL"] = kWarningB;
    EXPECT_EQ(vuDavuv3710_FetchNL(vi_, "0", 1.0, 4, samples, info), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(primaryError(vi_), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_TRUE(driver_.calls.empty());
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViAddr"), checks + 1);  // no remote-session check

    install(vi_, nullptr);
    EXPECT_EQ(vuDavuv3710_FetchNL(vi_, "0", 1.0, 4, samples, info), kNoDriverObject);
    EXPECT_EQ(primaryError(vi_), kNoDriverObject);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), locks);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), IviStandIn_CallCount("Ivi_LockSession"));
}

TEST_F(GateTest, TheLocksWarningHidesTheOperationsWarning) {
    driver_.results["commit"] = kWarningB;
    IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
    EXPECT_EQ(vuDavuv3710_Commit(vi_), kWarningA);
    EXPECT_EQ(driver_.operations(), std::vector<std::string>{"commit"});
}

// The driver object is read through a read callback that adds a warning.
RecordingDriver* gWarnedObject = nullptr;
ViStatus readObjectWithWarning(ViSession, ViSession, ViConstString, ViAttr, ViAddr* value) {
    *value = gWarnedObject;
    return kWarningA;
}

TEST_F(GateTest, AnOperationErrorWinsOverTheAttributeReadsWarning) {
    const ViSession vi = newSession("");
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, vuscopecommon::kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                     nullptr, IVI_VAL_HIDDEN | IVI_VAL_NEVER_CACHE, readObjectWithWarning, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, vuscopecommon::kRemoteSessionManagerAttribute,
                                     "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr, IVI_VAL_HIDDEN, nullptr,
                                     nullptr),
              VI_SUCCESS);
    RecordingDriver driver;
    gWarnedObject = &driver;
    EXPECT_EQ(vuDavuv3710_Uncommit(vi), kWarningA);  // the read's warning when the operation succeeds
    driver.results["uncommit"] = kError;
    EXPECT_EQ(vuDavuv3710_Uncommit(vi), kError);
    EXPECT_EQ(driver.operations(), (std::vector<std::string>{"uncommit", "uncommit"}));
    gWarnedObject = nullptr;
}

TEST_F(GateTest, AnInvalidOrClosedSessionGivesTheLocksErrorAndNoOperation) {
    const ViSession closed = newSession("");
    ASSERT_EQ(Ivi_Dispose(closed), VI_SUCCESS);
    for (ViSession vi : {ViSession{0}, ViSession{0x7FFF1234}, closed}) {
        const ViStatus lockError = Ivi_LockSession(vi, VI_NULL);
        ASSERT_LT(lockError, 0);
        const int reads = IviStandIn_CallCount("Ivi_GetAttributeViAddr");
        EXPECT_EQ(vuDavuv3710_SendSWTrigger(vi), lockError);
        EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViAddr"), reads);
    }
    EXPECT_TRUE(driver_.calls.empty());
}

// The lock's error is left in the error information of no session (the
// session has none any more), where GetError finds it: on VI_NULL and on the
// dead handle.
TEST_F(GateTest, AGateOnAClosedSessionRecordsTheLocksErrorOnNoSession) {
    const ViSession closed = newSession("");
    ASSERT_EQ(Ivi_Dispose(closed), VI_SUCCESS);
    const ViStatus lockError = Ivi_LockSession(closed, VI_NULL);
    ASSERT_EQ(lockError, kNoDriverObject);  // the engine's invalid-session code
    for (ViSession reader : {ViSession{VI_NULL}, closed}) {
        SCOPED_TRACE(reader);
        Ivi_ClearErrorInfo(VI_NULL);
        EXPECT_EQ(vuDavuv3710_Abort(closed), lockError);
        ViStatus code = 0;
        ViChar text[512] = {};
        EXPECT_EQ(vuDavuv3710_GetError(reader, &code, sizeof text, text), VI_SUCCESS);
        EXPECT_EQ(code, lockError);
        EXPECT_NE(text[0], '\0');
        // Read and cleared.
        EXPECT_EQ(vuDavuv3710_GetError(VI_NULL, &code, sizeof text, text), VI_SUCCESS);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(GateTest, AFailingRemoteSessionCheckEndsTheCallBeforeTheOperation) {
    IviStandIn_SetNextResult("Ivi_GetAttributeViAddr", kError);  // the check's read of 1100131
    EXPECT_EQ(vuDavuv3710_Abort(vi_), kError);
    EXPECT_TRUE(driver_.calls.empty());
}

// An exception leaving an operation becomes a status at the export.
class ThrowingDriver : public RecordingDriver {
  public:
    ViStatus abort(ViSession) override { throw std::bad_alloc(); }
    ViStatus commit(ViSession) override { throw std::runtime_error("broken"); }
};

TEST_F(GateTest, AnExceptionOfTheOperationIsRecordedAndReturnedAsAStatus) {
    ThrowingDriver driver;
    install(vi_, &driver);
    EXPECT_EQ(vuDavuv3710_Abort(vi_), static_cast<ViStatus>(0xBFFF003C));
    EXPECT_EQ(primaryError(vi_), static_cast<ViStatus>(0xBFFF003C));
    Ivi_ClearErrorInfo(vi_);
    EXPECT_EQ(vuDavuv3710_Commit(vi_), static_cast<ViStatus>(0xBFFA4001));
    EXPECT_EQ(primaryError(vi_), static_cast<ViStatus>(0xBFFA4001));
}

// The exports the driver's helpers call back into are in the service table
// from the library's load.
TEST(DriverServices, HoldTheDriversOwnExports) {
    EXPECT_EQ(vuscopecommon::iviServices().getAttributeWithOptionsViString,
              &vuDavuv3710_GetAttributeWithOptionsViString);
    EXPECT_EQ(vuscopecommon::iviServices().getChannelName, &vuDavuv3710_GetChannelName);
}

}  // namespace
}  // namespace vutest
