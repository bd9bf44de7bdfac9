// The exported functions called from several threads at once: on one session
// and on several, and with closes racing the calls in flight. Every call ends
// with its own defined code; the sanitizer builds (ThreadSanitizer included:
// scripts/test --tsan) see no fault.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vu3710api_exports/ExportTesting.h"

namespace {

using namespace export_test;

class ConcurrencyTest : public ::testing::Test {
  protected:
    void TearDown() override { vu3710API_clearLastError(0); }
};

// One round of calls on a session: a write, a read of it, the state, a
// failing read without a status (stored) and one with a status (not stored).
// Returns the number of calls that ended otherwise than defined.
int mixedCalls(unsigned long handle, int32_t dataType) {
    int unexpected = 0;
    int32_t value = 0, state = 0;
    double number = 0;
    unexpected += vu3710API_SetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                              dataType, nullptr) != 0;
    unexpected += vu3710API_GetAttributeInt32(handle, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                              &value, nullptr) != 0;
    unexpected += value != 1 && value != 2 && value != 4 && value != 8;
    unexpected += vu3710API_GetSessionState(handle, &state, nullptr) != 0;
    unexpected += state != 1 && state != 2 && state != 4 && state != 8;
    unexpected += vu3710API_GetAttributeDouble(handle, nullptr, 42, &number, nullptr) != kNotFound;
    TestStatus status;
    unexpected += vu3710API_GetAttributeWithOptionsDouble(handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE,
                                                          3, &number, &status) != kInvalidParameter;
    unexpected += status.code != kInvalidParameter;
    return unexpected;
}

TEST_F(ConcurrencyTest, ThreadsOnOneSessionAndOnSeveral) {
    Simulated a("ConcurrentA"), b("ConcurrentB"), c("ConcurrentC");
    ASSERT_EQ(a.code, 0) << a.text;
    ASSERT_EQ(b.code, 0) << b.text;
    ASSERT_EQ(c.code, 0) << c.text;
    const unsigned long handles[] = {a.handle, b.handle, c.handle};
    constexpr int kThreads = 6;
    constexpr int kRounds = 100;
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Threads 0 and 1 stay on the first session; the others go round.
                const unsigned long handle = t < 2 ? handles[0] : handles[(t + round) % 3];
                unexpected += mixedCalls(handle, (t % 2) != 0 ? 2 : 4);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(unexpected, 0);
    // Each session kept the first error made on it without a status.
    for (unsigned long handle : handles) {
        const std::string stored = lastError(handle);
        EXPECT_NE(stored.find("errorAttributeNotFound"), std::string::npos) << stored;
    }
}

TEST_F(ConcurrencyTest, ClosesRaceTheCallsInFlight) {
    for (int round = 0; round < 5; ++round) {
        const std::string name = "Racing" + std::to_string(round);
        Simulated session(name.c_str());
        ASSERT_EQ(session.code, 0) << session.text;
        const unsigned long handle = session.handle;
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0}, unexpected{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&, t] {
                bool gone = false;
                while (!stop) {
                    int32_t value = 0;
                    const int32_t code =
                        (t % 2) != 0
                            ? vu3710API_GetAttributeInt32(handle, nullptr,
                                                          VUSCOPE_ATTR_FETCH_DATA_TYPE, &value,
                                                          nullptr)
                            : vu3710API_SetAttributeInt32(handle, nullptr,
                                                          VUSCOPE_ATTR_FETCH_DATA_TYPE, 2, nullptr);
                    // Success until the close removes the handle, unknown after.
                    if (code == kInvalidHandle) {
                        gone = true;
                    } else if (code != 0 || gone) {
                        ++unexpected;
                    }
                    ++calls;
                }
            });
        }
        while (calls < 50) std::this_thread::yield();
        // Two closes of the one handle: one closes, the other finds it unknown.
        std::atomic<int> closedCodes[2] = {1, 1};
        std::thread first([&] { closedCodes[0] = vu3710API_CloseSession(handle, nullptr); });
        std::thread second([&] { closedCodes[1] = vu3710API_CloseSession(handle, nullptr); });
        first.join();
        second.join();
        session.handle = 0;
        const std::multiset<int32_t> codes{closedCodes[0].load(), closedCodes[1].load()};
        EXPECT_EQ(codes, (std::multiset<int32_t>{0, kInvalidHandle}));
        int32_t state = 0;
        EXPECT_EQ(vu3710API_GetSessionState(handle, &state, nullptr), kInvalidHandle);
        stop = true;
        for (std::thread& caller : callers) caller.join();
        EXPECT_EQ(unexpected, 0) << round;
    }
}

}  // namespace
