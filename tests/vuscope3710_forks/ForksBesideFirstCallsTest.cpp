// Forks at random moments while other threads of the process make their
// first driver calls: opens that succeed and opens that are refused, closes,
// fetches, measurements and exports. The forked children open, use and
// close sessions of their own, close the one they inherited, or end at
// once or by exit() with a session still open. Each opening thread, the
// thread that starts them and each child counts its steps (a driver call
// done, its start, its end) where the test sees them; one that is under way
// and makes no step for a while, or a stress process in which nothing makes
// a step (its forks do not count), is hung: the test ends the process with
// its children and fails, naming it.
// The work is fixed (the processes, their threads and their groups); only
// the while before a hang follows the load beside the test (HangWatch.h).
// The threads that only open start four at a time: a fork that waits for one of
// them to leave the driver's platform calls finds the others making their
// first calls inside them. Seeded: a failure names the seed of its process,
// which VU_FORK_STRESS_SEED runs again.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ForkedSessions.h"
#include "HangWatch.h"
#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

// Whether a forked child may allocate. AddressSanitizer's allocator (this
// compiler's runtime) is not held across a fork: a child forked while
// another thread was inside it would wait for ever at an allocation. There
// the children end at once, and the program still forks beside every kind
// of first call.
using forksessions::kChildrenMayAllocate;

// The threads in all whose first call is an open, in the test of those
// alone: half as many with AddressSanitizer, where a stress process takes
// about four times as long, so that the test stays well within the suite's
// time on two busy cores.
#ifdef VU_TEST_ASAN
constexpr int kOpeningThreadsInAll = 80;
#else
constexpr int kOpeningThreadsInAll = 160;
#endif

namespace {

// The most opening threads of a stress process that start together.
constexpr int kMostAtOnce = 4;

// The opening threads of each stress process.
constexpr int kThreadsEach = 20;

// The steps of a stress process, in memory it shares with the test and with
// its children: a count for its child of the moment, for its main thread's
// own driver calls (before and after the forking), for the thread that starts
// the opening threads (a group started, a group joined) and for each opening
// thread of the moment by its place in its group, each with whether it is
// under way.
// A process's forks are not steps, nor is a child's start: a child's steps
// are its driver calls, and the count of children forked only restarts the
// child's slot's watch. A fork of the process is watched by itself: the
// monotonic time at which the main thread called fork(), 0 once it returned.
struct Progress {
    enum Slot { kChild, kMain, kStarter, kOpener, kSlots = kOpener + kMostAtOnce };
    std::atomic<unsigned long> steps[kSlots];
    std::atomic<bool> underWay[kSlots];
    std::atomic<unsigned> childKind;
    std::atomic<unsigned long> childrenForked;
    std::atomic<double> forkingSince;

    void clear() {
        for (int i = 0; i < kSlots; ++i) {
            steps[i] = 0;
            underWay[i] = false;
        }
        childKind = 0;
        childrenForked = 0;
        forkingSince = 0.0;
    }
};
static_assert(std::atomic<unsigned long>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

std::string slotName(int slot) {
    if (slot == Progress::kChild) return "its child";
    if (slot == Progress::kMain) return "its main thread's driver calls";
    if (slot == Progress::kStarter) return "its thread that starts the opening threads";
    return "its opening thread " + std::to_string(slot - Progress::kOpener + 1) + " of a group";
}

// The stress process's board (inherited by its children), and the count
// that the calling thread's steps go to.
Progress* progress = nullptr;
thread_local std::atomic<unsigned long>* ownSteps = nullptr;

void stepDone() {
    if (ownSteps != nullptr) ownSteps->fetch_add(1);
}

// A driver call's status, counted as a step of the calling thread.
ViStatus counted(ViStatus status) {
    stepDone();
    return status;
}

// Marks slot under way (or no longer) for the calling thread, a step either way.
void beginSlot(Progress::Slot slot) {
    ownSteps = &progress->steps[slot];
    progress->underWay[slot] = true;
    stepDone();
}
void endSlot(Progress::Slot slot) {
    stepDone();
    progress->underWay[slot] = false;
    ownSteps = nullptr;
}

using forksessions::kSimulated;

// What a stress process found wrong, one bit each.
enum Failure : int {
    kKeptSessionFailed = 1,  // the session held through it all
    kOpenFailed = 2,         // an open that should succeed
    kRefusalMissing = 4,     // an open that should be refused
    kUseFailed = 8,          // a fetch, measurement or export
    kCloseFailed = 16,       // a close
    kChildFailed = 32,       // a forked child ended otherwise than with 0
    kForkFailed = 64,
};

std::string describe(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
    std::string text = "ended with " + std::to_string(code);
    const char* names[] = {"the kept session", "an open", "a refusal", "a use",
                           "a close",          "a child", "a fork"};
    for (int bit = 0; bit < 7; ++bit)
        if ((code & (1 << bit)) != 0) text += std::string(", ") + names[bit] + " failed";
    return text;
}

ViStatus openSimulated(const char* resource, ViSession* vi) {
    return counted(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE,
                                               kSimulated, vi));
}

// One acquisition on vi, its waveform fetched and measured: 0 or kUseFailed.
int acquireAndMeasure(ViSession vi) {
    constexpr ViInt32 kSamples = 1000;
    std::vector<ViReal64> samples(kSamples);
    vu3710API_WaveformInfo info{};
    ViReal64 average = 0.0;
    const bool done =
        counted(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0,
                                              VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE)) ==
            0 &&
        counted(vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kSamples, 50.0, 1, VI_TRUE)) ==
            0 &&
        counted(vuDavuv3710_ConfigureTriggerImmediate(vi)) == 0 &&
        counted(vuDavuv3710_InitiateAcquisition(vi)) == 0 &&
        counted(vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, samples.data(), &info)) == 0 &&
        counted(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_AVERAGE,
                                             &average)) == 0;
    return done ? 0 : kUseFailed;
}

// The attribute configuration of vi exported to a buffer: 0 or kUseFailed.
int exportConfiguration(ViSession vi) {
    const ViStatus needed =
        counted(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr));
    if (needed <= 0) return kUseFailed;
    std::vector<ViInt8> buffer(static_cast<size_t>(needed));
    return counted(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data())) == 0
               ? 0
               : kUseFailed;
}

// A simulated session of its own, opened, used as use says and closed.
int ownSession(const char* resource, int (*use)(ViSession)) {
    ViSession vi = VI_NULL;
    if (openSimulated(resource, &vi) != 0) return kOpenFailed;
    int failed = use != nullptr ? use(vi) : 0;
    if (counted(vuDavuv3710_close(vi)) != 0) failed |= kCloseFailed;
    return failed;
}

// Opens that are refused: options the driver does not accept, a device that
// is not installed (looked up among the system's devices).
int refusedOpens(unsigned which) {
    ViSession vi = VI_NULL;
    const char* options[] = {"Simulate=1,DriverSetup=Model:3710;BoardType:", "Simulate=0"};
    const char* resources[] = {"PXI1Slot6", "PXI1Slot99"};
    const unsigned i = which % 2;
    const ViStatus status = counted(vuDavuv3710_InitWithOptions(
        const_cast<ViRsrc>(resources[i]), VI_FALSE, VI_FALSE, options[i], &vi));
    if (status >= 0) {
        vuDavuv3710_close(vi);
        return kRefusalMissing;
    }
    return 0;
}

// What a forked child does, counting its steps on the child's count; it
// ends by _exit or exit.
[[noreturn]] void childWork(unsigned choice, ViSession inherited) {
    // (ended with its stress process, should that be killed first)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Its steps are its driver calls: its start is not one.
    ownSteps = &progress->steps[Progress::kChild];
    int failed = 0;
    switch (choice % 5) {
        case 0:  // a helper started by fork and exec
            _exit(0);
        case 1:
            failed = ownSession("PXI1Slot7", acquireAndMeasure);
            break;
        case 2:
            // Closing the parent's session only forgets it here.
            if (counted(vuDavuv3710_close(inherited)) != 0) failed = kCloseFailed;
            failed |= ownSession("PXI1Slot7", nullptr);
            break;
        case 3: {
            // Ends with a session of its own still open.
            ViSession vi = VI_NULL;
            if (openSimulated("PXI1Slot7", &vi) != 0) _exit(kOpenFailed);
            exit(0);
        }
        default:
            failed = refusedOpens(choice / 5);
            break;
    }
    _exit(failed);
}

// Forks until stop, now and then (where mixed) after a pause of up to 0.5 ms;
// each child (which ends at once unless mixed) is waited for before the next
// fork. Called on the main thread, whose stack the children keep.
int forkAtRandom(unsigned seed, bool mixed, ViSession kept, const std::atomic<bool>& stop) {
    std::mt19937 random(seed);
    int failed = 0;
    while (!stop) {
        // Mostly back to back, as a program starts its helpers.
        if (mixed && random() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        const unsigned choice =
            mixed && kChildrenMayAllocate ? static_cast<unsigned>(random()) : 0u;
        progress->forkingSince = forkstress::secondsNow();
        const pid_t pid = fork();
        if (pid == 0) childWork(choice, kept);
        progress->forkingSince = 0.0;
        if (pid < 0) return failed | kForkFailed;
        // Under way from here (its steps may have begun) until it is waited for.
        progress->childKind = choice % 5;
        progress->childrenForked.fetch_add(1);
        progress->underWay[Progress::kChild] = true;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) {
            failed |= kChildFailed;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed |= kChildFailed;
            std::fprintf(stderr, "a child of kind %u %s\n", choice % 5, describe(status).c_str());
        }
        progress->underWay[Progress::kChild] = false;
    }
    return failed;
}

// The first driver call of a new thread, and what follows it.
int firstCalls(unsigned kind, ViSession kept) {
    switch (kind % 5) {
        case 0:
            return ownSession("PXI1Slot3", nullptr);
        case 1:
            return refusedOpens(kind / 5);
        case 2:
            return ownSession("PXI1Slot4", acquireAndMeasure);
        case 3:
            return exportConfiguration(kept);
        default: {
            // A close as its first call: of a session another thread opened.
            ViSession vi = VI_NULL;
            if (openSimulated("PXI1Slot5", &vi) != 0) return kOpenFailed;
            int failed = 0;
            std::atomic<unsigned long>* steps = ownSteps;
            std::thread closer([vi, steps, &failed] {
                ownSteps = steps;
                if (counted(vuDavuv3710_close(vi)) != 0) failed = kCloseFailed;
            });
            closer.join();
            return failed;
        }
    }
}

// Starts threads atOnce at a time (kMostAtOnce at most), each making its
// first driver calls as kinds gives (null: each opens and closes a simulated
// session) on the count of its place in its group, and sets done once all
// have ended. The Failure bits found go to failed. Its own count steps as it
// starts a group and as it has joined one; parked (a test of the watch) it
// waits for ever before its first group.
void startThreads(unsigned seed, int threads, int atOnce, bool mixed, bool parked, ViSession kept,
                  std::atomic<bool>& done, std::atomic<int>& failed) {
    beginSlot(Progress::kStarter);
    while (parked) pause();
    std::mt19937 random(seed ^ 0x5bd1e995u);
    for (int started = 0; started < threads; started += atOnce) {
        stepDone();
        std::thread group[kMostAtOnce];
        for (int place = 0; place < atOnce; ++place) {
            const unsigned kind = mixed ? static_cast<unsigned>(random()) : 0u;
            const auto slot = static_cast<Progress::Slot>(Progress::kOpener + place);
            group[place] = std::thread([kind, kept, slot, &failed] {
                beginSlot(slot);
                failed |= firstCalls(kind, kept);
                endSlot(slot);
            });
        }
        for (int place = 0; place < atOnce; ++place) group[place].join();
    }
    endSlot(Progress::kStarter);
    done = true;
}

// What a test of the watch stops for ever in a stress process: nothing, the
// thread that starts the opening threads (before its first group), or the
// main thread's first fork (a prepare handler of the test's, run before the
// libraries' handlers).
enum class Stopped { kNothing, kStarter, kFork };

// A stress process: a kept simulated session, the main thread forking at
// random while new threads, atOnce at a time, make their first driver calls.
// Its exit code is the Failure bits found; the test ends it when anything
// hangs.
[[noreturn]] void stressProcess(unsigned seed, int threads, int atOnce, bool mixed,
                                Stopped stopped) {
    if (stopped == Stopped::kFork) pthread_atfork([] { for (;;) pause(); }, nullptr, nullptr);
    beginSlot(Progress::kMain);
    ViSession kept = VI_NULL;
    if (openSimulated("PXI1Slot2", &kept) != 0) _exit(kKeptSessionFailed);
    endSlot(Progress::kMain);
    std::atomic<bool> done{false};
    std::atomic<int> threadFailures{0};
    std::thread starter(startThreads, seed, threads, atOnce, mixed, stopped == Stopped::kStarter,
                        kept,
                        std::ref(done), std::ref(threadFailures));
    int failed = forkAtRandom(seed, mixed, kept, done);
    beginSlot(Progress::kMain);
    starter.join();
    stepDone();
    failed |= threadFailures;
    ViInt64 length = 0;
    if (counted(vuDavuv3710_GetAttributeViInt64(kept, "", VUSCOPE_ATTR_HORZ_RECORD_LENGTH,
                                                &length)) != 0)
        failed |= kKeptSessionFailed;
    if (counted(vuDavuv3710_close(kept)) != 0) failed |= kCloseFailed;
    _exit(failed);
}

using forkstress::secondsNow;

// Waits for the stress process pid (the leader of its own process group)
// while watching its board. One of its counts under way that makes no step
// for bound seconds (a child's from its start; the starting thread's while
// none of its group is under way, for that one is watched instead), or no
// step nor mark under way changing for that long but the forks' (a new
// child, or the child's mark), is a hang: the process and its children are
// killed, and the hang is described in hung. The process's status otherwise.
int watchStressProcess(pid_t pid, const Progress& board, int bound, std::string& hung) {
    struct Seen {
        unsigned long steps = 0;
        bool underWay = false;
        double since = 0;
    } seen[Progress::kSlots];
    double lastChange = secondsNow();
    for (Seen& slot : seen) slot.since = lastChange;
    unsigned long childrenSeen = 0;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0) {
            hung = "could not be waited for";
            return -1;
        }
        const double now = secondsNow();
        int stalled = -1;  // a slot, or kSlots for the whole process
        // A new child restarts its slot's watch, and is no progress of the process.
        const unsigned long children = board.childrenForked.load();
        if (children != childrenSeen) {
            childrenSeen = children;
            seen[Progress::kChild].since = now;
        }
        bool groupUnderWay = false;
        for (int i = Progress::kOpener; i < Progress::kSlots; ++i)
            groupUnderWay = groupUnderWay || board.underWay[i].load();
        // The starter waits for its group, whose threads are watched.
        if (groupUnderWay) seen[Progress::kStarter].since = now;
        for (int i = 0; i < Progress::kSlots; ++i) {
            const unsigned long steps = board.steps[i].load();
            const bool underWay = board.underWay[i].load();
            if (steps != seen[i].steps || underWay != seen[i].underWay) {
                // The child's mark moves with the forks alone.
                if (steps != seen[i].steps || i != Progress::kChild) lastChange = now;
                seen[i] = {steps, underWay, now};
            } else if (underWay && now - seen[i].since > bound) {
                stalled = i;
            }
        }
        if (stalled < 0 && now - lastChange > bound) stalled = Progress::kSlots;
        const double forking = board.forkingSince.load();
        const bool forkHung = forking > 0.0 && now - forking > bound;
        if (stalled >= 0 || forkHung) {
            if (forkHung) {
                hung = "its fork did not return within " +
                       std::to_string(static_cast<int>(bound)) + " s";
            } else {
                hung = std::string("made no step for ") +
                       std::to_string(static_cast<int>(bound)) + " s: " +
                       (stalled < Progress::kSlots ? slotName(stalled) : "anything but its forks");
            }
            if (stalled == Progress::kChild)
                hung += " (of kind " + std::to_string(board.childKind.load()) + ")";
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(20000);
    }
}

// The board of a test's stress processes, shared with them.
class SharedBoard {
  public:
    SharedBoard()
        : memory_(mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
        if (memory_ != MAP_FAILED) board_ = new (memory_) Progress;
    }
    ~SharedBoard() {
        if (memory_ != MAP_FAILED) munmap(memory_, sizeof(Progress));
    }
    SharedBoard(const SharedBoard&) = delete;
    SharedBoard& operator=(const SharedBoard&) = delete;
    Progress* board() const { return board_; }

  private:
    void* memory_;
    Progress* board_ = nullptr;
};

// Runs a stress process of seed on board (cleared first) and watches it for
// steps made within bound seconds: its status, or -1 with the hang in hung.
int runStressProcess(Progress& board, unsigned seed, int threads, int atOnce, bool mixed,
                     Stopped stopped, int bound, std::string& hung) {
    board.clear();
    const pid_t pid = fork();
    if (pid < 0) {
        hung = "could not be forked";
        return -1;
    }
    if (pid == 0) {
        // A group of its own, which a hang's kill ends with its children,
        // and an end with the test's process should that end first.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(kForkFailed);
        progress = &board;
        stressProcess(seed, threads, atOnce, mixed, stopped);
    }
    setpgid(pid, pid);
    return watchStressProcess(pid, board, bound, hung);
}

// Runs count stress processes, one after another, each starting its
// kThreadsEach threads atOnce at a time with a seed of its own (from
// VU_FORK_STRESS_SEED when set), and expects each to end with 0; the first
// hang ends the test.
void runStressProcesses(int count, int atOnce, bool mixed) {
    ASSERT_LE(atOnce, kMostAtOnce);
    ASSERT_EQ(kThreadsEach % atOnce, 0);
    const int threads = kThreadsEach;
    const char* given = std::getenv("VU_FORK_STRESS_SEED");
    unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 0))
                                     : static_cast<unsigned>(std::random_device{}());
    SharedBoard shared;
    ASSERT_NE(shared.board(), nullptr);
    for (int i = 0; i < count; ++i, ++seed) {
        std::string hung;
        const int status = runStressProcess(*shared.board(), seed, threads, atOnce, mixed,
                                            Stopped::kNothing, forkstress::hangSeconds(), hung);
        if (!hung.empty()) {
            ADD_FAILURE() << "the process of seed " << seed << " (" << threads << " threads) "
                          << hung;
            break;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the process of seed " << seed << " " << describe(status);
    }
}

// A thread forks in a loop, each child ending at once, while threads started
// four at a time open and close a simulated session as their first driver
// call, beside a session the process keeps: kOpeningThreadsInAll in all.
TEST(ForksBesideFirstCalls, ThreadsWhoseFirstCallIsAnOpenGoOnBesideAForkingThread) {
    runStressProcesses(kOpeningThreadsInAll / kThreadsEach, 4, false);
}

// A bound far shorter than a hang's, for the test of the watch, so that the
// hang shows within seconds: longer than any step of its stress processes
// takes (an open, a fork, a child that ends at once), near three times longer with
// AddressSanitizer, and stretched by the load as a hang's is.
int shortBound() {
#ifdef VU_TEST_ASAN
    return forkstress::stretchedByTheLoad(8.0);
#else
    return forkstress::stretchedByTheLoad(3.0);
#endif
}

// The watch names what stops in a stress process, under a short bound: the
// thread that starts the opening threads when it stops before a group (no
// opening thread under way, the main thread forking children that end at
// once), rather than the process as a whole; and a fork that does not
// return while the opening threads still make their steps.
TEST(ForksBesideFirstCalls, WhatStopsIsNamed) {
    struct Case {
        Stopped stopped;
        int threads;
        const char* named;
    };
    const Case cases[] = {
        {Stopped::kStarter, 4, "made no step for %d s: its thread that starts the opening threads"},
        {Stopped::kFork, 20, "its fork did not return within %d s"},
    };
    SharedBoard shared;
    ASSERT_NE(shared.board(), nullptr);
    for (const Case& c : cases) {
        const int bound = shortBound();
        char named[128];
        std::snprintf(named, sizeof named, c.named, bound);
        std::string hung;
        EXPECT_EQ(runStressProcess(*shared.board(), 1, c.threads, 2, false, c.stopped, bound, hung),
                  -1);
        EXPECT_EQ(hung, named);
    }
}

// Every kind of first call, by threads started in pairs, and children that
// use the driver.
TEST(ForksBesideFirstCalls, FirstCallsOfEveryKindAndChildrenThatUseTheDriverGoOn) {
    runStressProcesses(12, 2, true);
}

}  // namespace
