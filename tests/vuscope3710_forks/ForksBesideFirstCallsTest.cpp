// Forks at random moments while other threads of the process make their
// first driver calls: opens that succeed and opens that are refused, closes,
// fetches, measurements and exports. The forked children open, use and
// close sessions of their own, close the one they inherited, or end at
// once or by exit() with a session still open. Every process (the test's
// own stress processes and each of their children) runs under an alarm, so
// a hang ends it with SIGALRM and fails the test. Seeded: a failure names
// the seed of its process, which VU_FORK_STRESS_SEED runs again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

// Whether a forked child may allocate. AddressSanitizer's allocator (this
// compiler's runtime) is not held across a fork: a child forked while
// another thread was inside it would wait for ever at an allocation. There
// the children end at once, and the program still forks beside every kind
// of first call.
#ifdef VU_TEST_ASAN
constexpr bool kChildrenMayAllocate = false;
#else
constexpr bool kChildrenMayAllocate = true;
#endif

namespace {

constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

// What a stress process found wrong, one bit each.
enum Failure : int {
    kKeptSessionFailed = 1,  // the session held through it all
    kOpenFailed = 2,         // an open that should succeed
    kRefusalMissing = 4,     // an open that should be refused
    kUseFailed = 8,          // a fetch, measurement or export
    kCloseFailed = 16,       // a close
    kChildFailed = 32,       // a forked child ended otherwise than with 0
    kChildHung = 64,         // a forked child ended by its alarm
    kForkFailed = 128,
};

std::string describe(int status) {
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (14: it hung)";
    const int code = WEXITSTATUS(status);
    std::string text = "ended with " + std::to_string(code);
    const char* names[] = {"the kept session", "an open", "a refusal",    "a use",
                           "a close",          "a child", "a child hung", "a fork"};
    for (int bit = 0; bit < 8; ++bit)
        if ((code & (1 << bit)) != 0) text += std::string(", ") + names[bit] + " failed";
    return text;
}

ViStatus openSimulated(const char* resource, ViSession* vi) {
    return vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE, kSimulated,
                                       vi);
}

// One acquisition on vi, its waveform fetched and measured: 0 or kUseFailed.
int acquireAndMeasure(ViSession vi) {
    constexpr ViInt32 kSamples = 1000;
    std::vector<ViReal64> samples(kSamples);
    vu3710API_WaveformInfo info{};
    ViReal64 average = 0.0;
    const bool done =
        vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                      VI_TRUE) == 0 &&
        vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kSamples, 50.0, 1, VI_TRUE) == 0 &&
        vuDavuv3710_ConfigureTriggerImmediate(vi) == 0 &&
        vuDavuv3710_InitiateAcquisition(vi) == 0 &&
        vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, samples.data(), &info) == 0 &&
        vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_AVERAGE, &average) == 0;
    return done ? 0 : kUseFailed;
}

// The attribute configuration of vi exported to a buffer: 0 or kUseFailed.
int exportConfiguration(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    if (needed <= 0) return kUseFailed;
    std::vector<ViInt8> buffer(static_cast<size_t>(needed));
    return vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()) == 0
               ? 0
               : kUseFailed;
}

// A simulated session of its own, opened, used as use says and closed.
int ownSession(const char* resource, int (*use)(ViSession)) {
    ViSession vi = VI_NULL;
    if (openSimulated(resource, &vi) != 0) return kOpenFailed;
    int failed = use != nullptr ? use(vi) : 0;
    if (vuDavuv3710_close(vi) != 0) failed |= kCloseFailed;
    return failed;
}

// Opens that are refused: options the driver does not accept, a device that
// is not installed (looked up among the system's devices).
int refusedOpens(unsigned which) {
    ViSession vi = VI_NULL;
    const char* options[] = {"Simulate=1,DriverSetup=Model:3710;BoardType:", "Simulate=0"};
    const char* resources[] = {"PXI1Slot6", "PXI1Slot99"};
    const unsigned i = which % 2;
    const ViStatus status = vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resources[i]), VI_FALSE,
                                                        VI_FALSE, options[i], &vi);
    if (status >= 0) {
        vuDavuv3710_close(vi);
        return kRefusalMissing;
    }
    return 0;
}

// What a forked child does; it has its own alarm and ends by _exit or exit.
[[noreturn]] void childWork(unsigned choice, ViSession inherited) {
    alarm(20);
    int failed = 0;
    switch (choice % 5) {
        case 0:  // a helper started by fork and exec
            _exit(0);
        case 1:
            failed = ownSession("PXI1Slot7", acquireAndMeasure);
            break;
        case 2:
            // Closing the parent's session only forgets it here.
            if (vuDavuv3710_close(inherited) != 0) failed = kCloseFailed;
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
        const pid_t pid = fork();
        if (pid == 0) childWork(choice, kept);
        if (pid < 0) return failed | kForkFailed;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) {
            failed |= kChildFailed;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed |=
                WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? kChildHung : kChildFailed;
            std::fprintf(stderr, "a child of kind %u %s\n", choice % 5, describe(status).c_str());
        }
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
            std::thread closer([vi, &failed] {
                if (vuDavuv3710_close(vi) != 0) failed = kCloseFailed;
            });
            closer.join();
            return failed;
        }
    }
}

// Starts threads in pairs, each making its first driver calls as kinds gives
// (null: each opens and closes a simulated session), and sets done once all
// have ended. The Failure bits found go to failed.
void startThreads(unsigned seed, int threads, bool mixed, ViSession kept, std::atomic<bool>& done,
                  std::atomic<int>& failed) {
    std::mt19937 random(seed ^ 0x5bd1e995u);
    for (int started = 0; started < threads; started += 2) {
        std::thread pair[2];
        for (std::thread& thread : pair) {
            const unsigned kind = mixed ? static_cast<unsigned>(random()) : 0u;
            thread = std::thread([kind, kept, &failed] { failed |= firstCalls(kind, kept); });
        }
        for (std::thread& thread : pair) thread.join();
    }
    done = true;
}

// A stress process: a kept simulated session, the main thread forking at
// random while new threads make their first driver calls. Its exit code is
// the Failure bits found; its alarm ends it when anything hangs.
[[noreturn]] void stressProcess(unsigned seed, int threads, bool mixed, unsigned seconds) {
    alarm(seconds);
    ViSession kept = VI_NULL;
    if (openSimulated("PXI1Slot2", &kept) != 0) _exit(kKeptSessionFailed);
    std::atomic<bool> done{false};
    std::atomic<int> threadFailures{0};
    std::thread starter(startThreads, seed, threads, mixed, kept, std::ref(done),
                        std::ref(threadFailures));
    int failed = forkAtRandom(seed, mixed, kept, done);
    starter.join();
    failed |= threadFailures;
    ViInt64 length = 0;
    if (vuDavuv3710_GetAttributeViInt64(kept, "", VUSCOPE_ATTR_HORZ_RECORD_LENGTH, &length) != 0)
        failed |= kKeptSessionFailed;
    if (vuDavuv3710_close(kept) != 0) failed |= kCloseFailed;
    _exit(failed);
}

// Runs count stress processes one after another, each with a seed of its own
// (from VU_FORK_STRESS_SEED when set), and expects each to end with 0.
void runStressProcesses(int count, int threads, bool mixed) {
    const char* given = std::getenv("VU_FORK_STRESS_SEED");
    unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 0))
                                     : static_cast<unsigned>(std::random_device{}());
    for (int i = 0; i < count; ++i, ++seed) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) stressProcess(seed, threads, mixed, 60);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the process of seed " << seed << " " << describe(status);
    }
}

// A thread forks in a loop, each child ending at once, while threads started
// one pair after another open and close a simulated session as their first
// driver call, beside a session the process keeps.
TEST(ForksBesideFirstCalls, ThreadsWhoseFirstCallIsAnOpenGoOnBesideAForkingThread) {
    runStressProcesses(8, 20, false);
}

// Every kind of first call, and children that use the driver.
TEST(ForksBesideFirstCalls, FirstCallsOfEveryKindAndChildrenThatUseTheDriverGoOn) {
    runStressProcesses(12, 20, true);
}

}  // namespace
