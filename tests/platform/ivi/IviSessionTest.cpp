// Sessions of the engine stand-in: option strings, the session lock, invalid
// handles, disposal, logical names and the test controls.
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IviTestSession.h"

namespace {

using namespace std::chrono_literals;

class IviSessionTest : public ivitest::IviEngineTest {};

TEST_F(IviSessionTest, OptionStringsSetTheEngineSwitches) {
    struct Case {
        const char* options;
        ViStatus status;
        ViBoolean simulate, rangeCheck, queryStatus, cache;
        const char* driverSetup;
    };
    const Case cases[] = {
        {nullptr, VI_SUCCESS, 0, 1, 0, 1, ""},
        {"", VI_SUCCESS, 0, 1, 0, 1, ""},
        {"Simulate=1,RangeCheck=0,QueryInstrStatus=true,Cache=VI_FALSE", VI_SUCCESS, 1, 0, 1, 0,
         ""},
        {" simulate = True , ", VI_SUCCESS, 1, 1, 0, 1, ""},
        {"DriverSetup=Model:3710;Language:jp,Simulate=1", VI_SUCCESS, 1, 1, 0, 1,
         "Model:3710;Language:jp"},
        {"Simulate=1,DriverSetup=", VI_SUCCESS, 1, 1, 0, 1, ""},
        {"Simulate=2", IVI_ERROR_BAD_OPTION_VALUE, 0, 0, 0, 0, ""},
        {"Speed=1", IVI_ERROR_BAD_OPTION_NAME, 0, 0, 0, 0, ""},
        {"Simulate", IVI_ERROR_BAD_OPTION_NAME, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options != nullptr ? c.options : "(null)");
        ViSession vi = 99;
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", c.options, &vi), c.status);
        if (c.status != VI_SUCCESS) {
            EXPECT_EQ(vi, 0u);
            ViStatus primary = 0;
            Ivi_GetErrorInfo(0, &primary, nullptr, nullptr);
            EXPECT_EQ(primary, c.status);
            continue;
        }
        EXPECT_EQ(Ivi_Simulating(vi), c.simulate);
        EXPECT_EQ(Ivi_RangeChecking(vi), c.rangeCheck);
        EXPECT_EQ(Ivi_QueryInstrStatus(vi), c.queryStatus);
        ViBoolean cache = 9;
        ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", IVI_ATTR_CACHE, 0, &cache), VI_SUCCESS);
        EXPECT_EQ(cache, c.cache);
        char setup[64] = {};
        ASSERT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, 0, sizeof setup, setup),
                  VI_SUCCESS);
        EXPECT_STREQ(setup, c.driverSetup);
        char prefix[16] = {};
        ASSERT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 0,
                                           sizeof prefix, prefix),
                  VI_SUCCESS);
        EXPECT_STREQ(prefix, "vuDavuv");
    }
    EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", nullptr), IVI_ERROR_NULL_POINTER);
}

TEST_F(IviSessionTest, TheLockIsRecursiveForItsOwnerAndBlocksOthers) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    std::atomic<bool> locked{false};
    auto other = std::async(std::launch::async, [&] {
        const ViStatus status = Ivi_LockSession(vi, nullptr);
        locked = true;
        ViInt32 value = 0;
        Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, &value);
        Ivi_UnlockSession(vi, nullptr);
        return status;
    });
    ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(locked.load());  // still held once
    // The other thread's attribute calls wait too, but the owner's go on.
    ViInt32 count = -1;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, &count), VI_SUCCESS);
    ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(other.get(), VI_SUCCESS);
    EXPECT_TRUE(locked.load());
}

// A thread that takes the lock again as soon as it releases it (a fetch
// loop) does not keep a waiting thread (a close) out: the release hands the
// lock to the thread that waited, and waiters are served in their order.
// Each thread starts only once the one before it is queued for the lock, so
// the order they wait in is known however loaded the machine is. Five
// rounds, since the order of a release that merely wakes its waiters is
// often right by chance.
TEST_F(IviSessionTest, AReleaseHandsTheLockToTheThreadThatWaited) {
    const ViSession vi = open();
    // Waits until `count` threads are queued for the lock; false after 10 s.
    const auto queued = [vi](int count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (IviStandIn_LockQueueLength(vi) < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    };
    alarm(120);  // a lost wake-up hangs: end the program instead
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        constexpr int kHolds = 40;
        std::atomic<int> holds{0};
        ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
        auto looper = std::async(std::launch::async, [&] {
            while (holds.load() < kHolds) {
                if (Ivi_LockSession(vi, nullptr) != VI_SUCCESS) return;
                holds.fetch_add(1);
                std::this_thread::sleep_for(2ms);
                Ivi_UnlockSession(vi, nullptr);
            }
        });
        // The looper waits for the lock; then the waiters come, one by one.
        EXPECT_TRUE(queued(1));
        std::vector<int> order;
        std::mutex orderMutex;
        std::vector<std::future<int>> waiters;
        for (int i = 0; i < 3; ++i) {
            waiters.push_back(std::async(std::launch::async, [&, i] {
                const ViStatus status = Ivi_LockSession(vi, nullptr);
                const int seen = holds.load();
                {
                    std::lock_guard guard(orderMutex);
                    order.push_back(i);
                }
                if (status == VI_SUCCESS) Ivi_UnlockSession(vi, nullptr);
                return seen;
            }));
            EXPECT_TRUE(queued(i + 2)) << "waiter " << i << " did not queue";
        }
        ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
        for (auto& waiter : waiters) {
            ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
            // The looper had the lock once before the waiters' turns.
            EXPECT_LE(waiter.get(), 2);
        }
        ASSERT_EQ(looper.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    }
    alarm(0);
}

// Sets every session lock's spin times for a test, and restores the defaults.
class ScopedSpinTimes {
  public:
    ScopedSpinTimes(ViInt64 spinNanoseconds, ViInt64 headWaitNanoseconds) {
        IviStandIn_SetLockSpinTimes(spinNanoseconds, headWaitNanoseconds);
    }
    ~ScopedSpinTimes() { IviStandIn_SetLockSpinTimes(0, 0); }
    ScopedSpinTimes(const ScopedSpinTimes&) = delete;
    ScopedSpinTimes& operator=(const ScopedSpinTimes&) = delete;
};

// More threads than cores, each taking the lock again at once, now and then
// holding it long (the spinners give up and sleep) or letting another thread
// run while holding it (a spinner is preempted in its turn), with short spin
// times so that spinners claim the lock, leave the line before their turn
// and are passed by the spinner behind them often: one thread at a time holds
// the lock, every thread gets it every time, and the line is empty after.
TEST_F(IviSessionTest, TheSpinnersLineLetsOneThreadAtATimeThroughAndEmpties) {
    const ScopedSpinTimes spinTimes(3'000, 500);
    constexpr int kThreads = 12;
    constexpr int kRounds = 3000;
    IviStandIn_SetRecording(VI_FALSE);
    const ViSession vi = open();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> held{0};
    alarm(120);  // a line that stands still for good hangs: end the program instead
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                if (Ivi_LockSession(vi, nullptr) != VI_SUCCESS) return;
                if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                if ((round + t) % 97 == 0) {
                    std::this_thread::sleep_for(300us);
                } else if (round % 13 == 0) {
                    std::this_thread::yield();
                }
                if (round % 11 == 0) {
                    Ivi_LockSession(vi, nullptr);
                    Ivi_UnlockSession(vi, nullptr);
                }
                inside.fetch_sub(1);
                held.fetch_add(1);
                Ivi_UnlockSession(vi, nullptr);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    alarm(0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(held.load(), kThreads * kRounds);
    EXPECT_EQ(IviStandIn_LockSpinLineLength(vi), 0);
    EXPECT_EQ(IviStandIn_LockQueueLength(vi), 0);
}

// A thread spinning for the lock (it would spin for minutes here) gets it
// while another takes it again as soon as it releases it, without sleeping,
// and leaves the line.
TEST_F(IviSessionTest, AThreadSpinningForTheLockGetsItFromAThreadThatCallsAgainAndAgain) {
    const ScopedSpinTimes spinTimes(600'000'000'000, 0);
    const ViSession vi = open();
    ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    std::atomic<bool> taken{false};
    auto spinner = std::async(std::launch::async, [&] {
        const ViStatus status = Ivi_LockSession(vi, nullptr);
        taken = true;
        if (status == VI_SUCCESS) Ivi_UnlockSession(vi, nullptr);
        return status;
    });
    alarm(60);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (IviStandIn_LockSpinLineLength(vi) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(IviStandIn_LockSpinLineLength(vi), 1) << "the other thread did not spin";
    ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
    while (!taken.load() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
        ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
    }
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(spinner.get(), VI_SUCCESS);
    alarm(0);
    EXPECT_EQ(IviStandIn_LockQueueLength(vi), 0);
    EXPECT_EQ(IviStandIn_LockSpinLineLength(vi), 0);
}

TEST_F(IviSessionTest, CallerHasLockMakesLockingAndUnlockingIdempotent) {
    const ViSession vi = open();
    ViBoolean hasLock = VI_FALSE;
    ASSERT_EQ(Ivi_LockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_TRUE);
    ASSERT_EQ(Ivi_LockSession(vi, &hasLock), VI_SUCCESS);  // already held: not taken again
    ASSERT_EQ(Ivi_UnlockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_FALSE);
    ASSERT_EQ(Ivi_UnlockSession(vi, &hasLock), VI_SUCCESS);  // nothing to release
    auto free = std::async(std::launch::async, [&] {
        const ViStatus status = Ivi_LockSession(vi, nullptr);
        Ivi_UnlockSession(vi, nullptr);
        return status;
    });
    ASSERT_EQ(free.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(free.get(), VI_SUCCESS);
}

TEST_F(IviSessionTest, UnlockAfterAFailedLockIsHarmless) {
    const ViSession vi = open();
    IviStandIn_SetNextResult("Ivi_LockSession", IVI_ERROR_CANNOT_RECOVER);
    ViBoolean hasLock = VI_FALSE;
    EXPECT_EQ(Ivi_LockSession(vi, &hasLock), IVI_ERROR_CANNOT_RECOVER);
    EXPECT_EQ(hasLock, VI_FALSE);
    EXPECT_EQ(Ivi_UnlockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);  // a lock this thread does not hold
    auto other = std::async(std::launch::async, [&] {
        const ViStatus status = Ivi_LockSession(vi, nullptr);
        Ivi_UnlockSession(vi, nullptr);
        return status;
    });
    ASSERT_EQ(other.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(other.get(), VI_SUCCESS);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), 2);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), 3);
}

TEST_F(IviSessionTest, AnInvalidSessionIsRefused) {
    const ViSession disposed = open();
    ASSERT_EQ(Ivi_Dispose(disposed), VI_SUCCESS);
    for (const ViSession vi : {ViSession{0}, ViSession{4242}, disposed}) {
        SCOPED_TRACE(vi);
        ViInt32 value = 0;
        EXPECT_EQ(Ivi_LockSession(vi, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, &value),
                  IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, 1),
                  IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_AddAttributeViInt32(vi, 1, "A", 0, 0, nullptr, nullptr, nullptr),
                  IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_ValidateSession(vi), IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_SessionIsAvailable(vi), VI_FALSE);
        EXPECT_EQ(Ivi_Dispose(vi), IVI_ERROR_INVALID_SESSION_HANDLE);
    }
}

TEST_F(IviSessionTest, DisposeWaitsForTheLockHolderAndFailsTheWaiters) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    auto disposer = std::async(std::launch::async, [&] { return Ivi_Dispose(vi); });
    EXPECT_EQ(disposer.wait_for(50ms), std::future_status::timeout);
    ASSERT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(disposer.get(), VI_SUCCESS);
    EXPECT_EQ(IviStandIn_SessionCount(), 0);
}

TEST_F(IviSessionTest, LogicalNamesResolveToTheirResource) {
    IviStandIn_AddLogicalName("MyScope", "PXI1Slot2", "Simulate=1");
    char resource[IVI_MAX_MESSAGE_BUF_SIZE];
    char options[IVI_MAX_MESSAGE_BUF_SIZE];
    ViBoolean logical = 9;
    ASSERT_EQ(Ivi_GetInfoFromResourceName(const_cast<ViRsrc>("myscope"), "Cache=0", resource,
                                          options, &logical),
              VI_SUCCESS);
    EXPECT_EQ(logical, VI_TRUE);
    EXPECT_STREQ(resource, "PXI1Slot2");
    EXPECT_STREQ(options, "Simulate=1,Cache=0");
    ASSERT_EQ(Ivi_GetInfoFromResourceName(const_cast<ViRsrc>("PXI1Slot3"), "Cache=0", resource,
                                          options, &logical),
              VI_SUCCESS);
    EXPECT_EQ(logical, VI_FALSE);
    EXPECT_STREQ(resource, "PXI1Slot3");
    EXPECT_STREQ(options, "Cache=0");
    const std::string longName(400, 'r');
    ASSERT_EQ(Ivi_GetInfoFromResourceName(const_cast<ViRsrc>(longName.c_str()), nullptr, resource,
                                          options, &logical),
              VI_SUCCESS);
    EXPECT_EQ(std::strlen(resource), IVI_MAX_MESSAGE_BUF_SIZE - 1u);
}

TEST_F(IviSessionTest, TheCallLogRecordsFunctionSessionAttributeOptionsAndValue) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, 77, "A", 0, 0, nullptr, nullptr, nullptr, 0),
              VI_SUCCESS);
    const int start = IviStandIn_CallLogSize();
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 4, 2.5), VI_SUCCESS);
    ASSERT_EQ(IviStandIn_CallLogSize(), start + 1);
    IviStandInCall call{};
    ASSERT_EQ(IviStandIn_CallLogEntry(start, &call), VI_TRUE);
    EXPECT_STREQ(call.function, "Ivi_SetAttributeViReal64");
    EXPECT_EQ(call.vi, vi);
    EXPECT_EQ(call.attributeId, 77u);
    EXPECT_EQ(call.optionFlags, 4);
    EXPECT_STREQ(call.value, "2.5");
    EXPECT_EQ(IviStandIn_CallLogEntry(start + 1, &call), VI_FALSE);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViReal64"), 1);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_NoSuchFunction"), 0);

    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 9.0), IVI_ERROR_INVALID_VALUE);
    ViReal64 value = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", 77, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 2.5);  // the forced call did nothing

    // A force for one attribute waits for that attribute's call and comes
    // before a force of the function alone.
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, 78, "B", 0, 0, nullptr, nullptr, nullptr, 0),
              VI_SUCCESS);
    IviStandIn_SetNextResultForAttribute("Ivi_SetAttributeViReal64", 78, IVI_ERROR_INVALID_VALUE);
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", IVI_ERROR_CANNOT_RECOVER);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 78, 0, 1.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 1.0), IVI_ERROR_CANNOT_RECOVER);
    IviStandIn_SetNextResultForAttribute("Ivi_SetAttributeViReal64", 78, IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 3.0), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 78, 0, 3.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 78, 0, 3.0), VI_SUCCESS);
    IviStandIn_Reset();
    EXPECT_EQ(IviStandIn_CallLogSize(), 0);
    EXPECT_EQ(IviStandIn_SessionCount(), 0);
    EXPECT_GE(IviStandIn_LoadCount(), 1);
}

// Recording is a test's choice: after a reset nothing is counted or logged,
// forced results still answer, and turning it on again counts from there.
TEST_F(IviSessionTest, NothingIsRecordedUntilATestTurnsRecordingOn) {
    IviStandIn_Reset();
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, 77, "A", 0, 0, nullptr, nullptr, nullptr, 0),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 2.5), VI_SUCCESS);
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 9.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(IviStandIn_CallLogSize(), 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViReal64"), 0);

    IviStandIn_SetRecording(VI_TRUE);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 3.5), VI_SUCCESS);
    EXPECT_EQ(IviStandIn_CallLogSize(), 1);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViReal64"), 1);
    IviStandIn_SetRecording(VI_FALSE);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", 77, 0, 4.5), VI_SUCCESS);
    EXPECT_EQ(IviStandIn_CallLogSize(), 1);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViReal64"), 1);
}

TEST_F(IviSessionTest, SeededAttributesMakeABareSession) {
    IviStandIn_SetAttributeViInt32(7, 1199999, 3);
    ViInt32 language = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(7, "", 1199999, 0, &language), VI_SUCCESS);
    EXPECT_EQ(language, 3);
    IviStandIn_SetAttributeViInt32(7, 1199999, 4);
    ASSERT_EQ(Ivi_GetAttributeViInt32(7, "", 1199999, 0, &language), VI_SUCCESS);
    EXPECT_EQ(language, 4);
    // New sessions never take a seeded handle.
    const ViSession vi = open();
    EXPECT_NE(vi, 7u);
}

TEST_F(IviSessionTest, InterchangeWarningsQueueInOrder) {
    const ViSession quiet = open();
    ASSERT_EQ(Ivi_LogInterchangeWarning(quiet, "ignored"),
              VI_SUCCESS);  // interchange checking is off
    EXPECT_EQ(Ivi_GetNextInterchangeCheckString(quiet, 0, nullptr), 1);

    const ViSession vi = open("InterchangeCheck=1");
    ASSERT_EQ(Ivi_LogInterchangeWarning(vi, "first warning"), VI_SUCCESS);
    ASSERT_EQ(Ivi_LogInterchangeWarning(vi, "second"), VI_SUCCESS);
    char text[8] = {};
    EXPECT_EQ(Ivi_GetNextInterchangeCheckString(vi, sizeof text, text), 14);  // cut: stays queued
    EXPECT_STREQ(text, "first w");
    char whole[32] = {};
    ASSERT_EQ(Ivi_GetNextInterchangeCheckString(vi, sizeof whole, whole), VI_SUCCESS);
    EXPECT_STREQ(whole, "first warning");
    ASSERT_EQ(Ivi_GetNextInterchangeCheckString(vi, -1, whole), VI_SUCCESS);
    EXPECT_STREQ(whole, "second");
    ASSERT_EQ(Ivi_LogInterchangeWarning(vi, "third"), VI_SUCCESS);
    ASSERT_EQ(Ivi_ClearInterchangeWarnings(vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetNextInterchangeCheckString(vi, sizeof whole, whole), VI_SUCCESS);
    EXPECT_STREQ(whole, "");
}

TEST_F(IviSessionTest, SessionMemoryIsFreedWithTheSession) {
    const ViSession vi = open();
    ViAddr block = nullptr;
    ASSERT_EQ(Ivi_Alloc(vi, 64, &block), VI_SUCCESS);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, 64);
    EXPECT_EQ(Ivi_Free(vi, block), VI_SUCCESS);
    EXPECT_EQ(Ivi_Free(vi, block), IVI_ERROR_INVALID_VALUE);
    ASSERT_EQ(Ivi_Alloc(vi, 16, &block), VI_SUCCESS);
    EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);  // frees the block (the sanitizer would see a leak)
}

// A handle that names a new session after a reset or a disposal reaches the
// new session, also on the thread that used the old one last, whichever
// thread removed it.
TEST_F(IviSessionTest, AHandleReachesTheSessionItNamesNow) {
    constexpr ViAttr kValue = 1150200;
    for (const bool removeOnAnotherThread : {false, true}) {
        SCOPED_TRACE(removeOnAnotherThread);
        IviStandIn_Reset();
        const ViSession first = open();
        ASSERT_EQ(Ivi_AddAttributeViInt32(first, kValue, "V", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViInt32(first, "", kValue, 0, 11), VI_SUCCESS);
        const auto remove = [] { IviStandIn_Reset(); };
        if (removeOnAnotherThread) {
            std::async(std::launch::async, remove).get();
        } else {
            remove();
        }
        ViInt32 value = 0;
        EXPECT_EQ(Ivi_GetAttributeViInt32(first, "", kValue, 0, &value),
                  IVI_ERROR_INVALID_SESSION_HANDLE);
        const ViSession second = open();
        ASSERT_EQ(second, first);  // the handles start again after a reset
        EXPECT_EQ(Ivi_GetAttributeViInt32(second, "", kValue, 0, &value),
                  IVI_ERROR_INVALID_ATTRIBUTE);
        ASSERT_EQ(Ivi_AddAttributeViInt32(second, kValue, "V", 5, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_GetAttributeViInt32(second, "", kValue, 0, &value), VI_SUCCESS);
        EXPECT_EQ(value, 5);
        // Disposal on another thread: this thread's next call is refused.
        ASSERT_EQ(std::async(std::launch::async, [&] { return Ivi_Dispose(second); }).get(),
                  VI_SUCCESS);
        EXPECT_EQ(Ivi_GetAttributeViInt32(second, "", kValue, 0, &value),
                  IVI_ERROR_INVALID_SESSION_HANDLE);
        EXPECT_EQ(Ivi_LockSession(second, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
    }
}

// Threads that each add one to a value under the session lock, by a read and
// a write of their own, lose no addition; nested engine calls of the holder
// and calls on two sessions interleave with them.
TEST_F(IviSessionTest, TheLockLetsOneThreadAtATimeThrough) {
    constexpr ViAttr kCounter = 1150201;
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    IviStandIn_SetRecording(VI_FALSE);
    const ViSession sessions[2] = {open(), open()};
    for (ViSession vi : sessions)
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kCounter, "N", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
    alarm(60);  // a lost wake-up hangs: end the program instead
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const ViSession vi = sessions[(t + round) % 2];
                if (Ivi_LockSession(vi, nullptr) != VI_SUCCESS) return;
                ViInt32 value = 0;
                Ivi_GetAttributeViInt32(vi, "", kCounter, 0, &value);
                if (round % 7 == 0) std::this_thread::yield();
                Ivi_SetAttributeViInt32(vi, "", kCounter, 0, value + 1);
                Ivi_UnlockSession(vi, nullptr);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    alarm(0);
    ViInt32 total = 0;
    for (ViSession vi : sessions) {
        ViInt32 value = 0;
        ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", kCounter, 0, &value), VI_SUCCESS);
        total += value;
    }
    EXPECT_EQ(total, kThreads * kRounds);
}

}  // namespace
