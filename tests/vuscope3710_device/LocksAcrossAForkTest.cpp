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
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "entrypoints/RuntimeLibraries.h"
#include "measurements/FftPlan.h"
#include "measurements/MeasurementFactory.h"
#include "testing/LoaderCounts.h"
#include "support/vudynlib/LoadLock.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuscope3710_device/SessionTesting.h"
#include "vusidl/SpecificDriverSession.h"

namespace vutest {
namespace locksacrossafork {
namespace {

// A thread that sets release a moment after it starts (after the fork that
// follows it has begun: the fork waits for the parked thread), then stays
// until forkReturned is set in the parent. A thread that ended while the
// process forks would be freeing its own state in the sanitized build's
// allocator, whose locks that build's runtime does not hold across a fork:
// the child would find them held for ever at its first allocation.
std::thread releaseAfterAMoment(std::atomic<bool>& release, const std::atomic<bool>& forkReturned) {
    return std::thread([&release, &forkReturned] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
        while (!forkReturned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// How a child ended, for a failure's message; exitMeaning explains an exit
// code where the test gives one.
std::string howItEnded(int status, const std::string& exitMeaning = "") {
    return WIFSIGNALED(status)
               ? "ended by signal " + std::to_string(WTERMSIG(status)) + " (14: it hung)"
               : "ended with " + std::to_string(WEXITSTATUS(status)) + exitMeaning;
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

    // Set in the parent once the fork has returned there: a parked thread that
    // waits for it allocates nothing while the fork copies the process (the
    // sanitizer's allocator, which that build's runtime does not hold across a
    // fork, would stay locked in the child).
    static inline std::atomic<bool> forkReturned{false};

    // Forks while park (on a thread of its own) is inside; park returns once
    // release is set, which happens a moment after the fork has begun (the
    // fork waits for the parked thread). The child runs childSteps.
    static void forkWhileParked(const std::function<void(const std::atomic<bool>& release,
                                                         std::atomic<bool>& inside)>& park,
                                ViSession inherited) {
        int steps[2];
        ASSERT_EQ(pipe(steps), 0);
        std::atomic<bool> release{false};
        std::atomic<bool> inside{false};
        std::thread parked([&] { park(release, inside); });
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        forkReturned = false;
        std::thread releaser = releaseAfterAMoment(release, forkReturned);
        const pid_t pid = fork();
        if (pid == 0) {
            close(steps[0]);
            // Left by _exit: the child may hold copies of what the parked
            // thread's stack held, which a leak check at exit() would report.
            _exit(childSteps(inherited, steps[1]));
        }
        forkReturned = true;
        close(steps[1]);
        releaser.join();
        parked.join();
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        char done[8] = {};
        const ssize_t count = read(steps[0], done, sizeof done);
        close(steps[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << howItEnded(status) << " after the steps '" << std::string(done, count > 0 ? count : 0)
            << "' (i: the inherited close, s: a simulated session, r: the real device, l: every "
               "lock)";
    }
};

// The engine's part of an open of a simulated session, made inside the
// platform-call gate as an open makes it; created is the engine's session.
void newEngineSession(ViSession& created) {
    vuhtl::String resolved;
    vuhtl::String options;
    ViBoolean logical = VI_FALSE;
    int32_t language = 0;
    EXPECT_GE(vusidl::newSpecificDriverSession("vuDavuv", "PXI1Slot9", kSimulated, resolved,
                                               options, &created, &logical, &language,
                                               vusidl::kSupportedLanguages),
              0);
}

// Where a hook parks the next thread that comes by once it is armed, until
// release is set (inside is set once it is there).
struct Parking {
    std::atomic<bool> armed{false};
    const std::atomic<bool>* release = nullptr;
    std::atomic<bool>* inside = nullptr;

    void arm(const std::atomic<bool>& releaseFlag, std::atomic<bool>& insideFlag) {
        release = &releaseFlag;
        inside = &insideFlag;
        armed = true;
    }
    void park() {
        park([] {}, [] {});
    }
    // Runs enter once it is there, before inside is set, and leave once it is
    // released.
    template <typename Enter, typename Leave>
    void park(Enter enter, Leave leave) {
        if (!armed.exchange(false)) return;
        enter();
        *inside = true;
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
            std::atomic<bool> release{false};
            std::atomic<bool> inside{false};
            vudynlib::setLoadHook(parkInsideLoad);
            inLoad.arm(release, inside);
            ViSession vi = 0;
            ViStatus opened = 1;
            std::thread opener([&] { opened = open("PXI1Slot2", kRealSameProcess, &vi); });
            while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::atomic<bool> forkReturned{false};
            std::thread releaser = releaseAfterAMoment(release, forkReturned);
            const pid_t pid = fork();
            if (pid == 0) {
                alarm(10);
                _exit(dlopen(nullptr, RTLD_NOW) != nullptr ? 0 : 1);
            }
            forkReturned = true;
            releaser.join();
            opener.join();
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
            std::atomic<bool> release{false};
            std::atomic<bool> inside{false};
            std::atomic<bool> finished{false};
            measFactory::setTableBuildHook(parkInsideTableBuild);
            inTableBuild.arm(release, inside);
            int measuredResult = 1;
            std::thread measurer([&] {
                measuredResult = acquireAndMeasure(measured);
                finished = true;
            });
            while (!inside && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Where no thread is inside the build, the measuring thread has
            // ended before the fork (it allocates nothing while the fork
            // copies the process).
            // Nor is a releasing thread started then: one starting while the
            // process forks would be allocating its own state.
            if (!inside) measurer.join();
            std::atomic<bool> forkReturned{false};
            std::thread releaser;
            if (inside) releaser = releaseAfterAMoment(release, forkReturned);
            const pid_t pid = fork();
            if (pid == 0) {
                alarm(10);
                ViSession vi = 0;
                const bool done = open("PXI1Slot9", kSimulated, &vi) == 0 &&
                                  acquireAndMeasure(vi) == 0 &&
                                  vuscopecommon::closeSession(vi) == 0;
                _exit(done ? 0 : 1);
            }
            forkReturned = true;
            if (releaser.joinable()) releaser.join();
            if (measurer.joinable()) measurer.join();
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
            ViSession created = 0;
            forkWhileParked(
                [&created](const std::atomic<bool>& release, std::atomic<bool>& inside) {
                    // A new thread: its first driver call is the engine's part
                    // of an open, made inside the gate.
                    inGate.arm(release, inside);
                    newEngineSession(created);
                    while (!forkReturned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                inherited);
            vuscopecommon::setPlatformCallEntryHook(nullptr);
            EXPECT_EQ(vuscopecommon::disposeIviSession(created), 0);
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
                    [&participant](const std::atomic<bool>& release, std::atomic<bool>& inside) {
                        participant.hold();
                        inside = true;
                        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
                ViSession created = 0;
                forkWhileParked(
                    [&created, inherited](const std::atomic<bool>& release,
                                          std::atomic<bool>& inside) {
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
                        inEngine.arm(release, inside);
                        newEngineSession(created);
                    },
                    inherited);
                EXPECT_EQ(vuscopecommon::disposeIviSession(created), 0);
                EXPECT_EQ(vuscopecommon::closeSession(inherited), 0);
            }
            {
                SCOPED_TRACE("inside the engine's disposal of a session");
                ViSession inherited = 0;
                ViSession closed = 0;
                ASSERT_EQ(open("PXI1Slot8", kSimulated, &inherited), 0) << elaboration(VI_NULL);
                ASSERT_EQ(open("PXI1Slot9", kSimulated, &closed), 0) << elaboration(VI_NULL);
                forkWhileParked(
                    [closed](const std::atomic<bool>& release, std::atomic<bool>& inside) {
                        inEngine.arm(release, inside);
                        EXPECT_EQ(vuscopecommon::closeSession(closed), 0);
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

}  // namespace
}  // namespace locksacrossafork
}  // namespace vutest
// Libraries kept for the life of the process: a close leaves every library
// where it was, and the first auto-setup loads inside the driver's load
// lock. Each fork starts and ends no thread across it: a prepare handler of
// the test's own marks the fork begun, the thread beside it goes on only
// after that, and it ends after the fork has returned.
namespace vutest {
namespace locksacrossafork {
namespace {

// Set by a prepare handler of the test's own, registered after the
// libraries' and so run before theirs: the fork has begun (null outside a
// fork of these rows).
std::atomic<std::atomic<bool>*> forkBegun{nullptr};

void markForkBegun() {
    if (std::atomic<bool>* begun = forkBegun.load()) *begun = true;
}

void waitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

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

// Forks, with begun set as the fork begins; the child runs loadOpenAndClose.
// The child's status (waited for).
int forkMarkingTheStart(std::atomic<bool>& begun, Opener open) {
    static const bool registered = pthread_atfork(markForkBegun, nullptr, nullptr) == 0;
    EXPECT_TRUE(registered);
    forkBegun = &begun;
    const pid_t pid = fork();
    if (pid == 0) _exit(loadOpenAndClose(open));
    forkBegun = nullptr;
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
                std::atomic<bool> opened{false};
                std::atomic<bool> begun{false};
                std::atomic<bool> forked{false};
                ViStatus closed = 1;
                // The process's only session, closed as the fork begins.
                std::thread closer([&] {
                    ViSession vi = 0;
                    const ViStatus status = open("PXI1Slot8", kSimulated, &vi);
                    opened = true;
                    if (status == 0) {
                        waitFor(begun);
                        closed = vuscopecommon::closeSession(vi);
                    }
                    waitFor(forked);
                });
                waitFor(opened);
                const int status = forkMarkingTheStart(begun, &LocksAcrossAFork::open);
                forked = true;
                closer.join();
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
            std::atomic<bool> begun{false};
            std::atomic<bool> inside{false};
            std::atomic<bool> finished{false};
            std::atomic<bool> forked{false};
            ViStatus setUp = 1;
            vudynlib::setLoadHook(parkInsideLoad);
            inLoad.arm(begun, inside);
            std::thread setter([&] {
                setUp = vuDavuv3710_AutoSetup(vi);
                finished = true;
                waitFor(forked);
            });
            while (!inside && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(inside) << "the first auto-setup loaded outside the load lock";
            // Where it did not park, nothing releases it but the fork's start.
            const int status = forkMarkingTheStart(begun, &LocksAcrossAFork::open);
            forked = true;
            setter.join();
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
#endif
