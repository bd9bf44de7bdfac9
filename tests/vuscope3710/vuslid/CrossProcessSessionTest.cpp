#include <fcntl.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/ScopedAlarm.h"
#include "vuDavuvCommon/SessionRegistration.h"
#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::Child;
using testing::kDeviceA;
using testing::OwnedStatus;
using testing::SessionStack;
using testing::SessionTableTest;
using testing::wholeDevice;

// State of the child process that owns a session.
SessionInformationManager* childManager = nullptr;
std::atomic<bool> childClosed{false};
// Held by a call in progress on the child's session, as the IVI engine's
// session lock is by a fetch.
std::mutex childCall;
std::atomic<bool> childCallMayEnd{false};

// As the driver's close: waits for a call in progress on the session, then
// goes on only when a close that the watcher serves is confirmed.
int32_t childClose(uint32_t session) {
    std::lock_guard<std::mutex> call(childCall);
    if (!CrossProcessAutoCloseThread::confirmClose()) return 0;
    OwnedStatus status;
    ScopedLock guard(*childManager, status);
    childManager->removeSessionForThisProcess(guard, session, status);
    childClosed = status.code == 0;
    return status.code;
}

constexpr int kCallUntilReleased = -1;  // a call that ends at SIGUSR1

// The word of the one watched session's auto-close objects in the state
// folder, read from its file; 3 when there is none.
uint32_t wordOnFile(const std::string& root, const std::string& base) {
    glob_t found{};
    uint32_t word = kWordStop;
    const std::string pattern =
        root + "/vu-davuv/shm/" + base + "CrossProcessAutoCloseThreadSharedMemory_*";
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc == 1) {
        const int fd = open(found.gl_pathv[0], O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && pread(fd, &word, sizeof word, 0) != sizeof word) word = kWordStop;
        if (fd >= 0) close(fd);
    }
    globfree(&found);
    return word;
}

// Stops the child and waits until it is stopped: the system stops a process's
// threads only once one of them takes the signal, and a thread that runs
// meanwhile (its watcher, woken by a request) goes on serving.
bool stopChild(const Child& child) {
    if (kill(child.pid(), SIGSTOP) != 0) return false;
    int status = 0;
    pid_t reported;
    while ((reported = waitpid(child.pid(), &status, WUNTRACED)) < 0 && errno == EINTR) {
    }
    return reported == child.pid() && WIFSTOPPED(status);
}

// A lock that the holder's main thread keeps from its ready signal until
// SIGUSR2, as its own threads hold them for a moment at any time.
enum class HeldLock { kNone, kWord, kTree };
std::atomic<bool> childMayRelease{false};

class CrossProcessSessionTest : public SessionTableTest {
  protected:
    // A child that opens session 5 with the behaviour, signals, then waits
    // (up to 10 s) for its close function: exit 0 when it ran. With callMs, a
    // thread of the child is inside a call on the session when it signals,
    // for that long (or until SIGUSR1). With held, it holds that lock from
    // its signal until SIGUSR2.
    std::unique_ptr<Child> owner(int32_t autoClose, int callMs = 0,
                                 HeldLock held = HeldLock::kNone) {
        return std::make_unique<Child>([=, this](int ready) {
            alarm(30);
            // A process group of its own: the system sends SIGHUP and
            // SIGCONT to a stopped member of an orphaned group (the test's,
            // when it runs in the background) as soon as a member ends.
            setpgid(0, 0);
            OwnedStatus status;
            SessionStack stack(base_, status);
            childManager = stack.manager.get();
            {
                ScopedLock guard(*stack.manager, status);
                stack.manager->setCloseFunction(guard, &childClose, status);
                stack.manager->addSessionForThisProcess(guard, kDeviceA, wholeDevice(5, autoClose),
                                                        status);
            }
            if (status.code != 0) return 2;
            std::thread call;
            std::atomic<bool> inCall{false};
            if (callMs != 0) {
                signal(SIGUSR1, [](int) { childCallMayEnd = true; });
                call = std::thread([&inCall, callMs] {
                    std::lock_guard<std::mutex> held(childCall);
                    inCall = true;
                    if (callMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(callMs));
                    while (callMs < 0 && !childCallMayEnd)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                });
                while (!inCall) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::unique_ptr<CrossProcessAutoCloseSharedObjects> word;
            LockableInterface* lock = nullptr;
            if (held == HeldLock::kWord) {
                const ProcessIdentity self = stack.checker.getCurrentProcessIdentity(status);
                word = stack.objects.open({5, self, self}, status);
                if (!word) return 3;
                lock = &word->memory();
            } else if (held == HeldLock::kTree) {
                lock = stack.autoCloseMutex.get();
            }
            if (lock != nullptr) {
                signal(SIGUSR2, [](int) { childMayRelease = true; });
                lock->lock(status);
                if (status.code != 0) return 3;
            }
            Child::signalReady(ready);
            if (lock != nullptr) {
                while (!childMayRelease) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                lock->unlock();
            }
            for (int i = 0; i < 200 && !childClosed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (call.joinable()) call.join();
            return childClosed ? 0 : 1;
        });
    }

    int32_t reserve(SessionStack& stack) {
        OwnedStatus status;
        reserveInto(stack, status);
        return status.code;
    }
    // The reservation's code and the sentences (elaborations) it carries.
    std::string reservation(SessionStack& stack) {
        OwnedStatus status;
        reserveInto(stack, status);
        std::string outcome = std::to_string(status.code);
        for (const std::string& entry : testing::readStatus(status).entries) {
            if (entry.find('=') == std::string::npos && entry.rfind("comment:", 0) != 0)
                outcome += "\n" + entry;
        }
        return outcome;
    }
    // A child that asks for the device (5) and waits, once the holder's
    // watcher has taken its request; null when that did not come in 10 s.
    // It waits for the holder's call for closeTimeoutMs, and ends with 0 when
    // its wait ran out for that call.
    std::unique_ptr<Child> takenRequester(
        uint32_t closeTimeoutMs = CrossProcessAutoCloseThreadSignaller::kCloseTimeoutMs) {
        auto requester = std::make_unique<Child>([this, closeTimeoutMs](int ready) {
            alarm(30);
            OwnedStatus status;
            SessionStack its(base_, status);
            its.signallers.setCloseTimeoutMs(closeTimeoutMs);
            Child::signalReady(ready);
            return reservation(its) == "-52007\n" + std::string(kAutoCloseCallTooLong) ? 0 : 1;
        });
        if (!requester->waitReady()) return nullptr;
        for (int i = 0; i < 2000 && wordOnFile(root_, base_) != kWordCloseTaken; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (wordOnFile(root_, base_) != kWordCloseTaken) return nullptr;
        return requester;
    }
    void reserveInto(SessionStack& stack, vuerr::Status& status) {
        ScopedLock guard(*stack.manager, status);
        stack.manager->reserveForThisProcess(guard, kDeviceA, kResourceReserved, 0,
                                             SessionInformationManager::kAllChannels, 0, status);
    }
    bool reserved(SessionStack& stack) {
        OwnedStatus status;
        ScopedLock guard(*stack.manager, status);
        return stack.manager->isDeviceReserved(guard, kDeviceA, status);
    }
};

TEST_F(CrossProcessSessionTest, AnyProcessSessionIsClosedThroughItsWatcher) {
    auto child = owner(2);
    ASSERT_TRUE(child->waitReady());
    OwnedStatus status;
    SessionStack stack(base_, status);
    EXPECT_EQ(reserve(stack), 0);
    EXPECT_EQ(child->wait(), 0);
    ScopedLock guard(*stack.manager, status);
    EXPECT_FALSE(stack.manager->isDeviceReserved(guard, kDeviceA, status));
}

TEST_F(CrossProcessSessionTest, SameProcessSessionCannotBeClosedFromAnother) {
    for (int32_t behaviour : {0, 1}) {
        SCOPED_TRACE(behaviour);
        auto child = owner(behaviour);
        ASSERT_TRUE(child->waitReady());
        OwnedStatus status;
        SessionStack stack(base_, status);
        EXPECT_EQ(reserve(stack), kResourceReserved);
    }
}

// The holder's thread is inside a call on the session (a fetch waiting three
// seconds for a trigger that never comes) when another process asks for the
// device: the watcher's close waits for that call, and the requester for the
// close, which then grants it the device.
TEST_F(CrossProcessSessionTest, ARequestWaitsForTheHoldersCallInProgress) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    auto child = owner(2, 3000);
    ASSERT_TRUE(child->waitReady());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    OwnedStatus status;
    SessionStack stack(base_, status);
    EXPECT_EQ(reserve(stack), 0);
    EXPECT_FALSE(reserved(stack));
    EXPECT_EQ(child->wait(), 0);  // its close ran
}

// A holder that does not acknowledge the request in time (a stopped process,
// even one stopped while it holds the word's lock or the auto-close tree's),
// or whose close waits for a call longer than the requester's close time-out:
// the reservation fails with -52007 and the holder keeps its session, its
// watcher armed again: a later request, once the holder goes on, is served.
TEST_F(CrossProcessSessionTest, AHungOwnerFailsTheReservationAfterTheReplyTimeOut) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    struct Case {
        const char* what;
        int callMs;
        HeldLock held;  // from the ready signal until SIGUSR2
        bool stops;     // stopped before the first request
        int resume;     // the signal sent after it
        const char* why;  // the sentence of the refusal
    };
    const Case cases[] = {
        {"a stopped process", 0, HeldLock::kNone, true, SIGCONT, kAutoCloseNotAnswered},
        {"a process stopped inside its word's lock", 0, HeldLock::kWord, true, SIGCONT,
         kAutoCloseWordLockHeld},
        {"a process stopped inside the tree's lock", 0, HeldLock::kTree, true, SIGCONT,
         kAutoCloseTreeLockHeld},
        {"a call that outlasts the close time-out", kCallUntilReleased, HeldLock::kNone, false,
         SIGUSR1, kAutoCloseCallTooLong}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = owner(2, c.callMs, c.held);
        ASSERT_TRUE(child->waitReady());
        if (c.stops) {
            ASSERT_TRUE(stopChild(*child));
        }
        OwnedStatus status;
        SessionStack stack(base_, status);
        stack.signallers.setCloseTimeoutMs(500);
        EXPECT_EQ(reservation(stack), "-52007\n" + std::string(c.why));
        EXPECT_TRUE(reserved(stack));
        EXPECT_EQ(wordOnFile(root_, base_), kWordArmed);
        kill(child->pid(), c.resume);
        if (c.held != HeldLock::kNone) kill(child->pid(), SIGUSR2);
        // Going on, the holder keeps its session: nobody asks any more.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(reserved(stack));
        stack.signallers.setCloseTimeoutMs(CrossProcessAutoCloseThreadSignaller::kCloseTimeoutMs);
        EXPECT_EQ(reserve(stack), 0);
        EXPECT_EQ(child->wait(), 0);
    }
}

// The holder is killed while its watcher's close waits for a call: the
// requester, waiting for that close, takes the device all the same.
TEST_F(CrossProcessSessionTest, AHolderKilledWhileItsCloseWaitsForACallGivesUpTheDevice) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    auto child = owner(2, kCallUntilReleased);
    ASSERT_TRUE(child->waitReady());
    std::thread killer([&child] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child->pid(), SIGKILL);
    });
    OwnedStatus status;
    SessionStack stack(base_, status);
    EXPECT_EQ(reserve(stack), 0);
    killer.join();
    EXPECT_FALSE(reserved(stack));
}

// A requester killed while it waits for the holder's close, which waits for
// the holder's call in progress (its fetch): once the call returns, the
// holder keeps its session (the request is withdrawn with its requester),
// and a requester that waits is served.
TEST_F(CrossProcessSessionTest, ARequesterKilledWhileItWaitsLeavesTheHolderItsSession) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    auto child = owner(2, kCallUntilReleased);
    ASSERT_TRUE(child->waitReady());
    // Killed once the holder's watcher has acknowledged the request.
    const auto requester = takenRequester();
    ASSERT_TRUE(requester);
    kill(requester->pid(), SIGKILL);
    EXPECT_EQ(requester->wait(), -SIGKILL);
    kill(child->pid(), SIGUSR1);  // the holder's call returns
    for (int i = 0; i < 2000 && wordOnFile(root_, base_) == kWordCloseTaken; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    OwnedStatus status;
    SessionStack stack(base_, status);
    EXPECT_TRUE(reserved(stack));
    EXPECT_EQ(wordOnFile(root_, base_), kWordArmed);
    EXPECT_EQ(reserve(stack), 0);
    EXPECT_EQ(child->wait(), 0);  // its close ran for the second request
}

// What the follower of a request read of the word, through the follower hook.
std::atomic<bool> followerReadCloseTaken{false};
void noteCloseTaken(uint32_t word) {
    if (word == kWordCloseTaken) followerReadCloseTaken = true;
}
struct FollowerHookScope {
    FollowerHookScope() {
        followerReadCloseTaken = false;
        crossprocessautoclosetesting::setFollowerHook(noteCloseTaken);
    }
    ~FollowerHookScope() { crossprocessautoclosetesting::setFollowerHook(nullptr); }
};

// A requester killed while it waits for the holder's close, which waits for
// the holder's call in progress, while an open of this process follows its
// request: once the call returns and the request is withdrawn with its
// requester, the follower asks in its place, and the holder's close runs for
// it: the follower's reservation is granted.
TEST_F(CrossProcessSessionTest, AFollowerOfAKilledRequesterAsksInItsPlace) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    auto child = owner(2, kCallUntilReleased);
    ASSERT_TRUE(child->waitReady());
    const auto requester = takenRequester();
    ASSERT_TRUE(requester);
    const FollowerHookScope hook;
    std::atomic<int32_t> followed{1};
    std::thread follower([this, &followed] {
        OwnedStatus status;
        SessionStack stack(base_, status);
        followed = reserve(stack);
    });
    // The follower is seen following the request before its requester goes.
    for (int i = 0; i < 2000 && !followerReadCloseTaken; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(followerReadCloseTaken);
    kill(requester->pid(), SIGKILL);
    EXPECT_EQ(requester->wait(), -SIGKILL);
    kill(child->pid(), SIGUSR1);  // the holder's call returns
    follower.join();
    EXPECT_EQ(followed.load(), 0);
    EXPECT_EQ(child->wait(), 0);  // its close ran for the follower
}

// A requester gives up, its wait for the holder's call in progress run out,
// while an open of this process follows its request; a second open comes
// once it has given up. The holder's close still waits for the call: the
// follower asks in its place, and both opens wait for that call each for its
// own time, not for an answer the holder gives only once the call returns.
// A call that returns within that time (2 s after the requester gave up,
// longer than a holder has to answer) lets both have the device; one that
// outlasts it fails both with the call's sentence, and the holder keeps its
// session.
TEST_F(CrossProcessSessionTest, AFollowerOfARequesterThatGaveUpKeepsItsTimeForTheCall) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    constexpr uint32_t kRequesterMs = 1500;  // the requester's time for the call
    struct Case {
        const char* what;
        uint32_t openersMs;  // the openers' time for the call
        int releasedMs;      // after the requester gave up; -1: once the openers ended
        std::string outcome;  // of each opener's reservation
    };
    const Case cases[] = {
        {"the call returns in the openers' time",
         CrossProcessAutoCloseThreadSignaller::kCloseTimeoutMs, 2000, "0"},
        {"the call outlasts the openers' time", 2000, -1,
         "-52007\n" + std::string(kAutoCloseCallTooLong)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = owner(2, kCallUntilReleased);
        ASSERT_TRUE(child->waitReady());
        const auto requester = takenRequester(kRequesterMs);
        ASSERT_TRUE(requester);
        const FollowerHookScope hook;
        const auto opener = [this, &c](std::string& outcome) {
            OwnedStatus status;
            SessionStack stack(base_, status);
            stack.signallers.setCloseTimeoutMs(c.openersMs);
            outcome = reservation(stack);
        };
        std::string followed;
        std::string came;
        std::thread follower(opener, std::ref(followed));
        // The follower is seen following the request before its requester
        // gives up.
        for (int i = 0; i < 2000 && !followerReadCloseTaken; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(followerReadCloseTaken);
        EXPECT_EQ(requester->wait(), 0);  // -52007, the call's sentence
        std::thread later(opener, std::ref(came));
        if (c.releasedMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.releasedMs));
            kill(child->pid(), SIGUSR1);  // the holder's call returns
        }
        follower.join();
        later.join();
        EXPECT_EQ(followed, c.outcome);
        EXPECT_EQ(came, c.outcome);
        OwnedStatus status;
        SessionStack stack(base_, status);
        if (c.releasedMs < 0) {
            kill(child->pid(), SIGUSR1);
            EXPECT_TRUE(reserved(stack));
            EXPECT_EQ(reserve(stack), 0);
        }
        EXPECT_EQ(child->wait(), 0);  // its close ran for an opener
        EXPECT_FALSE(reserved(stack));
    }
}

TEST_F(CrossProcessSessionTest, AKilledOwnersRecordIsErased) {
    auto child = owner(0);
    ASSERT_TRUE(child->waitReady());
    kill(child->pid(), SIGKILL);
    child->wait();
    OwnedStatus status;
    SessionStack stack(base_, status);
    EXPECT_EQ(reserve(stack), 0);
    EXPECT_EQ(stack.table->begin(status), stack.table->end());
}

// A child forked from a process with sessions inherits its table, locks and
// watchers. Whether it destroys its copies (as exit() does with the statics
// that hold them) or ends with _exit(), another process's open then meets
// the parent as before: refused for the session only the parent may close,
// served through the parent's watcher for the other.
TEST_F(CrossProcessSessionTest, AForkedChildEndingLeavesItsParentsSessionsAlone) {
    for (bool destroys : {true, false}) {
        SCOPED_TRACE(destroys ? "the child destroys its copies" : "the child ends with _exit");
        OwnedStatus status;
        auto stack = std::make_unique<SessionStack>(base_, status);
        childManager = stack->manager.get();
        childClosed = false;
        {
            ScopedLock guard(*stack->manager, status);
            stack->manager->setCloseFunction(guard, &childClose, status);
            stack->manager->addSessionForThisProcess(guard, kDeviceA, wholeDevice(5, 2), status);
            stack->manager->addSessionForThisProcess(guard, testing::kDeviceB, wholeDevice(6, 0),
                                                     status);
        }
        ASSERT_EQ(status.code, 0);
        Child child([&](int) {
            alarm(10);  // a hang ends the child with SIGALRM
            if (destroys) stack.reset();
            return 0;
        });
        EXPECT_EQ(child.wait(), 0);
        Child other([this](int) {
            alarm(10);
            OwnedStatus own;
            SessionStack its(base_, own);
            OwnedStatus refused;
            {
                ScopedLock guard(*its.manager, refused);
                its.manager->reserveForThisProcess(guard, testing::kDeviceB, kResourceReserved, 0,
                                                   SessionInformationManager::kAllChannels, 0,
                                                   refused);
            }
            const int32_t served = reserve(its);
            return own.code == 0 && refused.code == kResourceReserved && served == 0 ? 0 : 1;
        });
        EXPECT_EQ(other.wait(), 0);
        EXPECT_TRUE(childClosed);
        stack.reset();
        childManager = nullptr;
        childClosed = false;
    }
}

// An auto-close manager whose stop of a watcher does not get its reply in
// time (its watcher's process is stuck, say).
class StopTimesOut : public AutoCloseManagerInterface {
  public:
    void setCloseCallback(CloseFunction, vuerr::Status&) override {}
    void add(const AutoCloseKey&, vuerr::Status&) override {}
    void remove(const AutoCloseKey&, vuerr::Status& status) override {
        status.setCode(vuerr::kWaitTimedOut);
    }
    void closeSession(const AutoCloseKey&, int32_t, vuerr::Status&) override {}
    int32_t invokeClose(const AutoCloseKey&) override { return 0; }
    std::optional<std::vector<uint64_t>> removeAbandoned(const AutoCloseRecordLookup&) override {
        return std::vector<uint64_t>{};
    }
};

// A close whose watcher does not answer the stop in time still removes the
// session's record, and reports the time-out: a record left behind would
// refuse every later open of the device, for a session that no longer exists.
TEST_F(SessionTableTest, AStopThatTimesOutStillRemovesTheRecord) {
    OwnedStatus status;
    SessionStack stack(base_, status);
    ASSERT_EQ(status.code, 0);
    StopTimesOut autoClose;
    SessionInformationManager manager(autoClose, stack.checker, *stack.table);
    ScopedLock guard(manager, status);
    manager.addSessionForThisProcess(guard, kDeviceA, wholeDevice(5, 2), status);
    ASSERT_EQ(status.code, 0);
    OwnedStatus closing;
    manager.removeSessionForThisProcess(guard, 5, closing);
    EXPECT_EQ(closing.code, vuerr::kWaitTimedOut);
    EXPECT_FALSE(manager.isDeviceReserved(guard, kDeviceA, status));
    EXPECT_EQ(status.code, 0);
}

// The process-wide manager under the real names, used only by children.
class SingletonSessionTest : public testing::StateDirTest {
  protected:
    void TearDown() override {
        for (pid_t pid : pids_)
            testing::removeSemaphores("vuDavuvSessionInformationCrossProcessAutoCloseThread*_" +
                                      std::to_string(pid) + "_*");
        StateDirTest::TearDown();
    }
    void track(const Child& child) { pids_.push_back(child.pid()); }

    std::vector<pid_t> pids_;
};

int32_t singletonClose(uint32_t session) {
    OwnedStatus status;
    SessionInformationManager* manager = SessionInformationManagerSingleton::getInstance(status);
    if (manager == nullptr) return status.code;
    ScopedLock guard(*manager, status);
    manager->removeSessionForThisProcess(guard, session, status);
    return status.code;
}

vuscopecommon::SessionRegistrationRequest request(uint32_t session, int32_t autoClose) {
    vuscopecommon::SessionRegistrationRequest r;
    r.session = wholeDevice(session, autoClose);
    r.close = &singletonClose;
    r.errorCodeIfResourceReserved = kResourceReserved;
    std::memcpy(r.device.identifier, kDeviceA, 16);
    return r;
}

TEST_F(SingletonSessionTest, RegistrationsReserveAndUncommittedOnesLeaveNoRecord) {
    Child child([](int) {
        OwnedStatus status;
        SessionInformationManager* manager =
            SessionInformationManagerSingleton::getInstance(status);
        if (manager == nullptr ||
            SessionInformationManagerSingleton::getInstance(status) != manager)
            return 1;
        ScopedLock guard(*manager, status);
        { vuscopecommon::tSessionRegistration failedOpen(guard, *manager, request(1, 1), status); }
        if (status.code != 0 || manager->isDeviceReserved(guard, kDeviceA, status)) return 2;
        vuscopecommon::tSessionRegistration first(guard, *manager, request(1, 0), status);
        first.commit();
        OwnedStatus second;
        vuscopecommon::tSessionRegistration refused(guard, *manager, request(2, 0), second);
        refused.commit();
        return second.code == kResourceReserved && status.code == 0 ? 0 : 3;
    });
    track(child);
    EXPECT_EQ(child.wait(), 0);
}

// An open run by another open of this process (an accessory's) never closes
// the session whose open runs it, recognised by that session and not by its
// device: a conflict with it refuses the inner open, whatever auto-close that
// session allows, while a conflict with any other session of this process
// closes that one as for every open.
TEST_F(SingletonSessionTest, AnInnerOpenNeverClosesTheSessionOpeningIt) {
    struct Case {
        const char* what;
        int32_t autoClose;  // of the outer open's session 1
        uint64_t spared;    // the session the inner open was run by
        int32_t code;       // of the inner registration
    };
    const Case cases[] = {
        {"run by the SameProcess session", 1, 1, kResourceReserved},
        {"run by the AnyProcess session", 2, 1, kResourceReserved},
        {"run by another session", 1, 3, 0},
        {"run by no session", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child child([&c](int) {
            OwnedStatus status;
            SessionInformationManager* manager =
                SessionInformationManagerSingleton::getInstance(status);
            if (manager == nullptr) return 1;
            ScopedLock guard(*manager, status);
            // The outer open's registration, not yet committed.
            vuscopecommon::tSessionRegistration outer(guard, *manager, request(1, c.autoClose),
                                                      status);
            if (status.code != 0) return 2;
            vuscopecommon::SessionRegistrationRequest inner = request(2, 1);
            inner.spared = c.spared;
            OwnedStatus innerStatus;
            {
                vuscopecommon::tSessionRegistration nested(guard, *manager, inner, innerStatus);
                nested.commit();
            }
            std::vector<const uint8_t*> records;
            manager->getSessions(guard, kDeviceA, records, status);
            bool outerKept = false;
            for (const uint8_t* record : records)
                outerKept = outerKept || SessionInfoView(record).session() == 1;
            if (innerStatus.code != c.code) return 3;
            return outerKept == (c.code != 0) && status.code == 0 ? 0 : 4;
        });
        track(child);
        EXPECT_EQ(child.wait(), 0);
    }
}

// A process killed at random points of its opens and closes never leaves the
// next process hanging, nor a record that keeps the device.
TEST_F(SingletonSessionTest, KilledOwnersNeverBlockTheNextOpen) {
    std::mt19937 random(12345);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        Child victim([](int ready) {
            Child::signalReady(ready);
            for (uint32_t session = 1;; ++session) {
                OwnedStatus status;
                SessionInformationManager* manager =
                    SessionInformationManagerSingleton::getInstance(status);
                if (manager == nullptr) return 1;
                {
                    ScopedLock guard(*manager, status);
                    vuscopecommon::tSessionRegistration open(guard, *manager, request(session, 2),
                                                             status);
                    open.commit();
                }
                ScopedLock guard(*manager, status);
                manager->removeSessionForThisProcess(guard, session, status);
            }
        });
        track(victim);
        ASSERT_TRUE(victim.waitReady());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(victim.pid(), SIGKILL);
        victim.wait();

        Child next([](int) {
            alarm(10);  // a hang ends the process with SIGALRM
            OwnedStatus status;
            SessionInformationManager* manager =
                SessionInformationManagerSingleton::getInstance(status);
            if (manager == nullptr) return 1;
            ScopedLock guard(*manager, status);
            if (manager->isDeviceReserved(guard, kDeviceA, status)) return 2;
            vuscopecommon::tSessionRegistration open(guard, *manager, request(1, 1), status);
            open.commit();
            return status.code == 0 ? 0 : 3;
        });
        track(next);
        ASSERT_EQ(next.wait(), 0);
    }
}

}  // namespace
}  // namespace vuslid
