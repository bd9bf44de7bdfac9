// The structural side of the rule that no lock is held across a fork by
// another thread: a thread takes a process-wide lock (one that no session
// owns) only inside a lock that its library's fork handlers hold, unless the
// fork handlers hold that lock itself; a platform library's code (and the
// runtime below it) runs only inside a fork-held lock of the three
// libraries; the C library's calls whose internal locks a fork does not renew
// (loads, symbol look-ups, named semaphores, user, group and address
// look-ups, first-use statics, the time-zone functions, locales, the
// environment, and calls into the system-configuration library) run only
// there too, and the libraries draw nothing from rand or random; the three
// libraries' fork-held locks are entered in the fork's order. And a
// separate check: each stand-in's prepare handler takes every process-wide
// mutex of that stand-in.
//
// The program runs with a library preloaded (LockWatch.cpp) that watches
// every lock, those C library calls and the sessions' memory, and learns the
// fork-held locks at each fork the test makes. Each scenario of the table
// runs on a thread of its own between two such forks, armed, and fails on
// anything found, naming it. The libraries' own initialisers and the exit
// handlers are outside the scenarios.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LockWatch.h"
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuv3710_aux.h"
#include "vuscope_standin.h"
#include "vusysapi_standin.h"

namespace {

constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr const char* kSameProcess = "Simulate=0,DriverSetup=AutoCloseBehavior:SameProcess";
constexpr const char* kAnyProcess = "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess";
constexpr ViStatus kInvalidParameter = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViInt32 kSamples = 1000;

// Marks a session's open or close for the watch (the memory it allocates
// or frees) for the length of the object.
class SessionPhase {
  public:
    explicit SessionPhase(int phase) { vu_lock_watch_session_phase(phase); }
    ~SessionPhase() { vu_lock_watch_session_phase(kVuNoSessionCall); }
    SessionPhase(const SessionPhase&) = delete;
    SessionPhase& operator=(const SessionPhase&) = delete;
};

ViSession open(const char* options, const char* resource = "PXI1Slot2") {
    ViSession vi = VI_NULL;
    ViStatus status = 0;
    {
        SessionPhase opening(kVuSessionOpening);
        status = vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_TRUE,
                                             options, &vi);
    }
    EXPECT_EQ(status, 0) << options << ": " << errorText(VI_NULL);
    return vi;
}

ViStatus closeSession(ViSession vi) {
    SessionPhase closing(kVuSessionClosing);
    return vuDavuv3710_close(vi);
}

void close(ViSession vi) {
    EXPECT_EQ(closeSession(vi), 0) << errorText(VI_NULL);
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

// Exports vi's configuration through exportBuffer (its size asked first) and
// imports it again through import.
template <typename Char, typename Import>
void exportThenImport(ViSession vi, ViStatus (*exportBuffer)(ViSession, ViInt32, Char*),
                      Import import) {
    const ViStatus needed = exportBuffer(vi, 0, nullptr);
    ASSERT_GT(needed, 0) << errorText(vi);
    std::vector<Char> buffer(static_cast<size_t>(needed));
    ASSERT_EQ(exportBuffer(vi, needed, buffer.data()), 0) << errorText(vi);
    EXPECT_EQ(import(vi, needed, buffer.data()), 0) << errorText(vi);
}

void exportAndImport(ViSession vi) {
    exportThenImport(vi, vuDavuv3710_ExportAttributeConfigurationBuffer,
                     vuDavuv3710_ImportAttributeConfigurationBuffer);
}

// The auxiliary library's exports called by the program itself (not through
// the driver's, which pass the driver's gate first): its export reads
// through the driver's getters, and its import calls a reset of the
// caller's that resets the session through the driver; both reach the
// driver's gate from inside the auxiliary library's export.
ViStatus resetThroughTheDriver(ViSession vi) {
    return vuDavuv3710_ResetAllAttributes(vi);
}

void auxiliaryExportsDirectly(ViSession vi) {
    exportThenImport(vi, vuDavuv3710_aux_ExportAttributeConfigurationBuffer,
                     [](ViSession session, ViInt32 size, ViChar* configuration) {
                         return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                             session, size, configuration, resetThroughTheDriver);
                     });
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
         closeSession(first);  // closed by the second open: its handle is dead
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
    {"AuxiliaryExportsCalledDirectly", [] { onASession(kSimulated, auxiliaryExportsDirectly); }},
    {"AutoSetup",
     [] {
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
         ViStatus opened = 0;
         {
             SessionPhase opening(kVuSessionOpening);
             opened = vuDavuv3710_WSInitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE,
                                                    VI_TRUE, kSimulated, &vi, sizeof text, text);
         }
         ASSERT_EQ(opened, 0) << text;
         ViStatus code = 0;
         EXPECT_EQ(vuDavuv3710_WSGetError(vi, &code, sizeof text, text), 0);
         SessionPhase closing(kVuSessionClosing);
         EXPECT_EQ(vuDavuv3710_WSClose(vi, sizeof text, text), 0) << text;
     }},
    {"RefusalsAndTexts",
     [] {
         ViSession vi = VI_NULL;
         {
             SessionPhase opening(kVuSessionOpening);
             EXPECT_NE(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI9Slot9"), VI_FALSE,
                                                   VI_TRUE, "Simulate=0", &vi),
                       0);
         }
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
    {"TwoSessionsUsedInTurnFromOneThread",
     [] {
         const ViSession first = open(kSimulated, "PXI1Slot3");
         const ViSession second = open(kSimulated, "PXI1Slot4");
         for (int turn = 0; turn < 4; ++turn) {
             for (const ViSession vi : {first, second}) {
                 ViReal64 rate = 0.0;
                 EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE,
                                                            &rate),
                           0)
                     << errorText(vi);
             }
         }
         if (first != VI_NULL) close(first);
         if (second != VI_NULL) close(second);
     }},
    {"ExportAndMeasureUnderAGlobalLocale",
     [] {
         // A program whose global C++ locale is not the classic one: every
         // stream the libraries make then takes the runtime's locale lock.
         std::locale chosen;
         try {
             chosen = std::locale("C.UTF-8");
         } catch (const std::runtime_error&) {
             GTEST_SKIP() << "no C.UTF-8 locale here";
         }
         const std::locale previous = std::locale::global(chosen);
         onASession(kSimulated, [](ViSession vi) {
             exportAndImport(vi);
             fetchAndMeasure(vi);
         });
         std::locale::global(previous);
     }},
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Each entry of the system-configuration stand-in, judged as the interposed
// calls are.
void checkSystemConfigurationEntry(const char* entry, const void* caller) {
    vu_lock_watch_call(entry, caller);
}

const char* ruleText(int rule) {
    switch (rule) {
        case kVuUnheldLock:
            return "a lock that no session owns, taken holding no fork-held lock";
        case kVuPlatformLockOutsideGate:
            return "a platform library's lock, taken holding no fork-held lock of the three "
                   "libraries";
        case kVuUnsafeCallOutsideGate:
            return "a call whose lock a fork does not renew, made outside the three libraries' "
                   "fork-held locks";
        case kVuForkOrderBroken:
            return "a fork-held lock taken while holding one that the fork takes after it";
        case kVuStandInLockNotForkHeld:
            return "a process-wide lock of a stand-in that its prepare handler does not take";
        default:
            return "?";
    }
}

std::string describe(const VuLockFinding& finding) {
    std::ostringstream text;
    text << ruleText(finding.rule) << ": " << finding.function;
    if (finding.lock != nullptr) text << " of " << finding.lock;
    text << (finding.viaRuntime ? " by the runtime below " : " from ") << finding.library
         << " (+0x" << std::hex << finding.offset << std::dec << ")";
    return text.str();
}

// Runs the scenario on a thread of its own between two forks (the first
// teaches the fork-held locks as they are before it, the second those the
// scenario made), armed; the thread's end (which frees what it kept of its
// sessions) counts as a close, and what it locks is not judged (no call of
// the libraries is under way). The findings after the second fork.
std::vector<VuLockFinding> watch(const Scenario& scenario) {
    EXPECT_GT(vu_lock_watch_learn_fork_held_locks(), 0u) << "a fork held no lock";
    char why[256] = "";
    EXPECT_TRUE(vu_lock_watch_arm(why, sizeof why)) << why;
    std::atomic<bool> done{false};
    std::atomic<bool> mayEnd{false};
    std::thread running([&] {
        scenario.run();
        done = true;
        while (!mayEnd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    vu_lock_watch_stop_judging();
    vu_lock_watch_session_phase(kVuSessionClosing);
    mayEnd = true;
    running.join();
    vu_lock_watch_session_phase(kVuNoSessionCall);
    vu_lock_watch_disarm();
    EXPECT_GT(vu_lock_watch_learn_fork_held_locks(), 0u) << "a fork held no lock";
    std::vector<VuLockFinding> findings(256);
    const std::size_t found = vu_lock_watch_findings(findings.data(), findings.size());
    EXPECT_LE(found, findings.size()) << "findings beyond those listed";
    findings.resize(found < findings.size() ? found : findings.size());
    return findings;
}

class ScenarioWatch : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        ASSERT_NE(vu_lock_watch_arm, nullptr)
            << "run with LD_PRELOAD naming the build's libvu_lock_watch.so (ctest does)";
        expectStandInEnvironment();
        resetStandIns();
        VuScopeStandIn_Reset();
        vusys::standin::setEntryHook(checkSystemConfigurationEntry);
    }
    void TearDown() override {
        vusys::standin::setEntryHook(nullptr);
        resetStandIns();
    }
};

using LocksAcrossForks = ScenarioWatch;

TEST_P(LocksAcrossForks, EveryProcessWideLockAndUnsafeCallRunsInsideAForkHeldLock) {
    for (const VuLockFinding& finding : watch(GetParam())) {
        if (finding.rule == kVuStandInLockNotForkHeld) continue;  // the check below
        ADD_FAILURE() << GetParam().name << ": " << describe(finding);
    }
}

using StandInForkHandlers = ScenarioWatch;

TEST_P(StandInForkHandlers, EachStandInsPrepareHandlerTakesEveryProcessWideMutexOfIt) {
    for (const VuLockFinding& finding : watch(GetParam())) {
        if (finding.rule != kVuStandInLockNotForkHeld) continue;
        ADD_FAILURE() << GetParam().name << ": " << describe(finding);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LocksAcrossForks, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Scenarios, StandInForkHandlers, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

// The watch's own check: a call that the driver makes (its address is one of
// the driver's) from this thread, which holds no fork-held lock, is a
// finding with the driver's name, a call from the program is none, and after
// the disarming nothing is found any more; a fork teaches the driver's gate
// among the fork-held locks.
TEST(LockWatch, FindsACallFromALibraryOutsideItsLocksAndLearnsTheForkHeldLocks) {
    ASSERT_NE(vu_lock_watch_arm, nullptr);
    const void* inDriver = dlsym(RTLD_DEFAULT, "vuDavuv3710_close");
    ASSERT_NE(inDriver, nullptr);
    ASSERT_GT(vu_lock_watch_learn_fork_held_locks(), 0u);
    char why[256] = "";
    ASSERT_TRUE(vu_lock_watch_arm(why, sizeof why)) << why;
    vu_lock_watch_call("probe", inDriver);
    vu_lock_watch_call("probe from the program", why);
    vu_lock_watch_disarm();
    vu_lock_watch_call("probe after", inDriver);
    VuLockFinding findings[4] = {};
    ASSERT_EQ(vu_lock_watch_findings(findings, 4), 1u);
    EXPECT_EQ(findings[0].rule, kVuUnsafeCallOutsideGate);
    EXPECT_STREQ(findings[0].function, "probe");
    EXPECT_STREQ(findings[0].library, "libvuscope3710");
}

}  // namespace
