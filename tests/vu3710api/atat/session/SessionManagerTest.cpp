// The session registry and the counted session base: handles, the
// already-open rule, removal, and a close that waits for the calls in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "atat/session/SessionManager.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuapal/Clock.h"
#include "vuapal/trace/Trace.h"

namespace {

// A session that tells when it is destroyed.
class NamedSession : public atat::Session {
  public:
    NamedSession(std::string name, std::atomic<int>* destroyed = nullptr)
        : name_(std::move(name)), destroyed_(destroyed) {}
    ~NamedSession() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    const char* getResourceName() const override { return name_.c_str(); }

  private:
    std::string name_;
    std::atomic<int>* destroyed_;
};

using Manager = atat::SessionManager<unsigned long, NamedSession>;

// Opens a session the way the open export does: constructed with one
// reference, registered, the open's reference released.
unsigned long open(Manager& manager, const char* name, std::atomic<int>* destroyed = nullptr) {
    std::lock_guard lock(manager.mutex());
    auto session = Manager::Ref::share(new NamedSession(name, destroyed));
    return manager.add(session);
}

// Closes the way the close export does; false for an unknown handle.
bool close(Manager& manager, unsigned long handle) {
    bool inherited = false;
    Manager::Ref closing = manager.remove(handle, inherited);
    if (!closing) return false;
    closing->waitUntilRefCountIsOne();
    return true;
}

TEST(SessionManager, HandlesCountUpAndAreNotReused) {
    Manager manager;
    EXPECT_EQ(open(manager, "A"), 1u);
    EXPECT_EQ(open(manager, "B"), 2u);
    EXPECT_EQ(open(manager, "C"), 3u);
    EXPECT_TRUE(close(manager, 2));
    EXPECT_EQ(open(manager, "D"), 4u);
    Manager::Ref found;
    manager.find(2, found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(close(manager, 2));
    manager.find(3, found);
    ASSERT_TRUE(found);
    EXPECT_STREQ(found->getResourceName(), "C");
    found.reset();
    for (unsigned long handle : {1ul, 3ul, 4ul}) EXPECT_TRUE(close(manager, handle));
    EXPECT_EQ(manager.size(), 0u);
}

// What a forked child finds (the fork handler's work in the child, called
// here directly): its parent's sessions answer by their handles but do not
// count as open, and removing one forgets it without destroying it, while a
// session the child opened itself is closed as usual.
TEST(SessionManager, AChildForgetsItsParentsSessionsWithoutDestroyingThem) {
    static Manager& manager = *new Manager;  // the parent's session is never destroyed
    std::atomic<int> destroyed{0};
    const unsigned long parents = open(manager, "Dev1", &destroyed);
    manager.disownAfterForkInChild();
    {
        std::lock_guard lock(manager.mutex());
        EXPECT_FALSE(manager.isResourceOpen("DEV1"));
    }
    Manager::Ref found;
    manager.find(parents, found);
    EXPECT_TRUE(found);
    found.reset();
    const unsigned long own = open(manager, "Dev1", &destroyed);
    EXPECT_NE(own, 0u);
    bool inherited = false;
    EXPECT_FALSE(manager.remove(parents, inherited));
    EXPECT_TRUE(inherited);
    EXPECT_EQ(destroyed.load(), 0);
    manager.find(parents, found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(close(manager, own));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(manager.size(), 0u);
}

TEST(SessionManager, ResourceNamesCompareWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {{"Dev1", "DEV1", true}, {"", "", true},        {"", "x", false},
                          {"Dev1", "Dev10", false}, {"dev-1", "DEV-1", true}, {"Dev1", "Dev2", false}};
    for (const Case& c : cases) EXPECT_EQ(atat::resourceNameEquals(c.a, c.b), c.equal) << c.a << "|" << c.b;

    Manager manager;
    std::atomic<int> destroyed{0};
    const unsigned long first = open(manager, "Dev1");
    EXPECT_EQ(open(manager, "dEV1", &destroyed), 0u);  // refused: nothing registered
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_TRUE(close(manager, first));
    const unsigned long again = open(manager, "DEV1");  // free again after the close
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(close(manager, again));
}

TEST(SessionManager, CloseWaitsForTheCallsInFlightAndDestroysAfterThem) {
    Manager manager;
    std::atomic<int> destroyed{0};
    const unsigned long handle = open(manager, "Busy", &destroyed);
    Manager::Ref call;
    manager.find(handle, call);  // a call in flight
    ASSERT_TRUE(call);
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        EXPECT_TRUE(close(manager, handle));
        closed = true;
    });
    // The handle disappears at once, the session only after the call.
    Manager::Ref later;
    for (int i = 0; i < 1000; ++i) {
        manager.find(handle, later);
        if (!later) break;
        later.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(later);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(closed);
    EXPECT_EQ(destroyed, 0);
    call.reset();
    closer.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(destroyed, 1);
}

// Trace lines a test captures, with the number of polls (clock sleeps) the
// waiting close had made when each came.
struct CapturedTraces {
    std::mutex mutex;
    std::string last;
    std::vector<int> atSleeps;
    vutest::FakeClock* clock = nullptr;
};
CapturedTraces* gCaptured = nullptr;

void captureTrace(const char* line) {
    if (gCaptured == nullptr) return;
    std::lock_guard<std::mutex> lock(gCaptured->mutex);
    gCaptured->last = line;
    gCaptured->atSleeps.push_back(gCaptured->clock->sleeps.load());
}

// Captures the trace output and runs the waits on a fake clock; both are put
// back at the end of the test.
class SessionManagerTrace : public ::testing::Test {
  protected:
    void SetUp() override {
        captured_.clock = &clock_;
        gCaptured = &captured_;
        previous_ = nVUAPAL000::setTraceOutput(&captureTrace);
    }
    void TearDown() override {
        nVUAPAL000::setTraceOutput(previous_);
        gCaptured = nullptr;
    }

    vutest::FakeClock clock_;
    nVUAPAL000::tScopedClock clockScope_{clock_};
    CapturedTraces captured_;
    nVUAPAL000::TraceOutput previous_ = nullptr;
};

// After about five seconds (1001 polls of 5 ms) a waiting close says once
// that it seems stuck, and keeps waiting.
TEST_F(SessionManagerTrace, ALongWaitingCloseTracesThatItSeemsStuck) {
    Manager manager;
    const unsigned long handle = open(manager, "Stuck");
    Manager::Ref call;
    manager.find(handle, call);
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        close(manager, handle);
        closed = true;
    });
    const auto start = std::chrono::steady_clock::now();
    for (bool traced = false;
         !traced && std::chrono::steady_clock::now() - start < std::chrono::seconds(30);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(captured_.mutex);
        traced = !captured_.atSleeps.empty();
    }
    EXPECT_FALSE(closed);
    call.reset();
    closer.join();
    EXPECT_TRUE(closed);
    std::lock_guard<std::mutex> lock(captured_.mutex);
    ASSERT_FALSE(captured_.atSleeps.empty());
    // Once per 1001 polls of 5 ms each.
    EXPECT_EQ(clock_.sleptNanoseconds.load() / clock_.sleeps.load(), 5'000'000);
    for (size_t i = 0; i < captured_.atSleeps.size(); ++i)
        EXPECT_EQ(captured_.atSleeps[i], static_cast<int>(1001 * (i + 1)));
    EXPECT_NE(captured_.last.find("] Session::waitUntilRefCountIsOne - Seemingly stuck.\n"),
              std::string::npos)
        << captured_.last;
    EXPECT_EQ(captured_.last.rfind("[ vu3710api|", 0), 0u) << captured_.last;
}

}  // namespace
