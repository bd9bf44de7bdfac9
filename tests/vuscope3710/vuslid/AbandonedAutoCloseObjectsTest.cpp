#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/ProcessChecker.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::Child;
using testing::kDeviceA;
using testing::OwnedStatus;
using testing::SessionStack;
using testing::SessionTableTest;
using testing::wholeDevice;

class AbandonedAutoCloseObjects : public SessionTableTest {
  protected:
    // How many of the key's four objects (two semaphores, the word memory's
    // lock and memory files) exist.
    int objectsOf(const AutoCloseKey& key) {
        OwnedStatus status;
        const std::string memory =
            autoCloseObjectName(base_.c_str(), AutoCloseObject::kWordMemory, key, status).c_str();
        int found = 0;
        for (const std::string& path :
             {root_ + "/vu-davuv/lock/" + memory + "Mutex",
              root_ + "/vu-davuv/shm/" + memory + "SharedMemory",
              "/dev/shm/sem." +
                  std::string(autoCloseObjectName(base_.c_str(), AutoCloseObject::kRequestSemaphore,
                                                  key, status)
                                  .c_str()),
              "/dev/shm/sem." +
                  std::string(autoCloseObjectName(base_.c_str(), AutoCloseObject::kReplySemaphore,
                                                  key, status)
                                  .c_str())}) {
            struct stat info {};
            found += stat(path.c_str(), &info) == 0;
        }
        return found;
    }
    size_t liveLocks() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root_ + "/vu-davuv/live")) {
            (void)entry;
            ++count;
        }
        return count;
    }
};

// What an open's sweep removes: the objects of a killed process whose record
// (dead with it) is dropped on the way, of an ended process, and of another
// process instance that has this process's id; never those of a live
// process, even without a record, whatever id its pid namespace gives it.
// The liveness locks of ended processes go with them, as do those whose
// process died while making them.
TEST_F(AbandonedAutoCloseObjects, OnlyThoseOfGoneProcessesWithoutARecordAreRemoved) {
    OwnedStatus status;
    SessionStack stack(base_, status);
    ASSERT_EQ(status.code, 0);
    const ProcessIdentity self = stack.checker.getCurrentProcessIdentity(status);

    // A process killed while it held a session closable from any process.
    AutoCloseKey killedKey{};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Child killed([&](int) {
        OwnedStatus own;
        SessionStack its(base_, own);
        ScopedLock guard(*its.manager, own);
        its.manager->setCloseFunction(
            guard, [](uint32_t) { return 0; }, own);
        its.manager->addSessionForThisProcess(guard, kDeviceA, wholeDevice(9, 2), own);
        const ProcessIdentity identity = its.checker.getCurrentProcessIdentity(own);
        (void)!write(fds[1], &identity, sizeof identity);
        raise(SIGKILL);
        return 0;
    });
    ProcessIdentity killedIdentity;
    ASSERT_EQ(read(fds[0], &killedIdentity, sizeof killedIdentity),
              static_cast<ssize_t>(sizeof killedIdentity));
    killed.wait();
    killedKey = AutoCloseKey{9, killedIdentity, killedIdentity};

    Child ended([&](int) {
        OwnedStatus own;
        const ProcessIdentity identity = ProcessChecker().getCurrentProcessIdentity(own);
        (void)!write(fds[1], &identity, sizeof identity);
        return 0;
    });
    ProcessIdentity endedIdentity;
    ASSERT_EQ(read(fds[0], &endedIdentity, sizeof endedIdentity),
              static_cast<ssize_t>(sizeof endedIdentity));
    ended.wait();

    // A live process of another pid namespace: the id it has there is
    // another process's here.
    ProcessIdentity elsewhere;
    Child live([&](int ready) {
        OwnedStatus own;
        const ProcessIdentity identity = ProcessChecker().getCurrentProcessIdentity(own);
        (void)!write(fds[1], &identity, sizeof identity);
        Child::signalReady(ready);
        pause();
        return 0;
    });
    ASSERT_TRUE(live.waitReady());
    ASSERT_EQ(read(fds[0], &elsewhere, sizeof elsewhere), static_cast<ssize_t>(sizeof elsewhere));
    elsewhere.processId = 1;

    struct Case {
        const char* what;
        AutoCloseKey key;
        bool kept;
    };
    const Case cases[] = {
        {"killed with its record", killedKey, false},
        {"ended", {2, endedIdentity, endedIdentity}, false},
        {"this id, another instance", {3, self, {self.processId, self.instance + 1}}, false},
        {"this process", {4, self, self}, true},
        {"this id, an instance that differs above bit 31",
         {5, self, {self.processId, self.instance + (uint64_t{1} << 32)}},
         false},
        {"a live process of another pid namespace", {6, elsewhere, elsewhere}, true},
    };
    // Held while the sweep runs: objects dropped by the process that made
    // them take their semaphores' names with them.
    std::vector<std::unique_ptr<CrossProcessAutoCloseSharedObjects>> made;
    for (const Case& c : cases) {
        if (c.key.session == killedKey.session) continue;  // made by the killed process
        made.push_back(stack.objects.create(c.key, status));
        ASSERT_NE(made.back(), nullptr) << c.what;
    }
    for (const Case& c : cases) ASSERT_EQ(objectsOf(c.key), 4) << c.what;
    // The other instances under this id left their lock files (a process
    // whose lock file has gone may still run: its objects would stay).
    for (uint64_t other : {self.instance + 1, self.instance + (uint64_t{1} << 32)}) {
        char name[17];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(other));
        std::ofstream(root_ + "/vu-davuv/live/" + name);
    }
    // A lock file whose process died while making it.
    std::ofstream(root_ + "/vu-davuv/live/00000000000000aa.new");
    {
        ScopedLock guard(*stack.manager, status);
        stack.manager->removeAbandonedAutoCloseObjects(guard, status);
        EXPECT_EQ(status.code, 0);
        // The killed process's record went on the way.
        EXPECT_FALSE(stack.manager->isDeviceReserved(guard, kDeviceA, status));
    }
    for (const Case& c : cases) EXPECT_EQ(objectsOf(c.key), c.kept ? 4 : 0) << c.what;
    EXPECT_EQ(liveLocks(), 2u);  // this process's and the live child's
    close(fds[0]);
    close(fds[1]);
}

// The process the sweep's seam kills (0: none).
pid_t killedBetweenSteps = 0;

// Kills that process after the sweep judged its objects and before the
// liveness locks are removed, and waits until it has ended (its lock free).
void killBetweenSweepSteps() {
    if (killedBetweenSteps <= 0) return;
    kill(killedBetweenSteps, SIGKILL);
    siginfo_t ended{};
    waitid(P_PID, static_cast<id_t>(killedBetweenSteps), &ended, WEXITED | WNOWAIT);
    killedBetweenSteps = 0;
}

// A process killed while a sweep runs, after its objects (and its record)
// were judged alive and before the liveness locks are removed: its liveness
// lock stays with its objects, so the next sweep finds both an ended
// process's and removes them (an object's name alone never proves its
// maker's end).
TEST_F(AbandonedAutoCloseObjects, ALivenessLockGoesOnlyWithTheObjectsThatNameIt) {
    struct Case {
        const char* what;
        bool recorded;  // the objects made by an AnyProcess session's record
    };
    const Case cases[] = {{"objects alone", false}, {"objects with their record", true}};
    OwnedStatus status;
    SessionStack stack(base_, status);
    ASSERT_EQ(status.code, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        Child maker([&](int ready) {
            OwnedStatus own;
            SessionStack its(base_, own);
            const ProcessIdentity identity = its.checker.getCurrentProcessIdentity(own);
            std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects;
            if (c.recorded) {
                ScopedLock guard(*its.manager, own);
                its.manager->setCloseFunction(
                    guard, [](uint32_t) { return 0; }, own);
                its.manager->addSessionForThisProcess(guard, kDeviceA, wholeDevice(9, 2), own);
            } else {
                objects = its.objects.create(AutoCloseKey{9, identity, identity}, own);
            }
            if (own.code != 0) return 1;
            (void)!write(fds[1], &identity, sizeof identity);
            Child::signalReady(ready);
            pause();
            return 0;
        });
        ASSERT_TRUE(maker.waitReady());
        ProcessIdentity identity;
        ASSERT_EQ(read(fds[0], &identity, sizeof identity),
                  static_cast<ssize_t>(sizeof identity));
        close(fds[0]);
        close(fds[1]);
        const AutoCloseKey key{9, identity, identity};
        char name[17];
        std::snprintf(name, sizeof name, "%016llx",
                      static_cast<unsigned long long>(identity.instance));
        const std::string liveness = root_ + "/vu-davuv/live/" + name;
        ASSERT_EQ(objectsOf(key), 4);
        ASSERT_TRUE(std::filesystem::exists(liveness));

        killedBetweenSteps = maker.pid();
        setBetweenSweepStepsHookForTesting(killBetweenSweepSteps);
        for (int sweep = 0; sweep < 2; ++sweep) {
            ScopedLock guard(*stack.manager, status);
            stack.manager->removeAbandonedAutoCloseObjects(guard, status);
            EXPECT_EQ(status.code, 0);
        }
        setBetweenSweepStepsHookForTesting(nullptr);
        EXPECT_EQ(killedBetweenSteps, 0) << "the seam was not reached";
        EXPECT_EQ(maker.wait(), -SIGKILL);
        EXPECT_EQ(objectsOf(key), 0);
        EXPECT_FALSE(std::filesystem::exists(liveness));
    }
}

// A process that recorded no session leaves its liveness lock to the next
// process that builds the session table's objects.
TEST_F(AbandonedAutoCloseObjects, BuildingTheTableRemovesTheLivenessLocksOfEndedProcesses) {
    Child ended([](int) {
        OwnedStatus own;
        return ProcessChecker().getCurrentProcessIdentity(own).instance != 0 ? 0 : 1;
    });
    ASSERT_EQ(ended.wait(), 0);
    ASSERT_EQ(liveLocks(), 1u);
    OwnedStatus status;
    SessionStack stack(base_, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(liveLocks(), 0u);
}

}  // namespace
}  // namespace vuslid
