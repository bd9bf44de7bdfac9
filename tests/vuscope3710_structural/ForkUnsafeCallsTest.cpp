// The structural side of the rule that no call a fork could find under way
// with a lock of the C library taken (a load or unload, a symbol look-up, a
// walk of the loaded objects, a named semaphore's open or close, a group
// look-up, a first-use static, a call into the system-configuration library)
// runs outside a lock of its library's fork order, and that the libraries
// draw nothing from rand or random. The program runs with a library
// preloaded (ForkUnsafeCalls.cpp) that attributes each such call to the
// library that made it and asks that library whether the calling thread holds
// a lock of its fork order; each scenario of the table runs once, armed, and
// fails on any call found, naming it. The libraries' own initialisers and the
// exit handlers' unloads are outside the scenarios.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ForkUnsafeCalls.h"
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope_standin.h"
#include "vusysapi_standin.h"

namespace {

constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr const char* kSameProcess = "Simulate=0,DriverSetup=AutoCloseBehavior:SameProcess";
constexpr const char* kAnyProcess = "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess";
constexpr ViStatus kInvalidParameter = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViInt32 kSamples = 1000;

ViSession open(const char* options) {
    ViSession vi = VI_NULL;
    EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                          options, &vi),
              0)
        << options << ": " << errorText(VI_NULL);
    return vi;
}

void close(ViSession vi) {
    EXPECT_EQ(vuDavuv3710_close(vi), 0) << errorText(VI_NULL);
}

// Opens a session, uses it (when use is not null) and closes it.
void onASession(const char* options, void (*use)(ViSession)) {
    if (const ViSession vi = open(options); vi != VI_NULL) {
        if (use != nullptr) use(vi);
        close(vi);
    }
}

// A session with channel 0 enabled, an acquisition of kSamples initiated.
void initiate(ViSession vi) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 50.0, 1, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
}

void fetchAndMeasure(ViSession vi) {
    initiate(vi);
    std::vector<ViReal64> samples(kSamples);
    ViInt32 actual = 0;
    ViReal64 initialX = 0.0, increment = 0.0;
    EXPECT_EQ(vuDavuv3710_FetchWaveform(vi, "0", kSamples, samples.data(), &actual, &initialX,
                                        &increment),
              0)
        << errorText(vi);
    std::vector<ViReal64> spectrum(kSamples);
    vu3710API_WaveformInfo info{};
    EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_AMPLITUDE_SPECTRUM,
                                                kSamples, spectrum.data(), &info),
              0)
        << errorText(vi);
    EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_FIR_WINDOWED_FILTER,
                                                kSamples, spectrum.data(), &info),
              0)
        << errorText(vi);
    ViReal64 mid = 0.0;
    EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_MID_REF_VOLTS, &mid), 0)
        << errorText(vi);
}

void exportAndImport(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    ASSERT_GT(needed, 0) << errorText(vi);
    std::vector<ViInt8> buffer(static_cast<size_t>(needed));
    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0)
        << errorText(vi);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0)
        << errorText(vi);
}

// The reads of the device's records in the system-configuration library
// that an open session makes: its calibrations' temperatures and dates, and
// its self-test.
void readDeviceRecords(ViSession vi) {
    ViReal64 temperature = 0.0;
    EXPECT_EQ(vuDavuv3710_CalFetchTemperature(vi, 0, &temperature), 0) << errorText(vi);
    EXPECT_EQ(temperature, 31.5);  // the stand-in's self-calibration temperature
    ViInt32 year = 0, month = 0, day = 0;
    EXPECT_EQ(vuDavuv3710_CalFetchDate(vi, 1, &year, &month, &day), 0) << errorText(vi);
    ViInt16 result = -1;
    ViChar message[256] = "";
    EXPECT_EQ(vuDavuv3710_self_test(vi, &result, message), 0) << errorText(vi);
}

// A scenario's calls, on a session of its own where it needs one.
struct Scenario {
    const char* name;
    void (*run)();
};

const Scenario kScenarios[] = {
    {"SimulatedOpenAndClose", [] { onASession(kSimulated, nullptr); }},
    {"SameProcessOpenAndCloseOnTheBoard", [] { onASession(kSameProcess, nullptr); }},
    {"AnyProcessOpenAndCloseOnTheBoard", [] { onASession(kAnyProcess, nullptr); }},
    {"ASecondOpenOfTheBoardClosesTheFirst",
     [] {
         const ViSession first = open(kSameProcess);
         const ViSession second = open(kSameProcess);
         if (second != VI_NULL) close(second);
         vuDavuv3710_close(first);  // closed by the second open: its handle is dead
     }},
    {"TheProcesssLastCloseAfterTwoSessions",
     [] {
         const ViSession real = open(kAnyProcess);
         const ViSession simulated = open(kSimulated);
         if (real != VI_NULL) close(real);
         if (simulated != VI_NULL) close(simulated);
     }},
    {"DeviceRecordReadsOnTheBoard", [] { onASession(kSameProcess, readDeviceRecords); }},
    {"FetchAndMeasureSimulated", [] { onASession(kSimulated, fetchAndMeasure); }},
    {"FetchAndMeasureOnTheBoard", [] { onASession(kSameProcess, fetchAndMeasure); }},
    {"ExportAndImportSimulated", [] { onASession(kSimulated, exportAndImport); }},
    {"ExportAndImportOnTheBoard", [] { onASession(kSameProcess, exportAndImport); }},
    {"AutoSetup",
     [] {
         VuScopeStandIn_Reset();
         if (const ViSession vi = open(kSimulated); vi != VI_NULL) {
             const ViStatus status = vuDavuv3710_AutoSetup(vi);
             EXPECT_TRUE(status == 0 || status == static_cast<ViStatus>(0x3FFA4004))
                 << status << " " << errorText(vi);
             close(vi);
         }
     }},
    {"WSForms",
     [] {
         ViChar text[512] = "";
         EXPECT_EQ(vuDavuv3710_WSGetErrorMessage(VI_NULL, kInvalidParameter, sizeof text, text), 0);
         EXPECT_NE(text[0], '\0');
         ViSession vi = VI_NULL;
         ASSERT_EQ(vuDavuv3710_WSInitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                                 kSimulated, &vi, sizeof text, text),
                   0)
             << text;
         ViStatus code = 0;
         EXPECT_EQ(vuDavuv3710_WSGetError(vi, &code, sizeof text, text), 0);
         EXPECT_EQ(vuDavuv3710_WSClose(vi, sizeof text, text), 0) << text;
     }},
    {"RefusalsAndTexts",
     [] {
         ViSession vi = VI_NULL;
         EXPECT_NE(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI9Slot9"), VI_FALSE, VI_TRUE,
                                               "Simulate=0", &vi),
                   0);
         ViStatus code = 0;
         ViChar text[1024] = "";
         EXPECT_EQ(vuDavuv3710_GetError(VI_NULL, &code, sizeof text, text), 0);
         EXPECT_NE(code, 0);
         EXPECT_EQ(vuDavuv3710_GetErrorMessage(VI_NULL, kInvalidParameter, sizeof text, text), 0);
         EXPECT_NE(text[0], '\0');
         if (const ViSession simulated = open(kSimulated); simulated != VI_NULL) {
             EXPECT_NE(vuDavuv3710_ConfigureVertical(simulated, "7", 10.0, 0.0,
                                                     VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                       0);
             EXPECT_EQ(vuDavuv3710_GetErrorMessage(simulated, kInvalidParameter, sizeof text, text), 0);
             EXPECT_EQ(vuDavuv3710_error_message(simulated, kInvalidParameter, text), 0);
             close(simulated);
         }
     }},
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Each entry of the system-configuration stand-in, checked as the
// interposed calls are.
void checkSystemConfigurationEntry(const char* entry, const void* caller) {
    vu_fork_unsafe_calls_check(entry, caller);
}

class ForkUnsafeCalls : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        ASSERT_NE(vu_fork_unsafe_calls_arm, nullptr)
            << "run with LD_PRELOAD naming the build's libvu_fork_unsafe_calls.so (ctest does)";
        expectStandInEnvironment();
        resetStandIns();
        vusys::standin::setEntryHook(checkSystemConfigurationEntry);
    }
    void TearDown() override {
        vusys::standin::setEntryHook(nullptr);
        resetStandIns();
    }
};

TEST_P(ForkUnsafeCalls, RunOnlyInsideALockOfTheCallersForkOrder) {
    char why[256] = "";
    ASSERT_TRUE(vu_fork_unsafe_calls_arm(why, sizeof why)) << why;
    GetParam().run();
    const std::size_t found = vu_fork_unsafe_calls_disarm();
    std::size_t listed = 0;
    for (VuForkUnsafeCall call{}; listed < found && vu_fork_unsafe_call(listed, &call); ++listed) {
        ADD_FAILURE() << GetParam().name << ": " << call.function << " from " << call.library
                      << " (+0x" << std::hex << call.offset << std::dec << ") outside its fork order";
    }
    EXPECT_EQ(found, listed) << GetParam().name << ": calls found beyond those listed";
}

// The interposer's own check: a call that the driver makes (its address is
// one of the driver's) from this thread, which holds none of its locks, is
// recorded with the driver's name; after the disarming nothing is.
TEST(ForkUnsafeCallsRecorder, RecordsACallFromALibraryOutsideItsLocksWithTheLibrarysName) {
    ASSERT_NE(vu_fork_unsafe_calls_arm, nullptr);
    const void* inDriver = dlsym(RTLD_DEFAULT, "vuDavuv3710_close");
    ASSERT_NE(inDriver, nullptr);
    char why[256] = "";
    ASSERT_TRUE(vu_fork_unsafe_calls_arm(why, sizeof why)) << why;
    vu_fork_unsafe_calls_check("probe", inDriver);
    vu_fork_unsafe_calls_check("probe from the program", why);
    ASSERT_EQ(vu_fork_unsafe_calls_disarm(), 1u);
    VuForkUnsafeCall call{};
    ASSERT_TRUE(vu_fork_unsafe_call(0, &call));
    EXPECT_STREQ(call.function, "probe");
    EXPECT_STREQ(call.library, "libvuscope3710");
    vu_fork_unsafe_calls_check("probe", inDriver);
    EXPECT_EQ(vu_fork_unsafe_calls_disarm(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ForkUnsafeCalls, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
