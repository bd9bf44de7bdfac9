// Every export of the export table that takes a session, called through the
// table: each gate reaches its operation, the refused families refuse, and
// bad input (null outputs, negative and huge counts, no session, an invalid
// or a closed session) gives its status without a crash or a leak.
#include <climits>
#include <cstring>
#include <type_traits>

#include "entrypoints/ExportCalls.h"
#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace {

using vuscopecommon::DriverOperationKind;

// Arguments: pointers null (those at the positions of `nonNull`, bit n - 1
// for position n, point to zeroed scratch room), texts null, numbers `number`.
struct Filler {
    int64_t number = 0;
    unsigned long long nonNull = 0;
    template <typename T>
    T make(int position) const {
        if constexpr (std::is_pointer_v<T>) {
            alignas(16) static unsigned char scratch[4096];
            if ((nonNull >> (position - 1)) & 1u) {
                std::memset(scratch, 0, sizeof scratch);
                return reinterpret_cast<T>(scratch);
            }
            return nullptr;
        } else {
            return static_cast<T>(number);
        }
    }
};

const auto& exportCalls() { return vuexports::kExportCalls<Filler>; }

// The rows of the dispatching families (error reporting, the session's open
// and close, and the device queries, which use the cross-process session
// table, have rules and tests of their own).
bool dispatching(const vuexports::ExportCall<Filler>& row) {
    for (const char* own : {"Error reporting", "Session open and close", "Devices and open sessions"}) {
        if (std::strcmp(row.section, own) == 0) return false;
    }
    return true;
}

const vuscopecommon::DriverOperationRow* operationRow(const char* name) {
    for (const auto& row : vuscopecommon::kDriverOperations) {
        if (std::strcmp(row.name, name) == 0) return &row;
    }
    return nullptr;
}

class ExportFamiliesTest : public ExportSessionTest {};

TEST_F(ExportFamiliesTest, EveryGateReachesItsOperationOnce) {
    int gates = 0;
    for (const auto& row : exportCalls()) {
        if (row.body != vuexports::Body::Gate) continue;
        SCOPED_TRACE(row.name);
        ++gates;
        ASSERT_NE(operationRow(row.operation), nullptr);
        RecordingDriver driver;
        install(vi_, &driver);
        Filler filler{0, row.required};
        EXPECT_EQ(row.call(vi_, filler), VI_SUCCESS);
        EXPECT_EQ(driver.operations(), std::vector<std::string>{row.operation});
    }
    EXPECT_GT(gates, 0);
    install(vi_, nullptr);
}

TEST_F(ExportFamiliesTest, RefusedOperationsAnswerTheirStatusAndWithoutDriverObject0xBFFA1190) {
    BasicDriver driver;
    for (const auto& row : exportCalls()) {
        if (row.body != vuexports::Body::Gate) continue;
        const vuscopecommon::DriverOperationRow* operation = operationRow(row.operation);
        ASSERT_NE(operation, nullptr) << row.name;
        ViStatus expected = 0;
        bool recorded = true;
        switch (operation->kind) {
            case DriverOperationKind::NotSupported: expected = IVI_ERROR_FUNCTION_NOT_SUPPORTED; break;
            case DriverOperationKind::ConfigList: expected = static_cast<ViStatus>(0xBFFA40B0); break;
            case DriverOperationKind::Silent:
                expected = IVI_ERROR_FUNCTION_NOT_SUPPORTED;
                recorded = false;
                break;
            default: continue;
        }
        SCOPED_TRACE(row.name);
        Filler filler;
        install(vi_, &driver);
        Ivi_ClearErrorInfo(vi_);
        EXPECT_EQ(row.call(vi_, filler), expected);
        EXPECT_EQ(takeError(vi_).primary, recorded ? expected : 0);
        install(vi_, nullptr);
        EXPECT_EQ(row.call(vi_, filler), static_cast<ViStatus>(0xBFFA1190));
        EXPECT_EQ(takeError(vi_).primary, static_cast<ViStatus>(0xBFFA1190));
    }
}

TEST_F(ExportFamiliesTest, ExportSignalIgnoresItsThirdParameter) {
    RecordingDriver driver;
    install(vi_, &driver);
    EXPECT_EQ(vuDavuv3710_ExportSignal(vi_, 4, "anything", "PFI1"), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_ExportSignal(vi_, 4, nullptr, "PFI1"), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_ConfigureTriggerOutput(vi_, 4, "PFI1"), VI_SUCCESS);
    ASSERT_EQ(driver.calls.size(), 3u);
    for (const RecordedCall& call : driver.calls) {
        EXPECT_EQ(call.operation, "exportSignal");
        EXPECT_EQ(call.arguments, (std::vector<std::string>{"4", "\"PFI1\""}));
    }
    install(vi_, nullptr);
}

// The inherent utilities behind their exports on the device-independent layer.
TEST_F(ExportFamiliesTest, CalibrateRefusesOptionOneAndErrorQueryAnswersItsWarning) {
    BasicDriver driver;
    install(vi_, &driver);
    EXPECT_EQ(vuDavuv3710_Calibrate(vi_, "0", 1, 0.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(takeError(vi_).primary, IVI_ERROR_INVALID_VALUE);
    ViInt32 code = -1;
    ViChar message[256] = {};
    EXPECT_EQ(vuDavuv3710_error_query(vi_, &code, message), static_cast<ViStatus>(0x3FFC0104));
    EXPECT_EQ(code, 0);
    install(vi_, nullptr);
}

// Bad input across the families: no session, an unknown one and a closed one
// fail in the lock; a live session passes nulls, negative and huge numbers
// to the driver object, which must not crash on them.
TEST_F(ExportFamiliesTest, BadInputMatrix) {
    const ViSession closed = newSession("");
    ASSERT_EQ(Ivi_Dispose(closed), VI_SUCCESS);
    for (ViSession vi : {ViSession{0}, ViSession{0x7FFF1234}, closed}) {
        const ViStatus lockError = Ivi_LockSession(vi, VI_NULL);
        ASSERT_LT(lockError, 0);
        for (const auto& row : exportCalls()) {
            if (!dispatching(row) || std::strcmp(row.name, "FetchNL") == 0) continue;
            SCOPED_TRACE(row.name);
            Filler filler;
            // The one export that refuses without taking the lock.
            const bool locks = std::strcmp(row.name, "FetchMultiMinMaxWaveform") != 0;
            EXPECT_EQ(row.call(vi, filler), locks ? lockError : IVI_ERROR_FUNCTION_NOT_SUPPORTED);
        }
    }
    BasicDriver basic;
    for (int64_t number : {int64_t{0}, int64_t{-1}, int64_t{INT32_MIN}, int64_t{INT32_MAX}}) {
        for (cvuDavuvBase* driver : {static_cast<cvuDavuvBase*>(&basic), static_cast<cvuDavuvBase*>(nullptr)}) {
            install(vi_, driver);
            for (const auto& row : exportCalls()) {
                if (!dispatching(row)) continue;
                // The stub's acquisition never completes: a wait of -1 or
                // INT32_MAX ms would not return (the wait has tests of its own).
                if (driver != nullptr && std::strcmp(row.name, "WaitForAcquisitionToFinish") == 0)
                    continue;
                SCOPED_TRACE(row.name);
                Filler filler{number};
                const ViStatus status = row.call(vi_, filler);
                if (driver == nullptr && row.body == vuexports::Body::Gate) {
                    EXPECT_EQ(status, static_cast<ViStatus>(0xBFFA1190));
                }
                Ivi_ClearErrorInfo(vi_);
            }
        }
    }
    install(vi_, nullptr);
}

// Every required pointer of every export that takes the session first, null
// while the others are given and sizes are positive: 0xBFFA000F, recorded
// with the parameter's position (vi is 1) as secondary error.
TEST_F(ExportFamiliesTest, RequiredPointersThatAreNullAreRefusedNamingTheParameter) {
    BasicDriver driver;
    install(vi_, &driver);
    int rows = 0;
    for (const auto& row : exportCalls()) {
        for (int position = 1; position <= 64; ++position) {
            const unsigned long long bit = 1ull << (position - 1);
            if ((row.required & bit) == 0) continue;
            SCOPED_TRACE(testing::Message() << row.name << " parameter " << position);
            ++rows;
            Ivi_ClearErrorInfo(vi_);
            Filler filler{10, row.required & ~bit};
            EXPECT_EQ(row.call(vi_, filler), kNullPointer);
            const RecordedError recorded = takeError(vi_);
            EXPECT_EQ(recorded.primary, kNullPointer);
            EXPECT_EQ(recorded.secondary, Ivi_ParamPositionError(position + 1));
        }
    }
    // The families of the attribute reads, the acquisition status and the
    // error query are among them.
    for (const char* name : {"AcquisitionStatus", "GetError", "WSGetError", "GetAttributeViInt32",
                             "GetAttributeWithOptionsViString", "GetAttributeFlags"}) {
        bool found = false;
        for (const auto& row : exportCalls()) found = found || (std::strcmp(row.name, name) == 0 && row.required != 0);
        EXPECT_TRUE(found) << name;
    }
    EXPECT_GT(rows, 0);
    install(vi_, nullptr);
}

// The error text's size query (size 0) takes a null code and a null
// description, writes no code and leaves the error information in place.
TEST_F(ExportFamiliesTest, AnErrorTextSizeQueryMayPassANullCode) {
    for (const auto getError : {&vuDavuv3710_GetError, &vuDavuv3710_WSGetError}) {
        Ivi_SetErrorInfo(vi_, VI_TRUE, IVI_ERROR_INVALID_VALUE, 0, VI_NULL);
        const ViStatus needed = getError(vi_, nullptr, 0, nullptr);
        ASSERT_GT(needed, 1);
        ViStatus code = 0;
        std::vector<ViChar> text(static_cast<size_t>(needed));
        EXPECT_EQ(getError(vi_, &code, needed, text.data()), VI_SUCCESS);
        EXPECT_EQ(code, IVI_ERROR_INVALID_VALUE);
        EXPECT_EQ(std::strlen(text.data()) + 1, static_cast<size_t>(needed));
    }
}

}  // namespace
}  // namespace vutest
