// The lock-free FetchNL against the closes of its session on other threads:
// it takes no session lock, so nothing keeps a close from deleting the driver
// object meanwhile; it must answer without ever reaching that object.
#ifdef VUSCOPE_PATH
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuscope3710_device/SessionTesting.h"

namespace vutest {
namespace {

constexpr int kFetchNLThreads = 14;  // and the two closes: 16 threads
// The rounds of the race. With AddressSanitizer, where a fetch that reached
// a freed driver object ends the process at once and a round takes several
// times as long, 5 (enough to fail, every run, where the fetch reads the
// object it found after its call into the engine); the optimised build
// makes the other 15 beside its own 20.
#ifdef VU_TEST_ASAN
constexpr int kFetchNLRounds = 5;
#else
constexpr int kFetchNLRounds = 35;
#endif

using SessionCloseRace = SessionLifecycleTest;

// Every FetchNL meets the driver object (not supported) or its absence, while
// vuDavuv3710_close and vuDavuv3710_IviClose end the session on two other
// threads; neither waits for a FetchNL nor a FetchNL for them (the child's
// alarm ends a hang).
TEST_F(SessionCloseRace, FetchNLMeetsTheDriverObjectOrItsAbsenceNeverAFreedOne) {
    inChild(
        [] {
            alarm(240);  // one processor for the whole race: a slow machine is slower still
            // All threads on one processor: a fetch is interrupted at any
            // point of its call, also between reading the driver object and
            // using it, while a close runs.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
            std::mt19937 random(79);
            int unexpected = 0;
            ViStatus firstUnexpected = 0;
            for (int round = 0; round < kFetchNLRounds && unexpected == 0; ++round) {
                ViSession vi = 0;
                ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE, VI_FALSE,
                                                      "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi),
                          0);
                const auto delay = std::chrono::microseconds(random() % 300);
                std::atomic<int> started{0};
                std::atomic<bool> closed{false};
                std::atomic<int> odd{0};
                std::atomic<ViStatus> oddStatus{0};
                std::vector<std::thread> threads;
                for (int t = 0; t < kFetchNLThreads; ++t) {
                    threads.emplace_back([&] {
                        // Below the closes' priority: a close, once it runs, is not
                        // interrupted by the fetches, which stay where it caught them.
                        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
                        ViReal64 samples[8];
                        vu3710API_WaveformInfo info[1];
                        ++started;
                        // Fetches until the session is closed, and once more after.
                        for (bool last = false;; last = closed.load()) {
                            const ViStatus s = vuDavuv3710_FetchNL(vi, "0", 0.0, 8, samples, info);
                            if (s != code32(0xBFFA0011u) && s != code32(0xBFFA1190u) && odd++ == 0) oddStatus = s;
                            if (last) break;
                        }
                    });
                }
                ViStatus closeResults[2] = {1, 1};
                for (int c = 0; c < 2; ++c) {
                    threads.emplace_back([&, c] {
                        while (started.load() < kFetchNLThreads) {
                        }
                        std::this_thread::sleep_for(delay);
                        closeResults[c] = c == 0 ? vuDavuv3710_IviClose(vi) : vuDavuv3710_close(vi);
                    });
                }
                threads[kFetchNLThreads + 1].join();  // the close
                closed = true;
                for (std::thread& thread : threads)
                    if (thread.joinable()) thread.join();
                ViReal64 samples[8];
                vu3710API_WaveformInfo info[1];
                EXPECT_EQ(vuDavuv3710_FetchNL(vi, "0", 0.0, 8, samples, info), code32(0xBFFA1190u));
                EXPECT_TRUE(closeResults[0] == 0 || closeResults[0] == code32(0xBFFA1190u)) << closeResults[0];
                EXPECT_EQ(closeResults[1], 0);
                EXPECT_EQ(IviStandIn_SessionCount(), 0);
                if (odd > 0 && unexpected++ == 0) firstUnexpected = oddStatus;
            }
            EXPECT_EQ(unexpected, 0) << "first unexpected status: " << firstUnexpected;
        },
        false);
}

}  // namespace
}  // namespace vutest
#endif
