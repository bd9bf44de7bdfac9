// A fork while another thread of the process is inside one of the driver's
// process-wide locks, or inside the IVI engine's open or close of a session,
// or inside the platform-call gate on its very first driver call (the
// engine's records of that thread are made in there): the fork goes on, and
// the child, which has no such thread, still opens and closes sessions of its
// own (a simulated one, and a real device's through the session table),
// closes a session it inherited and takes every lock of the driver. One fork
// per case; each step of the child has an alarm of its own: two seconds for
// the inherited close and the locks, ten for each whole open and close (a
// loaded machine stretches them in a sanitized build).
#ifdef VUSCOPE_PATH
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "entrypoints/HostRuntime.h"
#include "entrypoints/RuntimeLibraries.h"
#include "measurements/FftPlan.h"
#include "measurements/MeasurementFactory.h"
#include "support/vuapal/Semaphore.h"
#include "support/vudynlib/LoadLock.h"
#include "testing/ForkBesideASeam.h"
#include "testing/ForkBesideParkedThread.h"
#include "testing/LoaderCounts.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvSDI/DavuvSysapiImpl.h"
#include "vuscope3710_device/SessionTesting.h"
#include "vusidl/SpecificDriverSession.h"

namespace vutest {
namespace locksacrossafork {
namespace {

// How a child ended, for a failure's message; exitMeaning explains an exit
// code where the test gives one.
std::string howItEnded(int status, const std::string& exitMeaning = "") {
    return WIFSIGNALED(status)
               ? "ended by signal " + std::to_string(WTERMSIG(status)) + " (14: it hung)"
               : "ended with " + std::to_string(WEXITSTATUS(status)) + exitMeaning;
}

// Waits for the child pid, which wrote a letter for each step it did to the
// pipe whose reading end is steps (closed here); a child that did not end
// with 0 fails the test, naming its steps (legend: what the letters mean).
void expectChildPassed(pid_t pid, int steps, const char* legend) {
    int status = 0;
    const bool waited = waitpid(pid, &status, 0) == pid;
    char done[8] = {};
    const ssize_t count = read(steps, done, sizeof done);
    close(steps);
    ASSERT_TRUE(waited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << howItEnded(status) << " after the steps '" << std::string(done, count > 0 ? count : 0)
        << "' (" << legend << ")";
}

constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr const char* kRealSameProcess = "DriverSetup=AutoCloseBehavior:SameProcess";

class LocksAcrossAFork : public SessionLifecycleTest {
  protected:
    // The child's steps, each under an alarm of its own; each step done is
    // written to steps (so that a hang names its step). 0 when all passed.
    static int childSteps(ViSession inherited, int steps) {
        const auto done = [steps](char step) { (void)!write(steps, &step, 1); };
        alarm(2);
        if (vuscopecommon::closeSession(inherited) != 0) return 1;
        done('i');
        alarm(10);
        ViSession vi = 0;
        if (open("PXI1Slot9", kSimulated, &vi) != 0 || vuscopecommon::closeSession(vi) != 0)
            return 2;
        done('s');
        alarm(10);
        if (open("PXI1Slot2", kRealSameProcess, &vi) != 0 || vuscopecommon::closeSession(vi) != 0)
            return 3;
        done('r');
        alarm(2);
        std::size_t count = 0;
        const vuscopecommon::ForkParticipant* participants =
            vuscopecommon::driverForkParticipants(count);
        for (std::size_t i = 0; i < count; ++i) {
            participants[i].hold();
            participants[i].release();
        }
        done('l');
        return 0;
    }

    // Forks while park (on a thread of its own) is inside its lock: park
    // calls fork_test::parkUntilTheFork() there (directly or through a
    // Parking), and leaves a moment after the fork has begun (the fork waits
    // for the parked thread). The child runs childSteps.
    static void forkWhileParked(const std::function<void()>& park, ViSession inherited) {
        int steps[2];
        ASSERT_EQ(pipe(steps), 0);
        const pid_t pid = fork_test::forkBesideParkedThread(park, [&] {
            close(steps[0]);
            // Ended by _exit: the child may hold copies of what the parked
            // thread's stack held, which a leak check at exit() would report.
            return childSteps(inherited, steps[1]);
        });
        close(steps[1]);
        ASSERT_GT(pid, 0);
        expectChildPassed(pid, steps[0],
                          "i: the inherited close, s: a simulated session, r: the real device, "
                          "l: every lock");
    }
};

// What the engine's part of an open hands back, kept by the test until the
// fork has returned: the parked thread makes no call into the allocator
// after it has left the gate, which would race the fork (the sanitized
// build's allocator is not held across a fork, and a child would wait for
// ever at its first allocation).
struct EngineSessionOut {
    ViSession created = 0;
    vuhtl::String resolved;
    vuhtl::String options;
};

// The engine's part of an open of a simulated session, made inside the
// platform-call gate as an open makes it; out.created is the engine's session.
void newEngineSession(EngineSessionOut& out) {
    ViSession& created = out.created;
    vuhtl::String& resolved = out.resolved;
    vuhtl::String& options = out.options;
    ViBoolean logical = VI_FALSE;
    int32_t language = 0;
    EXPECT_GE(vusidl::newSpecificDriverSession("vuDavuv", "PXI1Slot9", kSimulated, resolved,
                                               options, &created, &logical, &language,
                                               vusidl::kSupportedLanguages),
              0);
}

// Where a hook parks the next thread that comes by once it is armed, until a
// moment after the fork has begun.
struct Parking {
    std::atomic<bool> armed{false};

    void arm() { armed = true; }
    void park() {
        park([] {}, [] {});
    }
    // Runs enter once it is there, before it parks, and leave once it is
    // released.
    template <typename Enter, typename Leave>
    void park(Enter enter, Leave leave) {
        if (!armed.exchange(false)) return;
        enter();
        fork_test::parkUntilTheFork();
        leave();
    }
};

// By the IVI engine stand-in's hook, inside its session table's lock: the
// next creation or disposal of a session on the thread that armed it (which
// then makes no engine call that could race the fork).
Parking inEngine;
void parkInsideEngine() {
    inEngine.park();
}

// By the gate's entry hook: the next thread to enter the gate after it is
// armed, before that thread's first call into a platform library there.
Parking inGate;
void parkInsideGate() {
    inGate.park();
}

// The loader's state as the dynamic loader itself keeps it (its own record,
// found by name, so that the program holds no copy of it).
r_debug* loaderState() {
    return static_cast<r_debug*>(dlsym(RTLD_DEFAULT, "_r_debug"));
}

// By the load lock's hook: the next thread to take the lock after it is
// armed parks there as a thread that is mapping an object: the loader's
// state says objects are being added until the thread is released.
Parking inLoad;
void parkInsideLoad() {
    inLoad.park([] { loaderState()->r_state = r_debug::RT_ADD; },
                [] { loaderState()->r_state = r_debug::RT_CONSISTENT; });
}

TEST_F(LocksAcrossAFork, AChildForkedWhileTheFirstRealOpenLoadsALibraryLoadsItsOwn) {
    inChild(
        [] {
            alarm(60);
            ASSERT_NE(loaderState(), nullptr);
            ASSERT_EQ(loaderState()->r_state, r_debug::RT_CONSISTENT);
            // The child's first act is a load, as a child's that loads a
            // plug-in (or whose first user-name look-up loads a name-service
            // module): where the fork copied the loader in the middle of
            // another thread's load, the loader stops the child.
            vudynlib::setLoadHook(parkInsideLoad);
            inLoad.arm();
            ViSession vi = 0;
            ViStatus opened = 1;
            const pid_t pid = fork_test::forkBesideParkedThread(
                [&] { opened = open("PXI1Slot2", kRealSameProcess, &vi); },
                [] {
                    alarm(10);
                    return dlopen(nullptr, RTLD_NOW) != nullptr ? 0 : 1;
                });
            vudynlib::setLoadHook(nullptr);
            ASSERT_GT(pid, 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << howItEnded(status, " (127: the loader found its state inconsistent)");
            ASSERT_EQ(opened, 0) << elaboration(VI_NULL);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        },
        false);
}

// By the measurement table's build hook: the next thread to build the table
// after it is armed (none where the table is built before any measurement).
Parking inTableBuild;
void parkInsideTableBuild() {
    inTableBuild.park();
}

// One acquisition of vi, fetched and measured (its maximum voltage): 0 when
// every call succeeded.
int acquireAndMeasure(ViSession vi) {
    constexpr ViInt32 kSamples = 1000;
    std::vector<ViReal64> samples(kSamples);
    vu3710API_WaveformInfo info{};
    ViReal64 maximum = 0.0;
    const bool done =
        vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                      VI_TRUE) == 0 &&
        vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kSamples, 50.0, 1, VI_TRUE) == 0 &&
        vuDavuv3710_ConfigureTriggerImmediate(vi) == 0 &&
        vuDavuv3710_InitiateAcquisition(vi) == 0 &&
        vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, samples.data(), &info) == 0 &&
        vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_VOLTAGE_MAX, &maximum) == 0;
    return done ? 0 : 1;
}

TEST_F(LocksAcrossAFork, AChildForkedWhileAnotherThreadMakesTheFirstMeasurementMeasures) {
    inChild(
        [] {
            // The process's first measurement builds the table of measurement
            // objects where it is built at a first use: a child forked while
            // another thread is inside that build would wait for ever at its
            // own first measurement for a builder it does not have.
            alarm(60);
            ViSession measured = 0;
            ASSERT_EQ(open("PXI1Slot8", kSimulated, &measured), 0) << elaboration(VI_NULL);
            measFactory::setTableBuildHook(parkInsideTableBuild);
            inTableBuild.arm();
            int measuredResult = 1;
            // The child's own simulated session, opened, measured and closed.
            const auto measureInChild = [] {
                alarm(10);
                ViSession vi = 0;
                const bool done = open("PXI1Slot9", kSimulated, &vi) == 0 &&
                                  acquireAndMeasure(vi) == 0 &&
                                  vuscopecommon::closeSession(vi) == 0;
                return done ? 0 : 1;
            };
            // Where no thread is inside the build (the table is made as the
            // library loads), the measuring thread ends without parking and
            // the process forks once it has ended.
            pid_t pid = fork_test::forkBesideParkedThread(
                [&] { measuredResult = acquireAndMeasure(measured); }, measureInChild);
            if (pid < 0) {
                pid = fork();
                if (pid == 0) _exit(measureInChild());
            }
            measFactory::setTableBuildHook(nullptr);
            ASSERT_GT(pid, 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << howItEnded(status);
            EXPECT_EQ(measuredResult, 0) << elaboration(measured);
            EXPECT_EQ(vuscopecommon::closeSession(measured), 0);
        },
        false);
}

TEST_F(LocksAcrossAFork, AThreadWhoseFirstCallIsAnOpenGoesOnInsideTheGateWhileAnotherForks) {
    inChild(
        [] {
            // The forking thread and the parked one wait for each other for
            // ever where the engine's per-thread lists are held before the
            // gate: the parked thread makes its records of the engine inside.
            alarm(30);
            ViSession inherited = 0;
            ASSERT_EQ(open("PXI1Slot8", kSimulated, &inherited), 0) << elaboration(VI_NULL);
            vuscopecommon::setPlatformCallEntryHook(parkInsideGate);
            EngineSessionOut out;
            forkWhileParked(
                [&out] {
                    // A new thread: its first driver call is the engine's part
                    // of an open, made inside the gate.
                    inGate.arm();
                    newEngineSession(out);
                },
                inherited);
            vuscopecommon::setPlatformCallEntryHook(nullptr);
            EXPECT_EQ(vuscopecommon::disposeIviSession(out.created), 0);
            EXPECT_EQ(vuscopecommon::closeSession(inherited), 0);
        },
        false);
}

TEST_F(LocksAcrossAFork, AChildOpensClosesAndTakesEveryLockThatAnotherThreadHeldAtTheFork) {
    inChild(
        [] {
            alarm(120);
            // What a program's sessions make before the fork: the session table,
            // the device lookup, this process's liveness lock, a transform's plan.
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot2", kRealSameProcess, &vi), 0) << elaboration(VI_NULL);
            ASSERT_EQ(vuscopecommon::closeSession(vi), 0);
            ASSERT_NE(measMath::fft::FftPlan::forLog2(10), nullptr);
            std::size_t count = 0;
            const vuscopecommon::ForkParticipant* participants =
                vuscopecommon::driverForkParticipants(count);
            ASSERT_GT(count, 0u);
            for (std::size_t i = 0; i < count; ++i) {
                const vuscopecommon::ForkParticipant& participant = participants[i];
                SCOPED_TRACE(participant.name);
                ViSession inherited = 0;
                ASSERT_EQ(open("PXI1Slot8", kSimulated, &inherited), 0) << elaboration(VI_NULL);
                forkWhileParked(
                    [&participant] {
                        participant.hold();
                        fork_test::parkUntilTheFork();
                        participant.release();
                    },
                    inherited);
                EXPECT_EQ(vuscopecommon::closeSession(inherited), 0);
            }
            IviStandIn_SetRegistryHook(parkInsideEngine);
            {
                SCOPED_TRACE("inside the engine's creation of a session");
                ViSession inherited = 0;
                ASSERT_EQ(open("PXI1Slot8", kSimulated, &inherited), 0) << elaboration(VI_NULL);
                EngineSessionOut out;
                forkWhileParked(
                    [&out, inherited] {
                        // Engine calls before the gate, as an open makes them:
                        // the engine's records of this thread exist before it
                        // parks (a thread that makes them inside the gate is
                        // the case of the test above).
                        ViStatus primary = 0;
                        ViStatus secondary = 0;
                        ViChar text[IVI_MAX_MESSAGE_BUF_SIZE] = {};
                        Ivi_GetErrorInfo(VI_NULL, &primary, &secondary, text);
                        ViInt32 code = 0;
                        Ivi_GetAttributeViInt32(inherited, "", 1100105, 0, &code);
                        inEngine.arm();
                        newEngineSession(out);
                    },
                    inherited);
                EXPECT_EQ(vuscopecommon::disposeIviSession(out.created), 0);
                EXPECT_EQ(vuscopecommon::closeSession(inherited), 0);
            }
            {
                SCOPED_TRACE("inside the engine's disposal of a session");
                ViSession inherited = 0;
                ViSession closed = 0;
                ASSERT_EQ(open("PXI1Slot8", kSimulated, &inherited), 0) << elaboration(VI_NULL);
                ASSERT_EQ(open("PXI1Slot9", kSimulated, &closed), 0) << elaboration(VI_NULL);
                forkWhileParked(
                    [closed] {
                        inEngine.arm();
                        // The exported close: inside the gate for its whole
                        // duration, so that the parked thread has left the
                        // driver (its frees among them) before the fork goes on.
                        EXPECT_EQ(vuDavuv3710_close(closed), 0);
                    },
                    inherited);
                EXPECT_EQ(vuscopecommon::closeSession(inherited), 0);
            }
            IviStandIn_SetRegistryHook(nullptr);
            // Without the engine's call log, whose lock every engine call takes:
            // a call that the parked thread makes after it has left the engine
            // would race the fork for it.
        },
        false);
}

// Where the driver makes or unmakes something process-wide, or calls a
// platform library whose locks a fork does not renew: a thread parked at
// such a seam makes the fork wait until it has left, so that the child
// (which has no such thread) makes its own. Each row parks its thread at one
// seam; the thread leaves it only once the fork has begun (a prepare handler
// of the test's own marks it) and a moment more, and ends only after the fork
// has returned: no thread starts or ends across the fork. The child draws a
// number from rand(), opens and closes a simulated session and the real
// device (AnyProcess: its auto-close semaphores are opened and closed), and
// asks for an error's text in the graphical host's form, under an alarm.

// The next thread to come by a seam's hook once armed stays there until a
// moment after the fork has begun.
Parking atSeam;
void parkAtSeam() {
    atSeam.park();
}

constexpr const char* kRealAnyProcess = "DriverSetup=AutoCloseBehavior:AnyProcess";

class LocksAcrossAForkAtSeams : public SessionLifecycleTest {
  protected:
    static int childBesideASeam(int steps);
};

// The child's steps, each under an alarm of its own and written to steps as
// done; 0 when all passed.
int LocksAcrossAForkAtSeams::childBesideASeam(int steps) {
    const auto done = [steps](char step) { (void)!write(steps, &step, 1); };
    alarm(2);
    (void)std::rand();
    done('n');
    ViSession vi = 0;
    alarm(10);
    if (open("PXI1Slot9", kSimulated, &vi) != 0 || vuscopecommon::closeSession(vi) != 0) return 2;
    done('s');
    alarm(10);
    if (open("PXI1Slot2", kRealAnyProcess, &vi) != 0 || vuscopecommon::closeSession(vi) != 0)
        return 3;
    done('r');
    alarm(2);
    ViChar text[256] = {};
    if (vuDavuv3710_WSGetErrorMessage(VI_NULL, static_cast<ViStatus>(0xBFFA0010), sizeof text,
                                      text) < 0)
        return 4;
    done('w');
    return 0;
}

// A seam: how its hook is set (null: cleared), and what the parked thread does
// to reach it, arming atSeam just before (it returns once the thread has left
// the seam); the thread ends after the fork has returned.
struct Seam {
    const char* name;
    void (*setHook)(void (*)());
    std::function<void(std::function<void()> armAndEnter)> run;
};

TEST_F(LocksAcrossAForkAtSeams, AForkWaitsForAThreadInsideAnyOfTheDriversSeams) {
    inChild(
        [] {
            alarm(120);
            // What a program's sessions make before: the session table, the
            // system-configuration framework, this process's liveness lock.
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot2", kRealAnyProcess, &vi), 0) << elaboration(VI_NULL);
            ASSERT_EQ(vuscopecommon::closeSession(vi), 0);
            const std::string semaphoreName =
                "vuDavuvLocksAcrossAForkTest_" + std::to_string(getpid());
            const Seam seams[] = {
                {"inside tSemaphore::open", nVUAPAL000::setNamedSemaphoreHook,
                 [&semaphoreName](const std::function<void()>& armAndEnter) {
                     nVUAPAL000::tSemaphore semaphore;
                     nVUAPALS100::tStatus status;
                     armAndEnter();
                     semaphore.open(0, semaphoreName.c_str(),
                                    nVUAPAL000::tSemaphore::kCreateExclusive, status);
                     EXPECT_FALSE(status.isError());
                     // Closed (and unlinked) as the thread ends, after the fork.
                 }},
                {"inside DavuvSysapiImpl's open", vusys::standin::setCallHook,
                 [](const std::function<void()>& armAndEnter) {
                     armAndEnter();
                     vuscopesdi::DavuvSysapiImpl device(VI_NULL, "PXI1Slot2");
                     EXPECT_EQ(device.getConstructionStatus(), 0);
                 }},
                {"inside a read of DavuvSysapiImpl's device", vusys::standin::setCallHook,
                 [](const std::function<void()>& armAndEnter) {
                     // The name goes after the device, whose release waits
                     // at the gate until the fork has returned.
                     vuhtl::String name;
                     vuscopesdi::DavuvSysapiImpl device(VI_NULL, "PXI1Slot2");
                     ASSERT_EQ(device.getConstructionStatus(), 0);
                     armAndEnter();
                     EXPECT_EQ(device.getRoutingDeviceName(VI_NULL, name), 0);
                 }},
                {"inside the build of hostRuntime()", vuscopews::setHostRuntimeBuildHook,
                 [](const std::function<void()>& armAndEnter) {
                     armAndEnter();
                     (void)vuscopews::hostRuntime();
                 }},
            };
            for (const Seam& seam : seams) {
                SCOPED_TRACE(seam.name);
                int steps[2];
                ASSERT_EQ(pipe(steps), 0);
                seam.setHook(parkAtSeam);
                const pid_t pid = fork_test::forkBesideParkedThread(
                    [&seam] { seam.run([] { atSeam.arm(); }); },
                    [&steps] {
                        close(steps[0]);
                        return childBesideASeam(steps[1]);
                    });
                seam.setHook(nullptr);
                close(steps[1]);
                // A thread that never came by the hook (a seam passed before
                // this test) leaves the row failed; no fork then.
                EXPECT_GT(pid, 0) << "no thread came by the seam";
                if (pid <= 0) {
                    close(steps[0]);
                    continue;
                }
                expectChildPassed(pid, steps[0],
                                  "n: rand(), s: a simulated session, r: the real device, w: an "
                                  "error's text in the host's form");
            }
        },
        false);
}

}  // namespace
}  // namespace locksacrossafork
}  // namespace vutest
// Libraries kept for the life of the process: a close leaves every library
// where it was, and the first auto-setup loads inside the driver's load
// lock. Each fork starts and ends no thread across it (the fork fixture):
// the thread beside it goes on only after the fork has begun, and ends after
// the fork has returned.
namespace vutest {
namespace locksacrossafork {
namespace {

using Opener = ViStatus (*)(const char* resource, const char* options, ViSession* vi,
                            ViBoolean reset);

// The child's part, under an alarm: its first act a load (as a child's that
// loads a plug-in or a name-service module), then a simulated session of its
// own (opened by open). 0 when all of it passed.
int loadOpenAndClose(Opener open) {
    alarm(10);
    if (dlopen(nullptr, RTLD_NOW) == nullptr) return 1;
    ViSession vi = 0;
    if (open("PXI1Slot9", kSimulated, &vi, VI_FALSE) != 0 || vuscopecommon::closeSession(vi) != 0)
        return 2;
    return 0;
}

// Forks beside a thread running work, which reaches
// fork_test::parkUntilTheFork(); the child runs loadOpenAndClose. The child's
// status (waited for), or -1 where work never parked (no fork then).
int forkBesideWork(const std::function<void()>& work, Opener open) {
    const pid_t pid =
        fork_test::forkBesideParkedThread(work, [open] { return loadOpenAndClose(open); });
    int status = -1;
    if (pid > 0 && waitpid(pid, &status, 0) != pid) status = -1;
    return status;
}

std::string childOutcome(int status) {
    return howItEnded(status,
                      " (127: the loader found its state inconsistent; 1: the load failed; 2: "
                      "the open or close failed)");
}

TEST_F(LocksAcrossAFork, TheLastCloseBesideAForkUnloadsNothing) {
    inChild(
        [] {
            alarm(60);
            // The process's first session loads what a session uses (the
            // synchronisation library among them, found by name where the
            // test loaded it); from then on nothing is unloaded, the last
            // close included, nor as the test lets its own handle go: a
            // child forked while an object is unmapped would find the
            // loader's state inconsistent.
#ifdef VUQUORIN_PATH
            void* synchronisation = dlopen(VUQUORIN_PATH, RTLD_NOW | RTLD_GLOBAL);
            ASSERT_NE(synchronisation, nullptr) << dlerror();
#endif
            ViSession first = 0;
            ASSERT_EQ(open("PXI1Slot8", kSimulated, &first), 0) << elaboration(VI_NULL);
            const unsigned long long unloaded = loaderCounts().removed;
            ASSERT_EQ(vuscopecommon::closeSession(first), 0);
#ifdef VUQUORIN_PATH
            dlclose(synchronisation);
            synchronisation = dlopen(VUQUORIN_PATH, RTLD_NOW | RTLD_NOLOAD);
            EXPECT_NE(synchronisation, nullptr) << "the last close left the library to the test";
            if (synchronisation != nullptr) dlclose(synchronisation);
#endif
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                ViStatus closed = 1;
                // The process's only session, closed as the fork begins.
                const int status = forkBesideWork(
                    [&] {
                        ViSession vi = 0;
                        const ViStatus opened = open("PXI1Slot8", kSimulated, &vi);
                        fork_test::parkUntilTheFork(0);
                        if (opened == 0) closed = vuscopecommon::closeSession(vi);
                    },
                    &LocksAcrossAFork::open);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << childOutcome(status);
                EXPECT_EQ(closed, 0) << elaboration(VI_NULL);
            }
            EXPECT_EQ(loaderCounts().removed, unloaded) << "a close unloaded a library";
        },
        false);
}

// Stands in for the auto-setup: the row is about the loading before it.
struct QuietAutoSetup final : vuscopeautosetup::AutoSetupInterface {
    ViStatus run() override { return VI_SUCCESS; }
};
vuscopeautosetup::AutoSetupInterface* createQuietAutoSetup(int, int,
                                                           vuscope_wrapper::VUDavuvLibrary*,
                                                           ivi_wrapper::IVILibrary*) {
    return new QuietAutoSetup;
}

TEST_F(LocksAcrossAFork, AChildForkedWhileTheFirstAutoSetupLoadsItsLibrariesLoadsItsOwn) {
    inChild(
        [] {
            alarm(60);
            // A kept session, and the one whose auto-setup is the process's
            // first: it parks inside the load lock as a thread that maps an
            // object, until the fork has begun (the fork then waits for it).
            ViSession kept = 0;
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot8", kSimulated, &kept), 0) << elaboration(VI_NULL);
            ASSERT_EQ(open("PXI1Slot7", kSimulated, &vi), 0) << elaboration(VI_NULL);
            const vuscopecommon::RuntimeLibraryPaths paths =
                vuscopecommon::setRuntimeLibraryPaths({VUSCOPE_PATH, nullptr});
            const vuscopeautosetup::AutoSetupCreator creator =
                vuscopecommon::setAutoSetupCreator(&createQuietAutoSetup);
            ViStatus setUp = 1;
            vudynlib::setLoadHook(parkInsideLoad);
            inLoad.arm();
            const int status =
                forkBesideWork([&] { setUp = vuDavuv3710_AutoSetup(vi); }, &LocksAcrossAFork::open);
            EXPECT_NE(status, -1) << "the first auto-setup loaded outside the load lock";
            inLoad.armed = false;
            vudynlib::setLoadHook(nullptr);
            vuscopecommon::setAutoSetupCreator(creator);
            vuscopecommon::setRuntimeLibraryPaths(paths);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << childOutcome(status);
            EXPECT_EQ(setUp, 0) << elaboration(vi);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
            EXPECT_EQ(vuscopecommon::closeSession(kept), 0);
        },
        false);
}

}  // namespace
}  // namespace locksacrossafork
}  // namespace vutest
// A thread parked inside a platform library's call that the libraries make
// (by a hook of the stand-in, with the stand-in's lock held): the fork waits
// for it to leave, and the child, which has no such thread, opens and closes
// a session of its own under an alarm. Each row runs twice: with the
// stand-ins' fork handlers, and with them switched off, where the libraries
// alone must keep the fork waiting. A row passes when the thread had left the
// hook by the time the fork returned (a parent handler of the test's own,
// run last, looks) and the child ended well.
namespace vutest {
namespace locksacrossafork {
namespace {

// Where a hook parks the next thread that comes by once armed.
Parking atPlatformSeam;

void parkAtPlatformSeam() {
    atPlatformSeam.park([] {}, fork_test::leaveTheSeam);
}

// An ordinary session's open, as the fixture's.
ViStatus openOrdinary(const char* resource, const char* options, ViSession* vi) {
    int32_t language = 0;
    return vuscopecommon::openSession(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE, options,
                                      vi, &language, vuscopecommon::kOrdinarySession);
}

// The child's part: a session of its own opened and closed under an alarm.
int openAndCloseInChild(const char* resource, const char* options) {
    alarm(10);
    ViSession vi = 0;
    if (openOrdinary(resource, options, &vi) != 0) return 2;
    return vuscopecommon::closeSession(vi) == 0 ? 0 : 3;
}

// One row: park (on a thread of its own) arms atPlatformSeam and makes the
// call that reaches the hook; the child runs child.
void expectTheForkWaits(const std::function<void()>& park, const std::function<int()>& child) {
    fork_test::expectTheForkWaitsForTheSeam(park, child, "2: the open failed, 3: the close failed");
}

// Loads the stand-in at path (sessions find it by its name) and has its hook,
// set by the function named setter, park at the platform seam while the
// row runs: a thread opens a session on resource with options and closes
// it, armed; the child opens and closes its own. (A board's close inside the
// route-control stand-in is a row of the fork tests, whose program opens the
// board as a caller of the driver does.)
void rowInsideALoadedStandIn(const char* path, const char* setter, const char* resource,
                             const char* options, const char* childResource) {
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto setHook = reinterpret_cast<void (*)(void (*)())>(dlsym(library, setter));
    ASSERT_NE(setHook, nullptr) << setter;
    setHook(parkAtPlatformSeam);
    expectTheForkWaits(
        [resource, options] {
            ViSession vi = 0;
            ASSERT_EQ(openOrdinary(resource, options, &vi), 0);
            atPlatformSeam.arm();
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        },
        [childResource, options] { return openAndCloseInChild(childResource, options); });
    setHook(nullptr);
}

#ifdef VUQUORIN_PATH
TEST_F(LocksAcrossAFork, AForkWaitsForACloseInsideTheSynchronisationLibrarysUnregistering) {
    inChild(
        [] {
            alarm(120);
            rowInsideALoadedStandIn(VUQUORIN_PATH, "vuquorin_standin_setUnregisterHook",
                                    "PXI1Slot8", kSimulated, "PXI1Slot9");
        },
        false);
}
#endif

TEST_F(LocksAcrossAFork, AForkWaitsForACallInsideTheEnginesLookUpOfTheSecondOfTwoSessions) {
    inChild(
        [] {
            alarm(120);
            ViSession first = 0;
            ViSession second = 0;
            ASSERT_EQ(open("PXI1Slot7", kSimulated, &first), 0) << elaboration(VI_NULL);
            ASSERT_EQ(open("PXI1Slot8", kSimulated, &second), 0) << elaboration(VI_NULL);
            IviStandIn_SetRegistryFindHook(parkAtPlatformSeam);
            expectTheForkWaits(
                [first, second] {
                    // The thread's calls on the first session make the engine
                    // remember it; its call on the second looks that one up.
                    ViReal64 rate = 0.0;
                    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(
                                  first, "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, &rate),
                              0);
                    atPlatformSeam.arm();
                    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(
                                  second, "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, &rate),
                              0);
                },
                [] { return openAndCloseInChild("PXI1Slot9", kSimulated); });
            IviStandIn_SetRegistryFindHook(nullptr);
            EXPECT_EQ(vuscopecommon::closeSession(second), 0);
            EXPECT_EQ(vuscopecommon::closeSession(first), 0);
        },
        false);
}

}  // namespace
}  // namespace locksacrossafork
}  // namespace vutest
#endif
