// A fork while another thread of the process is inside one of the library's
// process-wide locks: the child, which has no such thread, still takes every
// lock (the forking thread holds them across the fork). One fork per case;
// the child has two seconds, then its alarm ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "impexp/importexport/ImportExportSession.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/session/LanguageAccessor.h"
#include "miivi/session/LoadTimeGuards.h"
#include "miivi/session/ReadWriteLock.h"
#include "miivi/session/Session.h"
#include "miivi/session/SessionRegistry.h"
#include "support/vudynlib/LoadLock.h"
#include "testing/ForkBesideParkedThread.h"

namespace {

// A lock of the test's own kind, made like the registries' (every lock of
// that kind is held across a fork alike).
miivi::ReadWriteLock& testLock() {
    static miivi::ReadWriteLock lock;
    return lock;
}

// What the child does with the library's locks: the registries made and
// used, an entry added and erased, the language read; the test's lock taken
// as a writer and as a reader; the load lock.
int useEveryLockInChild() {
    alarm(2);
    miivi::SessionRegistryInterface<miivi::Session>& registry = miivi::sessionRegistry();
    registry.add(77, std::make_shared<miivi::Session>(std::make_unique<miivi::IviWrapper>(77), 1, 0));
    const miivi::IviWrapper wrapper(77);
    if (miivi::languageAccessor().languageFor(&wrapper) != 1) return 1;
    registry.erase(77);
    if (impexp_auxTemplate::importExportSessionRegistry().find(77)) return 2;
    { const miivi::WriteLock write(testLock()); }
    { const miivi::ReadLock read(testLock()); }
    { const vudynlib::LoadLock load; }
    return 0;
}

struct Parked {
    const char* lock;
    // Takes the lock and holds it until a moment after the fork has begun.
    std::function<void()> park;
};

template <typename Lock>
void parkIn(miivi::ReadWriteLock& lock) {
    const Lock held(lock);
    fork_test::parkUntilTheFork(100);
}

void parkInGuard(miivi::LoadTimeGuard& guard) {
    const miivi::GuardedConstruction held(guard);
    fork_test::parkUntilTheFork(100);
}

TEST(AuxiliaryLocksAcrossAFork, AChildTakesEveryLockThatAnotherThreadHeldAtTheFork) {
    // Made before the fork, as a program's first session makes them.
    miivi::languageAccessor();
    impexp_auxTemplate::importExportSessionRegistry();
    testLock();
    const Parked cases[] = {
        {"language accessor's guard", [] { parkInGuard(miivi::languageAccessorGuard()); }},
        {"session registry's guard", [] { parkInGuard(miivi::sessionRegistryGuard()); }},
        {"import/export registry's guard", [] { parkInGuard(miivi::importExportRegistryGuard()); }},
        {"a registry's lock, read", [] { parkIn<miivi::ReadLock>(testLock()); }},
        {"a registry's lock, written", [] { parkIn<miivi::WriteLock>(testLock()); }},
        {"the load lock (a first look-up of a standard path loads inside it)",
         [] {
             const vudynlib::LoadLock held;
             fork_test::parkUntilTheFork(100);
         }},
    };
    for (const Parked& c : cases) {
        SCOPED_TRACE(c.lock);
        // The fork waits for the parked thread (a writer's hold), which lets
        // go a moment after the fork has begun waiting.
        const pid_t pid = fork_test::forkBesideParkedThread(c.park, useEveryLockInChild);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? std::string("hung")
                                                                  : std::to_string(status));
    }
}

}  // namespace
