// A fork while another thread of the process is inside one of the device
// library's process-wide locks: the child, which has no such thread, opens
// and closes a simulated session and the real device (on the board model),
// closes the session it inherited, reads the error of a call made without
// a status, and takes the load lock, which between them take every such lock. One fork per lock; the
// child has ten seconds (its work takes about one in the sanitized build on a
// busy machine), then its alarm ends it. Then the library's fork gate: a
// fork waits for a thread inside an export, and goes on beside a thread in a
// blocking wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "atat/session/ErrorStore.h"
#include "atat/session/Session.h"
#include "support/vudynlib/LoadLock.h"
#include "testing/ForkBesideParkedThread.h"
#include "testing/GateBesideAWait.h"
#include "vu3710API.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/quorinch/QuorinStandIn.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vusdo/api/RealDeviceSessions.h"
#include "vu3710api/vusdo/session/SyncTestScopes.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vuapal/Clock.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/lockStep/clientLockController.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

using vusdo::lockStep::clientLockOnce;

constexpr int32_t kRealProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);

// What the child does, each step a bit of its exit code.
int useTheLibraryInChild(unsigned long inherited) {
    alarm(10);
    int failed = 0;
    unsigned long own = 0;
    if (vu3710API_OpenSimulatedSession("", "ForkChildSim", export_test::kProductCode, &own, 1,
                                       nullptr) != 0 ||
        vu3710API_CloseSession(own, nullptr) != 0)
        failed |= 1;
    unsigned long board = 0;
    if (vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", false, kRealProductCode,
                              &board, 3, nullptr) != 0 ||
        vu3710API_CloseSession(board, nullptr) != 0)
        failed |= 2;
    if (vu3710API_CloseSession(inherited, nullptr) != 0) failed |= 4;
    // Now unknown: its error goes to the global store.
    if (vu3710API_CloseSession(inherited, nullptr) != export_test::kInvalidHandle ||
        vu3710API_getLastErrorJSON(0, nullptr, 0) == 0)
        failed |= 8;
    // Where the relocation library is loaded (the library's first look-up of
    // a standard path).
    { const vudynlib::LoadLock load; }
    return failed;
}

class ForkOrderTest : public session_test::RealDeviceSessions<1> {
  protected:
    // Every session takes part in synchronisation, so that its open loads the
    // IVI engine's session lock.
    quorin_test::QuorinStandIn quorin;
    session_test::ScopedDefaultFactory factory;
    session_test::ScopedIviEngine engine{VU_TEST_IVI_LOCK_LIBRARY};
    rocout_test::StandIn routeControl;
};

// A lock, and how the parked thread enters (hold) and leaves (release) it:
// the lock's own fork steps where it has them.
struct Parked {
    const char* lock;
    nVUAPAL000::tForkSteps seam;
};

TEST_F(ForkOrderTest, AChildUsesTheLibraryWhateverLockAnotherThreadWasInsideAtTheFork) {
    ASSERT_TRUE(routeControl.available());
    ASSERT_TRUE(quorin.available());
    // The session the child inherits.
    ASSERT_EQ(vu3710API_OpenSimulatedSession("", "ForkParentSim", export_test::kProductCode,
                                             &handles[0], 1, nullptr),
              0)
        << export_test::lastError(0);
    const Parked cases[] = {
        {"session manager", vusdo::sessionManagerForkSteps()},
        {"engine binding, as a reader", vusdo::lockStep::engineBindingForkSteps()},
        {"engine load under way",
         {[]() noexcept { clientLockOnce().busy = 1; },
          []() noexcept { clientLockOnce().busy = 0; }, nullptr}},
        {"installed hardware parts", vu3710API::umbraHardwarePartsForkSteps()},
        {"installed bitfile directory", vu3710API::installedBitfileForkSteps()},
        {"global error store", atat::globalErrorStoreForkSteps()},
        {"run-time library loads",
         {vudynlib::holdLoadsForFork, vudynlib::releaseLoadsAfterFork, nullptr}},
    };
    for (const Parked& c : cases) {
        SCOPED_TRACE(c.lock);
        // Not loaded: the child's first open loads the engine.
        vusdo::lockStep::releaseIviLibraryAtExit(&clientLockOnce());
        const pid_t pid = fork_test::forkBesideParkedThread(
            [&] {
                c.seam.hold();
                fork_test::parkUntilTheFork();
                c.seam.release();
            },
            [&] { return useTheLibraryInChild(handles[0]); });
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
                    ? std::string("hung")
                    : "status " + std::to_string(status));
    }
}

// The library's blocking waits leave its gate: the yields and sleeps of its
// waits (made through the library's clock), the wait for a session's mutex
// that another call holds, and a close's wait for the session's other users.
// A fork holds the gate while a thread that entered it waits in each.
class TestSession final : public atat::Session {
  public:
    const char* getResourceName() const override { return "WaitingSession"; }
};

TEST(DeviceWaits, AForkGoesOnBesideAThreadInEachWait) {
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    TestSession session;
    const auto reset = [&] {
        started = false;
        stop = false;
    };
    const fork_test::BlockingWait waits[] = {
        {"the yields of a poll",
         [&] {
             started = true;
             while (!stop) nVUAPAL000::yieldProcessor();
         },
         [&] { return started.load(); }, [&] { stop = true; }},
        {"the sleeps of a poll",
         [&] {
             started = true;
             while (!stop) nVUAPAL000::sleepNanoseconds(1'000'000);
         },
         [&] { return started.load(); }, [&] { stop = true; }},
        {"a session's mutex that another call holds",
         [&] {
             started = true;
             session.lockSession();
             session.unlockSession();
         },
         [&] { return started.load(); }, [&] { session.unlockSession(); }},
        {"a close's wait for the session's other users",
         [&] {
             started = true;
             session.waitUntilRefCountIsOne();
         },
         [&] { return started.load(); }, [&] { session.dropReference(); }},
    };
    for (const fork_test::BlockingWait& wait : waits) {
        reset();
        if (&wait == &waits[2]) session.lockSession();  // another call's hold
        if (&wait == &waits[3]) {
            session.addReference();  // the closing call's
            session.addReference();  // another call's
        }
        fork_test::expectForkGoesOnBeside(wait);
        if (&wait == &waits[3]) session.dropReference();
    }
}


// A thread inside an export at the fork: the fork waits until it has left.
TEST_F(ForkOrderTest, AForkWaitsForAThreadInsideAnExport) {
    fork_test::expectForkWaitsForAThreadInside(
        [] { (void)vu3710API_CheckResourceNotOpen("ForkGateResource", nullptr); });
}

}  // namespace
