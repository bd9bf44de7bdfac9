#include <gtest/gtest.h>

#include <fcntl.h>
#include <glob.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/ForkBesideParkedThread.h"
#include "testing/ScopedAlarm.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/ProcessLiveness.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::Child;
using testing::kDeviceA;
using testing::OwnedStatus;
using testing::readStatus;
using testing::SessionStack;
using testing::SessionTableTest;

TEST(AutoCloseNames, CarryTheSessionAndPidAsInt32AndTheInstanceWhole) {
    OwnedStatus status;
    AutoCloseKey key;
    key.session = 7;
    key.owner = {99, 98};
    key.recorder = {1234, (uint64_t{1} << 32) + 5};
    EXPECT_STREQ(
        autoCloseObjectName("vuDavuvSessionInformation", AutoCloseObject::kWordMemory, key, status)
            .c_str(),
        "vuDavuvSessionInformationCrossProcessAutoCloseThreadSharedMemory_7_1234_4294967301");
    EXPECT_STREQ(autoCloseObjectName("B", AutoCloseObject::kRequestSemaphore, key, status).c_str(),
                 "BCrossProcessAutoCloseThreadSemaphore_7_1234_4294967301");
    EXPECT_STREQ(autoCloseObjectName("B", AutoCloseObject::kReplySemaphore, key, status).c_str(),
                 "BCrossProcessAutoCloseThreadReciprocalSemaphore_7_1234_4294967301");
    // The instance is written whole (it tells processes of different pid
    // namespaces apart); the session and the pid as signed 32-bit numbers.
    key.session = 0xFFFFFFFF;
    key.recorder = {-2, ~uint64_t{0}};
    EXPECT_STREQ(autoCloseObjectName("B", AutoCloseObject::kWordMemory, key, status).c_str(),
                 "BCrossProcessAutoCloseThreadSharedMemory_-1_-2_18446744073709551615");
}

std::atomic<int> closes{0};
std::atomic<uint32_t> lastClosed{0};
int32_t countClose(uint32_t session) {
    ++closes;
    lastClosed = session;
    return 0;
}

class AutoCloseTest : public SessionTableTest {
  protected:
    void SetUp() override {
        SessionTableTest::SetUp();
        closes = 0;
        stack_ = std::make_unique<SessionStack>(base_, status_);
        ASSERT_EQ(status_.code, 0);
        self_ = stack_->checker.getCurrentProcessIdentity(status_);
        key_ = AutoCloseKey{42, self_, self_};
    }
    void TearDown() override {
        stack_.reset();
        wordMemory_.reset();
        SessionTableTest::TearDown();
    }
    AutoCloseManager& manager() { return *stack_->autoClose; }
    // The key's word, read through a memory this test keeps open (so that it
    // outlives the watcher's).
    uint32_t word() {
        OwnedStatus status;
        if (!wordMemory_) {
            const auto name =
                autoCloseObjectName(base_.c_str(), AutoCloseObject::kWordMemory, key_, status);
            wordMemory_ = std::make_unique<FixedSizeSharedMemory>(name.c_str(),
                                                                  kAutoCloseWordMemorySize, status);
        }
        ScopedLock guard(*wordMemory_, status);
        return readAutoCloseWord(*wordMemory_, status);
    }

    OwnedStatus status_;
    std::unique_ptr<SessionStack> stack_;
    ProcessIdentity self_;
    AutoCloseKey key_;
    std::unique_ptr<FixedSizeSharedMemory> wordMemory_;
};

TEST_F(AutoCloseTest, AddAndRemoveNeedACloseFunction) {
    for (int remove = 0; remove < 2; ++remove) {
        OwnedStatus status;
        if (remove)
            manager().remove(key_, status);
        else
            manager().add(key_, status);
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, -52003);
        EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
        ASSERT_EQ(raised.entries.size(), 1u);
        EXPECT_EQ(raised.entries[0],
                  "You must set the CloseFunctionPtr prior to calling any functions.");
    }
    EXPECT_EQ(manager().watcherCount(), 0u);
    // A missing function is never called.
    EXPECT_EQ(manager().invokeClose(key_), -52003);
}

TEST_F(AutoCloseTest, ANormalCloseStopsAndJoinsTheWatcher) {
    EXPECT_EQ(word(), kWordFresh);
    manager().setCloseCallback(&countClose, status_);
    manager().add(key_, status_);
    ASSERT_EQ(status_.code, 0);
    EXPECT_EQ(manager().watcherCount(), 1u);
    EXPECT_EQ(word(), kWordArmed);
    manager().remove(key_, status_);
    EXPECT_EQ(status_.code, 0);
    EXPECT_EQ(word(), kWordFresh);  // no watcher waits any more
    EXPECT_EQ(manager().watcherCount(), 0u);
    EXPECT_EQ(closes.load(), 0);
}

// Where the removal hook parks the remover, until a moment after the fork.
void parkRemover() {
    fork_test::parkUntilTheFork(100);
}

TEST_F(AutoCloseTest, AChildForkedDuringARemovalNeverCopiesItHalfMade) {
    // The child's exit walks the tree it copied: it finds the watcher's node
    // either still whole or gone, never emptied and still in the tree.
    ScopedAlarm alarm(60);
    manager().setCloseCallback(&countClose, status_);
    manager().add(key_, status_);
    ASSERT_EQ(status_.code, 0);
    AutoCloseManager::setRemovalHook(parkRemover);
    // The fork waits for the remover, which lets go a moment after.
    const pid_t pid = fork_test::forkBesideParkedThread(
        [this] {
            OwnedStatus status;
            manager().remove(key_, status);
            EXPECT_EQ(status.code, 0);
        },
        [this] {
            ::alarm(10);
            return manager().watcherCount() == 0 ? 0 : 1;
        });
    AutoCloseManager::setRemovalHook(nullptr);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (exit 1: the child's tree still held the emptied node)";
    EXPECT_EQ(manager().watcherCount(), 0u);
    EXPECT_EQ(closes.load(), 0);
}

TEST_F(AutoCloseTest, ACloseRequestRunsTheCloseFunctionInTheWatcher) {
    manager().setCloseCallback(&countClose, status_);
    manager().add(key_, status_);
    manager().closeSession(key_, 2, status_);
    EXPECT_EQ(status_.code, 0);
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(lastClosed.load(), 42u);
    EXPECT_EQ(manager().watcherCount(), 0u);  // this process's served watcher is joined
    // Behaviours other than 2 call the function here.
    manager().closeSession(key_, 1, status_);
    EXPECT_EQ(closes.load(), 2);
}

TEST_F(AutoCloseTest, AFinishedWatcherIsReplacedByTheNextAdd) {
    manager().setCloseCallback(&countClose, status_);
    // Another process's request served the watcher: its node stays behind.
    manager().add(key_, status_);
    auto signaller = stack_->signallers.create(key_, status_);
    ASSERT_TRUE(signaller);
    ASSERT_TRUE(signaller->requestClose(status_));
    EXPECT_EQ(manager().watcherCount(), 1u);
    // The handle comes back: a fresh watcher is armed and answers a requester
    // that opens its objects.
    manager().add(key_, status_);
    EXPECT_EQ(manager().watcherCount(), 1u);
    signaller = stack_->signallers.create(key_, status_);
    ASSERT_TRUE(signaller);
    ASSERT_TRUE(signaller->requestClose(status_));
    EXPECT_EQ(closes.load(), 2);
    EXPECT_EQ(status_.code, 0);
}

TEST_F(AutoCloseTest, CountsLeftOnReusedSemaphoresAreIgnored) {
    manager().setCloseCallback(&countClose, status_);
    {
        // An ended process of the same key left a request and a reply behind.
        auto objects = stack_->objects.create(key_, status_);
        ASSERT_TRUE(objects);
        objects->requestSemaphore().post();
        objects->replySemaphore().post();
    }
    manager().add(key_, status_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(word(), kWordArmed);
    EXPECT_EQ(closes.load(), 0);
    manager().closeSession(key_, 2, status_);
    EXPECT_EQ(closes.load(), 1);  // the reply came from the close, not the old count
    EXPECT_EQ(status_.code, 0);
}

// What the key's session leaves in the system: its named semaphores and its
// word's lock and memory files.
size_t objectsLeft(const std::string& root, const std::string& base) {
    size_t count = 0;
    for (const std::string& pattern : {"/dev/shm/sem." + base + "CrossProcessAutoClose*_42_*",
                                       root + "/*/*/" + base + "CrossProcessAutoClose*_42_*"}) {
        glob_t found{};
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) count += found.gl_pathc;
        globfree(&found);
    }
    return count;
}

TEST_F(AutoCloseTest, ARequestToASessionWithoutWatcherFailsAtOnce) {
    // A requester opens only what exists: nothing, and it creates nothing.
    auto signaller = stack_->signallers.create(key_, status_);
    EXPECT_FALSE(signaller);
    EXPECT_EQ(status_.code, 0);  // the session table decides on its record
    EXPECT_EQ(objectsLeft(root_, base_), 0u);
    // So does a request after the watcher was stopped (a closed session).
    manager().setCloseCallback(&countClose, status_);
    manager().add(key_, status_);
    EXPECT_EQ(objectsLeft(root_, base_), 4u);
    signaller = stack_->signallers.create(key_, status_);
    ASSERT_TRUE(signaller);
    manager().remove(key_, status_);
    EXPECT_FALSE(signaller->requestClose(status_));  // opened before the end
    EXPECT_EQ(status_.code, 0);
    EXPECT_FALSE(stack_->signallers.create(key_, status_));
    EXPECT_EQ(status_.code, 0);
    EXPECT_EQ(closes.load(), 0);
}

// A session's semaphores and word files go when it ends, by a normal close
// or by a close request served for another party; nothing re-creates them.
TEST_F(AutoCloseTest, TheObjectsOfAnEndedSessionAreRemoved) {
    manager().setCloseCallback(&countClose, status_);
    for (bool requested : {false, true}) {
        SCOPED_TRACE(requested);
        manager().add(key_, status_);
        ASSERT_EQ(status_.code, 0);
        EXPECT_EQ(objectsLeft(root_, base_), 4u);
        if (requested) {
            auto signaller = stack_->signallers.create(key_, status_);
            ASSERT_TRUE(signaller);
            EXPECT_TRUE(signaller->requestClose(status_));
        } else {
            manager().remove(key_, status_);
        }
        EXPECT_EQ(status_.code, 0);
        EXPECT_EQ(objectsLeft(root_, base_), 0u);
        EXPECT_FALSE(stack_->signallers.create(key_, status_));
        OwnedStatus request;
        manager().closeSession(key_, 2, request);
        EXPECT_EQ(request.code, 0);
        EXPECT_EQ(objectsLeft(root_, base_), 0u);
    }
    EXPECT_EQ(closes.load(), 1);
}

TEST_F(AutoCloseTest, ARequestNeverOverwritesTheOwnersStop) {
    manager().setCloseCallback(&countClose, status_);
    manager().add(key_, status_);
    ASSERT_EQ(word(), kWordArmed);
    {
        // The owner's stop has written its word but not yet posted.
        OwnedStatus status;
        ScopedLock guard(*wordMemory_, status);
        writeAutoCloseWord(*wordMemory_, kWordStop, status);
    }
    OwnedStatus requestStatus;
    auto signaller = stack_->signallers.create(key_, requestStatus);
    ASSERT_TRUE(signaller);
    std::thread requester([&] { signaller->requestClose(requestStatus); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(word(), kWordStop);
    auto objects = stack_->objects.open(key_, status_);
    ASSERT_TRUE(objects);
    objects->requestSemaphore().post();  // the stop's post
    ASSERT_TRUE(objects->replySemaphore().waitFor(1000, status_));
    requester.join();
    // The watcher ended without a close, and the request saw no time-out
    // (it waited for that end, or came after it).
    EXPECT_EQ(closes.load(), 0);
    EXPECT_EQ(requestStatus.code, 0);
    EXPECT_EQ(word(), kWordFresh);
}

// As the driver's close: waits for a call in progress on the session (one
// holding this), then closes only when the watcher's close is confirmed.
std::mutex callInProgress;
int32_t closeAfterTheCall(uint32_t session) {
    std::lock_guard<std::mutex> call(callInProgress);
    if (!CrossProcessAutoCloseThread::confirmClose()) return 0;
    return countClose(session);
}

// A requester that stops waiting while the watcher's close waits for a call
// withdraws its request: the close, once the call returns, leaves the session.
// A request made meanwhile is the one that close then serves.
TEST_F(AutoCloseTest, ARequestWithdrawnWhileTheCloseWaitsForACallLeavesTheSession) {
    const ScopedAlarm hang(60);  // a hang ends the program with SIGALRM
    manager().setCloseCallback(&closeAfterTheCall, status_);
    manager().add(key_, status_);
    ASSERT_EQ(status_.code, 0);
    std::unique_lock<std::mutex> call(callInProgress);
    stack_->signallers.setCloseTimeoutMs(100);
    auto signaller = stack_->signallers.create(key_, status_);
    ASSERT_TRUE(signaller);
    OwnedStatus withdrawn;
    EXPECT_FALSE(signaller->requestClose(withdrawn));
    EXPECT_EQ(withdrawn.code, -52007);
    EXPECT_EQ(word(), kWordArmed);
    stack_->signallers.setCloseTimeoutMs(CrossProcessAutoCloseThreadSignaller::kCloseTimeoutMs);
    signaller = stack_->signallers.create(key_, status_);
    ASSERT_TRUE(signaller);
    OwnedStatus granted;
    std::thread requester([&] { EXPECT_TRUE(signaller->requestClose(granted)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(closes.load(), 0);
    call.unlock();
    requester.join();
    EXPECT_EQ(granted.code, 0);
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(word(), kWordFresh);
}

// The word once the watcher's close of a request has ended, one way or the
// other: armed again (withdrawn) or fresh (the session closed); 3 when
// neither came within seconds.
uint32_t settledWord(const std::function<uint32_t()>& word) {
    for (int i = 0; i < 1000; ++i) {
        const uint32_t now = word();
        if (now == kWordArmed || now == kWordFresh) return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kWordStop;
}

// A requester killed while the watcher's close waits for a call on the
// session (the holder's fetch), right after it wrote its request (before the
// watcher saw it) or once the watcher acknowledged it: its request counts as
// withdrawn, so the session goes on, watched again, once the call returns;
// a living requester's request is served as before.
TEST_F(AutoCloseTest, ARequestWhoseRequesterWasKilledWhileItWaitedLeavesTheSession) {
    const ScopedAlarm hang(60);  // a hang ends the program with SIGALRM
    manager().setCloseCallback(&closeAfterTheCall, status_);
    for (const bool acknowledged : {false, true}) {
        SCOPED_TRACE(acknowledged ? "killed once acknowledged" : "killed once written");
        closes = 0;
        manager().add(key_, status_);
        ASSERT_EQ(status_.code, 0);
        std::unique_lock<std::mutex> call(callInProgress);
        Child requester([&](int) {
            OwnedStatus status;
            auto signaller = stack_->signallers.create(key_, status);
            if (!signaller) return 2;
            if (!acknowledged) {
                // As its request is written, holding the word's lock; the
                // post never comes.
                auto objects = stack_->objects.open(key_, status);
                if (!objects) return 2;
                objects->memory().lock(status);
                writeAutoCloseRequest(objects->memory(), currentProcessIdentity(status), status);
                raise(SIGKILL);
            }
            signaller->requestClose(status);
            return 3;
        });
        if (acknowledged) {
            for (int i = 0; i < 1000 && word() != kWordCloseTaken; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(word(), kWordCloseTaken);
            kill(requester.pid(), SIGKILL);
        }
        EXPECT_EQ(requester.wait(), -SIGKILL);
        // The holder's call returns.
        call.unlock();
        EXPECT_EQ(settledWord([this] { return word(); }), kWordArmed);
        EXPECT_EQ(closes.load(), 0);
        // A requester that waits gets the session's end.
        manager().closeSession(key_, 2, status_);
        EXPECT_EQ(status_.code, 0);
        EXPECT_EQ(closes.load(), 1);
        wordMemory_.reset();  // the next watcher's word is a memory of its own
    }
}

// A requester that dies after writing its request and before posting it, as
// requestClose does, holding the word's lock.
void requestAndDieBeforePosting(CrossProcessAutoCloseSharedObjectsFactory& factory,
                                const AutoCloseKey& key) {
    Child requester([&](int) {
        OwnedStatus status;
        auto objects = factory.open(key, status);
        if (!objects) return 2;
        objects->memory().lock(status);
        writeAutoCloseWord(objects->memory(), kWordCloseRequested, status);
        raise(SIGKILL);
        return 3;
    });
    requester.wait();
}

// The owner's side of a request whose post never came, in a process of its
// own (a watcher that never wakes would hang its exit): after(stack, key)
// runs once the requester has died; the process ends with after's result.
int ownerOfADeadRequest(const std::string& base,
                        const std::function<int(SessionStack&, const AutoCloseKey&)>& after) {
    Child owner([&](int) {
        alarm(20);
        OwnedStatus status;
        SessionStack stack(base, status);
        const ProcessIdentity self = stack.checker.getCurrentProcessIdentity(status);
        const AutoCloseKey key{42, self, self};
        closes = 0;
        stack.autoClose->setCloseCallback(&countClose, status);
        stack.autoClose->add(key, status);
        if (status.code != 0) return 2;
        requestAndDieBeforePosting(stack.objects, key);
        const int result = after(stack, key);
        stack.autoClose->stopAll();
        return result;
    });
    return owner.wait();
}

TEST_F(AutoCloseTest, ARequestWhosePostNeverCameIsStillServed) {
    EXPECT_EQ(
        ownerOfADeadRequest(base_,
                            [](SessionStack& stack, const AutoCloseKey& key) {
                                for (int i = 0; i < 300 && closes.load() == 0; ++i)
                                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                // The watcher counts the close before it
                                // ends; a remove while it is still serving
                                // leaves it to end by itself, a remove
                                // once it has ended joins it.
                                OwnedStatus status;
                                for (int i = 0; i < 300; ++i) {
                                    stack.autoClose->remove(key, status);
                                    if (status.code != 0 || stack.autoClose->watcherCount() == 0)
                                        break;
                                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                }
                                return closes.load() == 1 && status.code == 0 &&
                                               stack.autoClose->watcherCount() == 0
                                           ? 0
                                           : 3;
                            }),
        0);
}

// The owner closes its session right after such a request: its stop wakes the
// watcher, which ends, and the process can stop its watchers and exit.
TEST_F(AutoCloseTest, AStopAfterARequestWhosePostNeverCameEndsTheWatcher) {
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        EXPECT_EQ(ownerOfADeadRequest(base_,
                                      [](SessionStack& stack, const AutoCloseKey& key) {
                                          OwnedStatus status;
                                          stack.autoClose->remove(key, status);
                                          return status.code == 0 ? 0 : 3;
                                      }),
                  0);
    }
}

// The close function of a session table's own process: removes the session.
SessionInformationManager* ownerManager = nullptr;
int32_t ownerClose(uint32_t session) {
    OwnedStatus status;
    ScopedLock guard(*ownerManager, status);
    ownerManager->removeSessionForThisProcess(guard, session, status);
    return status.code;
}

std::atomic<bool> closeEntered{false};
std::atomic<bool> closeMayGo{false};
std::atomic<int32_t> gatedResult{1};
int32_t gatedClose(uint32_t session) {
    closeEntered = true;
    while (!closeMayGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gatedResult = ownerClose(session);
    return gatedResult;
}

TEST_F(AutoCloseTest, TeardownLetsAWatcherFinishItsCloseBeforeTheManagerGoes) {
    ownerManager = stack_->manager.get();
    closeEntered = false;
    closeMayGo = false;
    gatedResult = 1;
    {
        ScopedLock guard(*stack_->manager, status_);
        stack_->manager->setCloseFunction(guard, &gatedClose, status_);
        stack_->manager->addSessionForThisProcess(guard, kDeviceA, testing::wholeDevice(42, 2),
                                                  status_);
    }
    ASSERT_EQ(status_.code, 0);
    std::thread requester([this] {
        OwnedStatus status;
        auto signaller = stack_->signallers.create(key_, status);
        if (signaller) signaller->requestClose(status);
    });
    while (!closeEntered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        closeMayGo = true;
    });
    stack_->reset();  // the watcher's close still uses the manager
    releaser.join();
    requester.join();
    EXPECT_EQ(gatedResult.load(), 0);
    ownerManager = nullptr;
}

// An owner closing its session while another party asks for the same close:
// whoever wins, nobody hangs and the request never times out.
TEST_F(AutoCloseTest, AnOwnersCloseRacingACloseRequestNeverHangsNorTimesOut) {
    Child child([this](int) {
        alarm(60);  // a hang ends the child with SIGALRM
        OwnedStatus status;
        SessionStack owner(base_, status);
        SessionStack requester(base_, status);  // as another process would have
        if (status.code != 0) return 2;
        ownerManager = owner.manager.get();
        {
            ScopedLock guard(*owner.manager, status);
            owner.manager->setCloseFunction(guard, &ownerClose, status);
        }
        std::mt19937 random(31);
        for (int i = 0; i < 1000; ++i) {
            {
                ScopedLock guard(*owner.manager, status);
                owner.manager->addSessionForThisProcess(guard, kDeviceA, testing::wholeDevice(5, 2),
                                                        status);
            }
            if (status.code != 0) return 3;
            std::atomic<bool> go{false};
            std::atomic<int32_t> closed{1};
            const auto delay = std::chrono::microseconds(random() % 300);
            std::thread closer([&] {
                while (!go) {
                }
                std::this_thread::sleep_for(delay);
                closed = ownerClose(5);
            });
            OwnedStatus reserve;
            go = true;
            {
                ScopedLock guard(*requester.manager, reserve);
                requester.manager->reserveForThisProcess(guard, kDeviceA, kResourceReserved, 0,
                                                         SessionInformationManager::kAllChannels, 0,
                                                         reserve);
            }
            closer.join();
            if (reserve.code != 0 || closed != 0) {
                std::fprintf(stderr, "iteration %d: reserve %d, close %d\n", i, reserve.code,
                             closed.load());
                return 4;
            }
        }
        return 0;
    });
    EXPECT_EQ(child.wait(), 0);
}

// --- The files of the watchers' semaphores ----------------------------------

constexpr gid_t kSharedGroup = 40000;
constexpr uid_t kNobody = 65534;

// A watcher's semaphores in /dev/shm, and files under their names that the
// watcher's process did not make.
class AutoCloseSemaphoreFiles : public SessionTableTest {
  protected:
    void TearDown() override {
        for (const std::string& path : planted_) unlink(path.c_str());
        stack_.reset();
        setSharedStateDirForTesting(root_.c_str());
        SessionTableTest::TearDown();
    }
    // Builds the table's objects in a state root of its own under the test's
    // (shared: a folder an administrator gave to a group, mode 2770) and sets
    // the close function; key_ is a session of this process.
    void build(const std::string& name, bool shared) {
        // The state root is read through its pointer: kept to the test's end.
        const std::string& root = roots_.emplace_back(root_ + "/" + name);
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        if (shared) {
            ASSERT_EQ(mkdir((root + "/vu-davuv").c_str(), 0700), 0);
            ASSERT_EQ(chown((root + "/vu-davuv").c_str(), 0, kSharedGroup), 0);
            ASSERT_EQ(chmod((root + "/vu-davuv").c_str(), 02770), 0);
        }
        setSharedStateDirForTesting(root.c_str());
        stack_.reset();
        stack_ = std::make_unique<SessionStack>(base_, status_);
        ASSERT_EQ(status_.code, 0);
        const ProcessIdentity self = stack_->checker.getCurrentProcessIdentity(status_);
        key_ = AutoCloseKey{42, self, self};
        stack_->autoClose->setCloseCallback(&countClose, status_);
    }
    std::string path(AutoCloseObject kind) {
        OwnedStatus status;
        return "/dev/shm/sem." +
               std::string(autoCloseObjectName(base_.c_str(), kind, key_, status).c_str());
    }
    // A file of 64 zero bytes at path made by a process of user uid (mode
    // 0666), as a planter would; false when it could not be made.
    bool plant(const std::string& at, uid_t uid) {
        planted_.push_back(at);
        Child planter([&](int) {
            if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0)) return 2;
            const int fd = open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            const char zeros[64] = {};
            const bool written =
                fd >= 0 && write(fd, zeros, sizeof zeros) == sizeof zeros && fchmod(fd, 0666) == 0;
            return written ? 0 : 3;
        });
        return planter.wait() == 0;
    }
    // The refusal of status names the file at the head of its one entry.
    static void expectRefusalNaming(const vuerr::Status& status, const std::string& file,
                                    const char* problem) {
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA40C0u));
        ASSERT_EQ(raised.entries.size(), 1u);
        EXPECT_EQ(raised.entries[0].rfind(file + " (owner uid ", 0), 0u) << raised.entries[0];
        EXPECT_NE(raised.entries[0].find(problem), std::string::npos) << raised.entries[0];
    }

    OwnedStatus status_;
    std::unique_ptr<SessionStack> stack_;
    AutoCloseKey key_;
    std::vector<std::string> planted_;
    std::list<std::string> roots_;
};

// A file under the name of a semaphore that the watcher is about to make, of
// this program's user or another's: the watcher is not made, the refusal
// names the file, the file is left as it was, and the semaphore made before
// it goes again.
TEST_F(AutoCloseSemaphoreFiles, ANameTakenBeforeTheWatcherIsMadeIsRefusedNamingTheFile) {
    struct Case {
        const char* what;
        uid_t planter;
        AutoCloseObject taken;
    };
    const Case cases[] = {{"this user's file", geteuid(), AutoCloseObject::kRequestSemaphore},
                          {"another user's file", kNobody, AutoCloseObject::kReplySemaphore}};
    int built = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.planter != geteuid() && geteuid() != 0) continue;  // needs root to be another user
        build(std::to_string(built++), false);
        const std::string taken = path(c.taken);
        ASSERT_TRUE(plant(taken, c.planter));
        OwnedStatus status;
        stack_->autoClose->add(key_, status);
        expectRefusalNaming(status, taken, "a file this program did not make");
        EXPECT_EQ(stack_->autoClose->watcherCount(), 0u);
        struct stat info {};
        ASSERT_EQ(stat(taken.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.planter);
        EXPECT_EQ(info.st_mode & 0777, 0666u);
        EXPECT_EQ(info.st_size, 64);
        EXPECT_NE(stat(path(AutoCloseObject::kRequestSemaphore).c_str(), &info) == 0,
                  c.taken == AutoCloseObject::kReplySemaphore);
        unlink(taken.c_str());
    }
}

// A hard link under a semaphore's name to a private file of this program's
// user, beside a shared state folder: the file is neither taken for the
// semaphore nor given to the folder's group.
TEST_F(AutoCloseSemaphoreFiles, AHardLinkToAPrivateFileIsNeitherTakenNorShared) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the state folder to a group";
    build("shared", true);
    const std::string file = "/dev/shm/vu-test-private-" + std::to_string(getpid());
    ASSERT_TRUE(plant(file, geteuid()));
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    const std::string linked = path(AutoCloseObject::kRequestSemaphore);
    planted_.push_back(linked);
    ASSERT_EQ(link(file.c_str(), linked.c_str()), 0);
    OwnedStatus status;
    stack_->autoClose->add(key_, status);
    expectRefusalNaming(status, linked, "a file this program did not make");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_gid, getegid());
    EXPECT_EQ(info.st_nlink, 2u);
}

// Whatever the umask: the owner's alone outside a shared state folder, the
// folder's group's in one; a umask that takes the owner's read or write
// permission leaves the semaphores usable by the user's other programs, whose
// open maps them for reading and writing.
TEST_F(AutoCloseSemaphoreFiles, TheSemaphoresAreTheOwnersAloneOrTheSharedFoldersGroups) {
    struct Case {
        const char* what;
        bool shared;
        mode_t mode;
    };
    const Case cases[] = {{"a folder of the user's", false, 0600}, {"a shared folder", true, 0660}};
    // The umask of the test's process, put back however the test ends.
    struct ScopedUmask {
        const mode_t previous = umask(0);
        ~ScopedUmask() { umask(previous); }
    } restore;
    int folder = 0;
    for (const mode_t mask : {0000, 0222, 0200, 0077}) {
        umask(mask);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", umask 0" + std::to_string(mask / 64) +
                         std::to_string(mask / 8 % 8) + std::to_string(mask % 8));
            if (c.shared && geteuid() != 0) continue;  // needs root to give the folder to a group
            build((c.shared ? "shared" : "own") + std::to_string(folder++), c.shared);
            stack_->autoClose->add(key_, status_);
            ASSERT_EQ(status_.code, 0);
            for (AutoCloseObject kind :
                 {AutoCloseObject::kRequestSemaphore, AutoCloseObject::kReplySemaphore}) {
                struct stat info {};
                ASSERT_EQ(stat(path(kind).c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 07777, c.mode) << path(kind);
                EXPECT_EQ(info.st_gid, c.shared ? kSharedGroup : getegid()) << path(kind);
            }
            // Another program's open of them (a requester's).
            OwnedStatus requested;
            EXPECT_TRUE(stack_->signallers.create(key_, requested));
            EXPECT_EQ(requested.code, 0);
            stack_->autoClose->remove(key_, status_);
            EXPECT_EQ(status_.code, 0);
        }
    }
}

// A requester meets, under the name of a live watcher's semaphore, a file of
// another user's (the semaphore's name was removed and the name planted): it
// refuses the file, naming it, rather than taking it for the semaphore, and
// never opens it for writing (as the system's open of a semaphore does to
// map it).
TEST_F(AutoCloseSemaphoreFiles, ARequesterRefusesASemaphoreFileThatIsNotTheHolders) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant a file as another user";
    build("own", false);
    stack_->autoClose->add(key_, status_);
    ASSERT_EQ(status_.code, 0);
    const std::string reply = path(AutoCloseObject::kReplySemaphore);
    ASSERT_EQ(unlink(reply.c_str()), 0);
    ASSERT_TRUE(plant(reply, kNobody));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, reply.c_str(), IN_CLOSE_WRITE), 0);
    OwnedStatus status;
    EXPECT_FALSE(stack_->signallers.create(key_, status));
    expectRefusalNaming(status, reply, "not the semaphore of the session's holder");
    alignas(inotify_event) char events[sizeof(inotify_event) + 256];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "opened for writing";
    close(watch);
    struct stat info {};
    ASSERT_EQ(stat(reply.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_size, 64);
    stack_->autoClose->remove(key_, status_);
}

TEST(CloseFunctionPointerDeathTest, RefusesNullAndKeepsTheFunction) {
    // The pointer is process-wide and cannot be unset: a process of its own.
    // The driver's exports, when linked in, install their close at load.
    EXPECT_EXIT(
        {
            const auto installed = vuscopecommon::closeFunctionPointer();
            bool ok = vuscopecommon::setCloseFunctionPointer(nullptr) == -52003 &&
                      vuscopecommon::closeFunctionPointer() == installed;
            ok = ok && vuscopecommon::setCloseFunctionPointer(&countClose) == 0 &&
                 vuscopecommon::setCloseFunctionPointer(nullptr) == -52003 &&
                 vuscopecommon::closeFunctionPointer() == &countClose;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vuslid
