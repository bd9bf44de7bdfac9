// A fork while another thread of the process is inside one of the library's
// process-wide locks: the child, which has no such thread, still takes every
// lock (the forking thread holds them across the fork). One fork per case;
// the child has two seconds, then its alarm ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "impexp/importexport/ImportExportSession.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/session/LanguageAccessor.h"
#include "miivi/session/LoadTimeGuards.h"
#include "miivi/session/ReadWriteLock.h"
#include "miivi/session/Session.h"
#include "miivi/session/SessionRegistry.h"
#include "support/vudynlib/LoadLock.h"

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
    // Takes the lock and returns once release has been set (then unlocked).
    std::function<void(const std::atomic<bool>& release, std::atomic<bool>& inside)> park;
};

template <typename Lock>
void parkIn(miivi::ReadWriteLock& lock, const std::atomic<bool>& release, std::atomic<bool>& inside) {
    const Lock held(lock);
    inside = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void parkInGuard(miivi::LoadTimeGuard& guard, const std::atomic<bool>& release,
                 std::atomic<bool>& inside) {
    const miivi::GuardedConstruction held(guard);
    inside = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(AuxiliaryLocksAcrossAFork, AChildTakesEveryLockThatAnotherThreadHeldAtTheFork) {
    // Made before the fork, as a program's first session makes them.
    miivi::languageAccessor();
    impexp_auxTemplate::importExportSessionRegistry();
    testLock();
    const Parked cases[] = {
        {"language accessor's guard",
         [](auto& release, auto& inside) { parkInGuard(miivi::languageAccessorGuard(), release, inside); }},
        {"session registry's guard",
         [](auto& release, auto& inside) { parkInGuard(miivi::sessionRegistryGuard(), release, inside); }},
        {"import/export registry's guard",
         [](auto& release, auto& inside) {
             parkInGuard(miivi::importExportRegistryGuard(), release, inside);
         }},
        {"a registry's lock, read",
         [](auto& release, auto& inside) { parkIn<miivi::ReadLock>(testLock(), release, inside); }},
        {"a registry's lock, written",
         [](auto& release, auto& inside) { parkIn<miivi::WriteLock>(testLock(), release, inside); }},
        {"the load lock (a first look-up of a standard path loads inside it)",
         [](auto& release, auto& inside) {
             const vudynlib::LoadLock held;
             inside = true;
             while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         }},
    };
    for (const Parked& c : cases) {
        SCOPED_TRACE(c.lock);
        std::atomic<bool> release{false};
        std::atomic<bool> inside{false};
        std::thread parked([&] { c.park(release, inside); });
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The fork waits for the parked thread (a writer's hold): let it go
        // a moment after the fork has begun waiting.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release = true;
        });
        const pid_t pid = fork();
        if (pid == 0) _exit(useEveryLockInChild());
        releaser.join();
        parked.join();
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? std::string("hung")
                                                                  : std::to_string(status));
    }
}

}  // namespace
