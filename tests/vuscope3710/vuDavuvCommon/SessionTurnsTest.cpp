// The sessions' turns on sessions of the IVI engine stand-in, with threads
// that hold and wait, each case with all the threads on one core and on
// every core the program may use: a turn taken again by its holder, a turn
// handed over to a thread that slept for it while its holder takes it again
// and again, a session closed under a waiter, and a waiter that holds the
// engine's lock itself passing by a holder that waits for it. Then a forked
// child's turns: a turn retired while a thread of the parent slept for it
// serves the child as a new one. Then what a turn keeps of its session's
// hidden pointers: a write by a thread that holds the engine's lock without
// the turn, a thread holding two sessions' turns, and the engine's answers
// other than success.
#include "vuDavuvCommon/SessionTurns.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ivi_standin.h"
#include "testing/AddressSanitizer.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/SessionTurn.h"

namespace vutest {
namespace session_turns_test {
namespace {

using namespace std::chrono_literals;
using vuscopecommon::lockIviSession;
using vuscopecommon::unlockIviSession;

// A thread of the test; one that has not ended within the bound ends the
// program (a hang), since its locks cannot be taken back.
class Party {
  public:
    template <typename Body>
    explicit Party(Body body) : thread_([this, body] {
                                    status_ = body();
                                    done_ = true;
                                }) {}
    ~Party() { join(); }
    bool done() const { return done_; }
    ViStatus join() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!done_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        if (!done_) {
            std::fprintf(stderr, "a thread waiting for a session's turn hung\n");
            std::_Exit(1);
        }
        if (thread_.joinable()) thread_.join();
        return status_;
    }

  private:
    std::atomic<bool> done_{false};
    ViStatus status_ = VI_SUCCESS;
    std::thread thread_;
};

#ifdef VU_TEST_ASAN
// The sanitized build's allocator is not held across a fork: a forked child
// ends at once, allocating nothing.
constexpr bool kChildrenMayAllocate = false;
#else
constexpr bool kChildrenMayAllocate = true;
#endif
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer cannot start threads in a child forked beside other threads.
constexpr bool kChildrenMayStartThreads = false;
#else
constexpr bool kChildrenMayStartThreads = true;
#endif

// Runs on for about the time given, without sleeping.
void busyFor(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

class SessionTurns : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        vi_ = newSession();
    }
    void TearDown() override {
        vuscopecommon::retireSessionTurn(vi_);
        IviStandIn_Reset();
    }
    static ViSession newSession() {
        ViSession vi = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
        vuscopecommon::openSessionTurn(vi);
        return vi;
    }

    ViSession vi_ = 0;
};

// ---- The cases, on one core and on every core ----

void aTurnTakenTwiceIsGivenUpAtTheSecondUnlock(ViSession vi) {
    ASSERT_EQ(lockIviSession(vi, nullptr), VI_SUCCESS);
    ViBoolean callerHasLock = VI_FALSE;
    ASSERT_EQ(lockIviSession(vi, &callerHasLock), VI_SUCCESS);
    EXPECT_EQ(callerHasLock, VI_TRUE);
    // A lock the caller says it has already changes no count.
    EXPECT_EQ(lockIviSession(vi, &callerHasLock), VI_SUCCESS);
    Party other([vi] {
        const ViStatus locked = lockIviSession(vi, nullptr);
        unlockIviSession(vi, nullptr);
        return locked;
    });
    EXPECT_EQ(unlockIviSession(vi, &callerHasLock), VI_SUCCESS);
    EXPECT_EQ(callerHasLock, VI_FALSE);
    EXPECT_EQ(unlockIviSession(vi, &callerHasLock), VI_SUCCESS);  // says it has none: nothing
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(other.done());
    EXPECT_EQ(unlockIviSession(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(other.join(), VI_SUCCESS);
}

// The holder keeps the turn a while each time, asleep or running.
void aHolderTakingItAgainAndAgainLetsInAThreadThatSleptForIt(ViSession vi, bool holderSleeps) {
    std::atomic<bool> stop{false};
    std::atomic<int> holds{0};
    Party holder([&] {
        while (!stop) {
            const ViStatus locked = lockIviSession(vi, nullptr);
            if (locked < 0) return locked;
            ++holds;
            if (holderSleeps) {
                std::this_thread::sleep_for(20ms);
            } else {
                busyFor(200us);
            }
            unlockIviSession(vi, nullptr);
        }
        return VI_SUCCESS;
    });
    while (holds == 0) std::this_thread::sleep_for(1ms);
    Party waiter([vi] {
        const ViStatus locked = lockIviSession(vi, nullptr);
        if (locked >= 0) unlockIviSession(vi, nullptr);
        return locked;
    });
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (!waiter.done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    const bool letIn = waiter.done();
    stop = true;
    EXPECT_TRUE(letIn) << "the holder took the turn " << holds << " times meanwhile";
    EXPECT_EQ(waiter.join(), VI_SUCCESS);
    EXPECT_EQ(holder.join(), VI_SUCCESS);
}

void aThreadWaitingWhileTheSessionIsDisposedFindsItGoneAndHoldsNothing(ViSession vi) {
    ASSERT_EQ(lockIviSession(vi, nullptr), VI_SUCCESS);
    Party waiter([vi] {
        const ViStatus locked = lockIviSession(vi, nullptr);
        if (locked >= 0) unlockIviSession(vi, nullptr);
        return locked;
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(waiter.done());
    EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
    vuscopecommon::retireSessionTurn(vi);
    unlockIviSession(vi, nullptr);
    EXPECT_EQ(waiter.join(), IVI_ERROR_INVALID_SESSION_HANDLE);
    // The turn serves a later session, free.
    ViSession next = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &next), VI_SUCCESS);
    vuscopecommon::openSessionTurn(next);
    Party user([next] {
        const ViStatus locked = lockIviSession(next, nullptr);
        if (locked >= 0) unlockIviSession(next, nullptr);
        return locked;
    });
    EXPECT_EQ(user.join(), VI_SUCCESS);
    vuscopecommon::retireSessionTurn(next);
}

void aThreadHoldingTheEnginesLockPassesByAHolderThatWaitsForIt(ViSession vi) {
    std::atomic<bool> engineHeld{false};
    std::atomic<bool> turnTaken{false};
    // This thread holds the engine's lock without the turn (as the engine
    // does on its own behalf), then locks through the driver: it passes by
    // the turn's holder, which waits for the engine's lock, instead of
    // waiting for it.
    Party engineHolder([&] {
        ViStatus status = Ivi_LockSession(vi, nullptr);
        engineHeld = true;
        while (!turnTaken) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        if (status >= 0) status = lockIviSession(vi, nullptr);
        if (status >= 0) status = unlockIviSession(vi, nullptr);
        Ivi_UnlockSession(vi, nullptr);
        return status;
    });
    while (!engineHeld) std::this_thread::sleep_for(1ms);
    Party turnHolder([&] {
        turnTaken = true;
        const ViStatus locked = lockIviSession(vi, nullptr);  // the turn, then the engine's wait
        if (locked >= 0) unlockIviSession(vi, nullptr);
        return locked;
    });
    EXPECT_EQ(engineHolder.join(), VI_SUCCESS);
    EXPECT_EQ(turnHolder.join(), VI_SUCCESS);
}

struct TurnCase {
    const char* name;
    std::function<void(ViSession)> run;
};

const TurnCase kTurnCases[] = {
    {"ATurnTakenTwiceIsGivenUpAtTheSecondUnlock", aTurnTakenTwiceIsGivenUpAtTheSecondUnlock},
    {"AHolderTakingItAgainAndAgainAsleepLetsInAThreadThatSleptForIt",
     [](ViSession vi) { aHolderTakingItAgainAndAgainLetsInAThreadThatSleptForIt(vi, true); }},
    {"AHolderTakingItAgainAndAgainRunningLetsInAThreadThatSleptForIt",
     [](ViSession vi) { aHolderTakingItAgainAndAgainLetsInAThreadThatSleptForIt(vi, false); }},
    {"AThreadWaitingWhileTheSessionIsDisposedFindsItGoneAndHoldsNothing",
     aThreadWaitingWhileTheSessionIsDisposedFindsItGoneAndHoldsNothing},
    {"AThreadHoldingTheEnginesLockPassesByAHolderThatWaitsForIt",
     aThreadHoldingTheEnginesLockPassesByAHolderThatWaitsForIt},
};

enum class Cores { kOne, kAll };

// Pins the calling thread, and so every thread it starts, to the first core
// it may use (kOne), for the object's lifetime.
class Pinning {
  public:
    explicit Pinning(Cores cores) {
        CPU_ZERO(&before_);
        if (cores == Cores::kAll || sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~Pinning() {
        if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
    }
    Pinning(const Pinning&) = delete;
    Pinning& operator=(const Pinning&) = delete;
    bool pinned() const { return pinned_; }

  private:
    cpu_set_t before_;
    bool pinned_ = false;
};

class SessionTurnsOnCores : public SessionTurns,
                            public ::testing::WithParamInterface<std::tuple<size_t, Cores>> {};

TEST_P(SessionTurnsOnCores, Case) {
    const auto [index, cores] = GetParam();
    const Pinning pinning(cores);
    if (cores == Cores::kOne) {
        ASSERT_TRUE(pinning.pinned());
    }
    kTurnCases[index].run(vi_);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionTurnsOnCores,
    ::testing::Combine(::testing::Range<size_t>(0, std::size(kTurnCases)),
                       ::testing::Values(Cores::kOne, Cores::kAll)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, Cores>>& info) {
        return std::string(kTurnCases[std::get<0>(info.param)].name) +
               (std::get<1>(info.param) == Cores::kOne ? "_OneCore" : "_AllCores");
    });

// ---- A forked child's turns ----

// The first thread to sleep for a turn stays asleep, outside the gate,
// until the parent has forked.
std::atomic<bool> sleeperHeld{false};
std::atomic<bool> sleeperAsleep{false};
std::atomic<bool> forked{false};

void keepFirstSleeperUntilTheFork() {
    if (sleeperHeld.exchange(true)) return;
    sleeperAsleep = true;
    while (!forked) std::this_thread::sleep_for(1ms);
}

long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// In the child: 1,000 locks and unlocks of a new session over 20 ms, by the
// only thread, none of which sleeps; then two threads on one core taking its
// turn in turn for 20 ms, both let in (none hands it to a parent's sleeper). Returns the exit code (0: as expected).
int useAReusedTurnInTheChild() {
    alarm(10);
    ViSession vi = 0;
    if (Ivi_SpecificDriverNew("vuDavuv", "", &vi) != VI_SUCCESS) return 2;
    vuscopecommon::openSessionTurn(vi);
    const long switches = voluntarySwitches();
    for (int i = 0; i < 1000; ++i) {
        if (lockIviSession(vi, nullptr) < 0) return 3;
        busyFor(20us);
        unlockIviSession(vi, nullptr);
    }
    const long slept = voluntarySwitches() - switches;
    if (slept != 0) {
        std::fprintf(stderr, "the child's one thread slept %ld times for a free turn\n", slept);
        return 4;
    }
    if (!kChildrenMayStartThreads) return 0;
    // On one core, so that they sleep for it.
    const Pinning oneCore(Cores::kOne);
    std::atomic<int> failed{0};
    const auto loop = [&] {
        const auto until = std::chrono::steady_clock::now() + 20ms;
        while (std::chrono::steady_clock::now() < until) {
            if (lockIviSession(vi, nullptr) < 0) ++failed;
            busyFor(10us);
            unlockIviSession(vi, nullptr);
        }
    };
    std::thread first(loop), second(loop);
    first.join();
    second.join();
    return failed == 0 ? 0 : 5;
}

TEST_F(SessionTurns, ATurnRetiredWhileAThreadSleptForItServesTheForkedChildAsNew) {
    sleeperHeld = false;
    sleeperAsleep = false;
    forked = false;
    vuscopecommon::SessionTurn::setSleepHook(keepFirstSleeperUntilTheFork);
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    Party sleeper([this] {
        const ViStatus locked = lockIviSession(vi_, nullptr);
        if (locked >= 0) unlockIviSession(vi_, nullptr);
        return locked;
    });
    while (!sleeperAsleep) std::this_thread::sleep_for(1ms);
    // The close: the turn is retired while the thread sleeps for it, and its
    // next open takes it.
    EXPECT_EQ(Ivi_Dispose(vi_), VI_SUCCESS);
    vuscopecommon::retireSessionTurn(vi_);
    unlockIviSession(vi_, nullptr);
    std::this_thread::sleep_for(2ms);  // the fairness interval has passed
    const pid_t child = fork();
    if (child == 0) _exit(kChildrenMayAllocate ? useAReusedTurnInTheChild() : 0);
    forked = true;
    vuscopecommon::SessionTurn::setSleepHook(nullptr);
    EXPECT_EQ(sleeper.join(), IVI_ERROR_INVALID_SESSION_HANDLE);
    ASSERT_GT(child, 0);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_EQ(ended, child) << "the child hung";
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- What a turn keeps of its session's hidden pointers ----

using vuscopecommon::readSessionObject;
using vuscopecommon::SessionObject;
using vuscopecommon::writeSessionObject;

constexpr ViStatus kWarning = 0x3FFA0101;
constexpr ViStatus kFailure = static_cast<ViStatus>(0xBFFA7001);

int gObjects[2];
ViAddr const kFirst = &gObjects[0];
ViAddr const kSecond = &gObjects[1];

class SessionObjects : public SessionTurns {
  protected:
    // vi's driver-object attribute, holding value.
    static void addDriverObject(ViSession vi, ViAddr value) {
        ASSERT_EQ(Ivi_AddAttributeViAddr(vi, vuscopecommon::kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                         nullptr, IVI_VAL_HIDDEN, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", vuscopecommon::kDriverObjectAttribute, 0, value), VI_SUCCESS);
    }
    // vi's driver object as a thread holding vi's turn reads it.
    static ViAddr driverObject(ViSession vi) {
        ViAddr value = nullptr;
        EXPECT_EQ(readSessionObject(vi, "", SessionObject::DriverObject, value), VI_SUCCESS);
        return value;
    }
};

// The session's engine lock, taken without the turn (as the engine does on
// its own behalf, or a call that passed by the turn's holder), while another
// thread holds the turn and waits for that lock: a write made then is what
// the holder reads once it has the lock, not what the session's calls found
// before.
TEST_F(SessionObjects, AWriteByAThreadWithoutTheTurnIsReadByTheThreadHoldingIt) {
    addDriverObject(vi_, kFirst);
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    EXPECT_EQ(driverObject(vi_), kFirst);
    unlockIviSession(vi_, nullptr);

    ASSERT_EQ(Ivi_LockSession(vi_, nullptr), VI_SUCCESS);
    Party holder([this]() -> ViStatus {
        const ViStatus locked = lockIviSession(vi_, nullptr);  // the turn, then the engine's wait
        if (locked < 0) return locked;
        const ViStatus read = driverObject(vi_) == kSecond ? VI_SUCCESS : kFailure;
        unlockIviSession(vi_, nullptr);
        return read;
    });
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (IviStandIn_LockQueueLength(vi_) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    const bool holderWaits = IviStandIn_LockQueueLength(vi_) == 1;
    EXPECT_EQ(writeSessionObject(vi_, "", SessionObject::DriverObject, 0, kSecond), VI_SUCCESS);
    Ivi_UnlockSession(vi_, nullptr);
    EXPECT_EQ(holder.join(), VI_SUCCESS) << "the holder read what the session held before the write";
    EXPECT_TRUE(holderWaits) << "the write was not made while the turn's holder waited";
}

// A call on one session made inside a call on another: the thread holds both
// turns, and each session's reads find that session's own pointers.
TEST_F(SessionObjects, AThreadHoldingTwoSessionsTurnsReadsEachSessionsOwn) {
    const ViSession other = newSession();
    addDriverObject(vi_, kFirst);
    addDriverObject(other, kSecond);
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    EXPECT_EQ(driverObject(vi_), kFirst);
    ASSERT_EQ(lockIviSession(other, nullptr), VI_SUCCESS);
    EXPECT_EQ(driverObject(other), kSecond);
    EXPECT_EQ(driverObject(vi_), kFirst);
    EXPECT_EQ(driverObject(other), kSecond);
    unlockIviSession(other, nullptr);
    EXPECT_EQ(driverObject(vi_), kFirst);
    unlockIviSession(vi_, nullptr);
    vuscopecommon::retireSessionTurn(other);
}

ViStatus readWithWarning(ViSession, ViSession, ViConstString, ViAttr, ViAddr* value) {
    *value = kFirst;
    return kWarning;
}

// An engine answer other than success is the engine's again at the next read
// of the turn's holder: a warning is given at every read, and a read that
// failed keeps nothing (the next one finds what the session holds).
TEST_F(SessionObjects, AReadTheEngineAnswersWithAWarningOrAnErrorIsAskedAgain) {
    const ViSession failing = newSession();
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi_, vuscopecommon::kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                     nullptr, IVI_VAL_HIDDEN | IVI_VAL_NEVER_CACHE, readWithWarning, nullptr),
              VI_SUCCESS);
    addDriverObject(failing, kSecond);
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    for (int read = 0; read < 2; ++read) {
        ViAddr value = nullptr;
        EXPECT_EQ(readSessionObject(vi_, "", SessionObject::DriverObject, value), kWarning) << read;
        EXPECT_EQ(value, kFirst);
    }
    unlockIviSession(vi_, nullptr);
    ASSERT_EQ(lockIviSession(failing, nullptr), VI_SUCCESS);
    IviStandIn_SetNextResultForAttribute("Ivi_GetAttributeViAddr", vuscopecommon::kDriverObjectAttribute,
                                         kFailure);
    ViAddr value = nullptr;
    EXPECT_EQ(readSessionObject(failing, "", SessionObject::DriverObject, value), kFailure);
    EXPECT_EQ(driverObject(failing), kSecond);
    unlockIviSession(failing, nullptr);
    vuscopecommon::retireSessionTurn(failing);
}

}  // namespace
}  // namespace session_turns_test
}  // namespace vutest
