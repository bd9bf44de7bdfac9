// Sessions closed from several threads and processes at once: the user's
// close against another close of the same session (as the auto-close watcher
// makes it), the IVI close against calls and closes on other threads, and
// four processes taking one device from each other through auto-close.
#ifdef VUSCOPE_PATH
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuscope3710_device/DeviceReservation.h"
#include "vuscope3710_device/SessionTesting.h"

namespace vutest {
namespace session_close_race_test {

namespace {

constexpr ViStatus kInvalidSession = code32(0xBFFA1190u);
constexpr ViStatus kResourceReserved = code32(0xBFFA402Eu);
constexpr ViStatus kReplyTimedOut = -52007;
constexpr const char* kAnyProcess = "DriverSetup=AutoCloseBehavior:AnyProcess";

// Starts every function of calls on a thread of its own at (nearly) the same
// moment and waits for all of them.
void together(const std::vector<std::function<void()>>& calls) {
    std::atomic<int> waiting{static_cast<int>(calls.size())};
    std::vector<std::thread> threads;
    for (const auto& call : calls)
        threads.emplace_back([&waiting, &call] {
            --waiting;
            while (waiting.load() > 0) {
            }
            call();
        });
    for (std::thread& thread : threads) thread.join();
}

using SessionCloseRace = SessionLifecycleTest;

// The trials of the IVI close's races below. With AddressSanitizer, where a
// driver object deleted twice or used once deleted ends the process at once
// and a trial takes several times as long, 10 (enough to fail, every run,
// where the IVI close deletes the object without the session's lock); the
// optimised build makes the other 30 beside its own 40.
#ifdef VU_TEST_ASAN
constexpr int kIviCloseTrials = 10;
#else
constexpr int kIviCloseTrials = 70;
#endif

// The user's close and a second close of the same session (the auto-close
// watcher's, when another process asks for the device) run at once: exactly
// one of them frees the remote-session object and removes the session.
TEST_F(SessionCloseRace, TwoClosesOfOneSessionReleaseItOnce) {
    inChild([] {
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE(trial);
            ViSession vi = 0;
            ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE,
                                                  VI_FALSE, kAnyProcess, &vi),
                      0)
                << elaboration(VI_NULL);
            ViStatus results[2] = {1, 1};
            together({[&] { results[0] = vuDavuv3710_close(vi); },
                      [&] { results[1] = vuDavuv3710_close(vi); }});
            // Whichever came second found the session gone or already closed.
            for (ViStatus result : results) EXPECT_TRUE(result == 0 || result == kInvalidSession) << result;
            EXPECT_TRUE(results[0] == 0 || results[1] == 0);
            EXPECT_EQ(IviStandIn_SessionCount(), 0);
            EXPECT_FALSE(deviceReserved());
        }
    });
}

// vuDavuv3710_IviClose deletes the driver object only while no other thread
// uses the session: calls on another thread see the object or its absence,
// never freed memory, and closes racing it delete the object once.
TEST_F(SessionCloseRace, IviCloseWaitsForCallsOnOtherThreads) {
    inChild([] {
        std::mt19937 random(7);
        for (int trial = 0; trial < kIviCloseTrials; ++trial) {
            SCOPED_TRACE(trial);
            ViSession vi = 0;
            ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE,
                                                  VI_FALSE, kSimulated3710, &vi),
                      0)
                << elaboration(VI_NULL);
            const auto delay = std::chrono::microseconds(random() % 400);
            std::atomic<bool> closed{false};
            ViStatus iviClosed = 1;
            ViStatus closedAlso = 1;
            together({[&] {
                          // Attribute writes until one finds the driver object gone.
                          while (vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE,
                                                                  2.0) >= 0 &&
                                 !closed) {
                          }
                      },
                      [&] {
                          std::this_thread::sleep_for(delay);
                          iviClosed = vuDavuv3710_IviClose(vi);
                          closed = true;
                      },
                      [&] {
                          std::this_thread::sleep_for(delay);
                          closedAlso = vuDavuv3710_IviClose(vi);
                      }});
            EXPECT_EQ(iviClosed, 0);
            EXPECT_EQ(closedAlso, 0);
            // No driver object is left: a further IVI close has nothing to do.
            EXPECT_EQ(vuDavuv3710_IviClose(vi), 0);
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
            EXPECT_EQ(vuDavuv3710_close(vi), kInvalidSession);
            EXPECT_EQ(vuDavuv3710_IviClose(vi), kInvalidSession);
            EXPECT_EQ(IviStandIn_SessionCount(), 0);
        }
    });
}

// The user's close and the IVI close of one session at once.
TEST_F(SessionCloseRace, CloseAndIviCloseAtOnceDeleteTheDriverObjectOnce) {
    inChild([] {
        for (int trial = 0; trial < kIviCloseTrials; ++trial) {
            SCOPED_TRACE(trial);
            ViSession vi = 0;
            ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE,
                                                  VI_FALSE, kSimulated3710, &vi),
                      0);
            ViStatus closed = 1;
            ViStatus iviClosed = 1;
            together({[&] { closed = vuDavuv3710_close(vi); },
                      [&] { iviClosed = vuDavuv3710_IviClose(vi); }});
            EXPECT_EQ(closed, 0);
            EXPECT_TRUE(iviClosed == 0 || iviClosed == kInvalidSession) << iviClosed;
            EXPECT_EQ(IviStandIn_SessionCount(), 0);
        }
    });
}

// The session's engine lock held without its turn (as the device library's
// lock step takes it, or the engine on its own behalf): a call takes the turn
// and waits for that lock, and the IVI close on another thread passes it by
// and waits too. Whichever of the two the lock lets in first, the object the
// session's calls found before the close is never used once deleted (with
// AddressSanitizer such a use ends the process), and the session's calls
// after the close find no driver object. Both devices.
TEST_F(SessionCloseRace, AnIviCloseThatPassedByAWaitingCallLeavesLaterCallsNoDriverObject) {
    inChild([] {
        for (const DeviceCase& c : kBothDevices) {
            SCOPED_TRACE(c.resource);
            ViSession vi = 0;
            ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(c.resource), VI_FALSE, VI_FALSE,
                                                  c.options, &vi),
                      0)
                << elaboration(VI_NULL);
            ViReal64 range = 0.0;
            ASSERT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0);
            const auto queued = [vi](int threads) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (IviStandIn_LockQueueLength(vi) < threads && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return IviStandIn_LockQueueLength(vi) == threads;
            };
            ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
            ViStatus read = 1;
            ViStatus iviClosed = 1;
            std::thread call([&] {
                ViReal64 value = 0.0;
                read = vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &value);
            });
            const bool callQueued = queued(1);
            std::thread iviClose([&] { iviClosed = vuDavuv3710_IviClose(vi); });
            const bool closeQueued = callQueued && queued(2);
            Ivi_UnlockSession(vi, nullptr);
            call.join();
            iviClose.join();
            EXPECT_TRUE(callQueued && closeQueued) << "the call and the IVI close did not both wait";
            EXPECT_TRUE(read == 0 || read == kInvalidSession) << read;
            EXPECT_EQ(iviClosed, 0);
            EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range),
                      kInvalidSession);
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kInvalidSession);
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
            EXPECT_EQ(IviStandIn_SessionCount(), 0);
        }
    });
}

// The auto-close watcher's close, held after it released the session's lock
// and before it removed the session's table entry and disposed of it.
std::atomic<bool> watcherHeld{false};
std::atomic<bool> watcherReleased{false};
void holdWatchersClose(ViSession) {
    watcherHeld = true;
    while (!watcherReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int disposalsOf(ViSession vi) {
    int count = 0;
    IviStandInCall call{};
    for (int i = 0; IviStandIn_CallLogEntry(i, &call); ++i)
        if (std::string(call.function) == "Ivi_Dispose" && call.vi == vi) ++count;
    return count;
}

// Another process asks for the device of an AnyProcess session; the owner
// closes the session while its watcher's close is between the session's lock
// and the removal of its table entry: the session is closed once (one table
// removal, one disposal), and the owner's close, as every later call on the
// session, gives 0xBFFA1190. The other process gets the device.
TEST_F(SessionCloseRace, TheOwnersCloseOfASessionItsWatcherClosesFindsItClosed) {
    inChild([this] {
        // The requester is forked before the open starts the session's
        // watcher: a fork of one thread (a thread checker follows no other).
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        vuslid::testing::Child requester([go](int) {
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 1) return 2;
            ViSession own = 0;
            const ViStatus opened = vuDavuv3710_InitWithOptions(
                const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE, kAnyProcess, &own);
            if (opened >= 0) vuDavuv3710_close(own);
            return opened == 0 ? 0 : 1;
        });
        track(requester);
        close(go[0]);
        ViSession vi = 0;
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                              kAnyProcess, &vi),
                  0)
            << elaboration(VI_NULL);
        vuscopecommon::setAfterCloseUnlockedHookForTesting(&holdWatchersClose);
        ASSERT_EQ(write(go[1], "g", 1), 1);
        close(go[1]);
        while (!watcherHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vuscopecommon::setAfterCloseUnlockedHookForTesting(nullptr);

        ViInt32 type = 0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type),
                  kInvalidSession);
        const ViStatus closed = vuDavuv3710_close(vi);
        EXPECT_EQ(vuDavuv3710_IviClose(vi), kInvalidSession);
        watcherReleased = true;
        EXPECT_EQ(closed, kInvalidSession);
        EXPECT_EQ(requester.wait(), 0);
        // The watcher's close ends with the disposal.
        while (IviStandIn_SessionCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(disposalsOf(vi), 1);
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type),
                  kInvalidSession);
        EXPECT_EQ(vuDavuv3710_close(vi), kInvalidSession);
        EXPECT_FALSE(deviceReserved());
        // The owner opens the device again, and closes it: the ended watcher
        // is joined on the way (the child ends by _exit, which runs no exit
        // handler to join it).
        ViSession again = 0;
        EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                              kAnyProcess, &again),
                  0)
            << elaboration(VI_NULL);
        EXPECT_EQ(vuDavuv3710_close(again), 0);
    });
}

// What one worker of the four-process run met.
struct OpenCounts {
    int granted = 0;
    int timedOut = 0;
    int refused = 0;
    int other = 0;
    ViStatus firstOther = 0;
};

// Four processes open and close one device in turns, every session closable
// from any process with equal priority: each open closes the holder through
// its watcher and is granted. Only a watcher that does not reply in time may
// fail an open (-52007); the device is never reported reserved.
TEST_F(SessionCloseRace, FourProcessesTakingOneDeviceFromEachOtherAreAlwaysGranted) {
    constexpr int kWorkers = 4;
    constexpr int kOpens = 25;
    std::vector<std::unique_ptr<vuslid::testing::Child>> workers;
    std::vector<int> pipes;
    for (int w = 0; w < kWorkers; ++w) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        workers.push_back(std::make_unique<vuslid::testing::Child>([w, fds](int ready) {
            close(fds[0]);
            alarm(120);  // a hang ends the worker with SIGALRM
            ChildStandIns standIns(false);
            vuslid::testing::Child::signalReady(ready);
            std::mt19937 random(100 + w);
            OpenCounts counts;
            for (int i = 0; i < kOpens; ++i) {
                ViSession vi = 0;
                const ViStatus opened = vuDavuv3710_InitWithOptions(
                    const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE, kAnyProcess, &vi);
                if (opened >= 0) {
                    ++counts.granted;
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
                    // The session may have been closed for another process already.
                    vuDavuv3710_close(vi);
                } else if (opened == kReplyTimedOut) {
                    ++counts.timedOut;
                } else if (opened == kResourceReserved) {
                    ++counts.refused;
                } else if (counts.other++ == 0) {
                    counts.firstOther = opened;
                }
            }
            (void)!write(fds[1], &counts, sizeof counts);
            return 0;
        }));
        close(fds[1]);
        pipes.push_back(fds[0]);
        track(*workers.back());
    }
    for (auto& worker : workers) ASSERT_TRUE(worker->waitReady(60000));
    OpenCounts all;
    for (int w = 0; w < kWorkers; ++w) {
        OpenCounts counts;
        const bool reported = read(pipes[w], &counts, sizeof counts) == sizeof counts;
        close(pipes[w]);
        EXPECT_EQ(workers[w]->wait(), 0) << "worker " << w << " crashed or hung";
        ASSERT_TRUE(reported) << "worker " << w;
        all.granted += counts.granted;
        all.timedOut += counts.timedOut;
        all.refused += counts.refused;
        all.other += counts.other;
        if (all.firstOther == 0) all.firstOther = counts.firstOther;
    }
    std::printf("granted %d, reply timed out %d\n", all.granted, all.timedOut);
    EXPECT_EQ(all.refused, 0);
    EXPECT_EQ(all.other, 0) << "first: " << all.firstOther;
    EXPECT_EQ(all.granted + all.timedOut, kWorkers * kOpens);
}

}  // namespace

}  // namespace session_close_race_test
}  // namespace vutest
#endif
