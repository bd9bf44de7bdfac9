// The library's fork gate around its exports: a fork waits for a thread
// inside an export, and a thread waiting in what may reach the driver's
// exports (a driver getter, the caller's reset) is outside the gate, so that
// a fork goes on beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "impexp/importexport/AuxiliaryInitialisation.h"
#include "impexp/importexport/ImportExportSession.h"
#include "support/vuapal/ForkGate.h"
#include "testing/ForkBesideParkedThread.h"
#include "testing/ScopedAlarm.h"
#include "vuDavuv3710_aux.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace auxiliary_exports_gate_test {
namespace {

constexpr ViAttr kLanguage = 1199999;
constexpr ViAttr kProductCode = 1100105;
constexpr ViAttr kResourceDescriptor = 1050304;
constexpr ViAttr kCount = 1150001;  // int32 of the test

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether a child forked now ends by itself (a fork that hangs is ended by
// the alarm, failing the program).
void expectForkGoesOn() {
    const ScopedAlarm alarm(20);
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A simulated stand-in session as the library's own export tests make it,
// the driver's getters answered by the stub, initialised.
class AuxiliaryExportsGateTest : public auxtest::EngineSessionTest {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "Simulate=1,RangeCheck=1,Cache=0", &vi_),
                  VI_SUCCESS);
        previousLibrary_ =
            impexp_auxTemplate::replaceDriverLibraryName(auxtest::DriverGetterStub::kPath);
        IviStandIn_SetAttributeViInt32(vi_, kLanguage, 2);
        IviStandIn_SetAttributeViInt32(vi_, kProductCode, 0x3710);
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kResourceDescriptor, 0, "PXI1Slot2"),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kCount, "COUNT", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    }
    void TearDown() override {
        vuDavuv3710_aux_Close(vi_);
        impexp_auxTemplate::replaceDriverLibraryName(previousLibrary_);
        EngineSessionTest::TearDown();
    }

    // The getters' calls have stopped coming (the blocked one is waiting).
    bool blockedInAGetter() {
        const int calls = stub_.callCount();
        if (calls == 0) return false;
        sleepMs(50);
        return stub_.callCount() == calls;
    }

    auxtest::DriverGetterStub stub_;
    const char* previousLibrary_ = nullptr;
};

std::atomic<bool> parkNextEntry{false};
std::atomic<bool> leftTheEntry{false};

TEST_F(AuxiliaryExportsGateTest, AForkWaitsForAThreadInsideAnExport) {
    leftTheEntry = false;
    parkNextEntry = true;
    nVUAPAL000::libraryForkGate.setEntryHook([] {
        if (!parkNextEntry.exchange(false)) return;  // the parked thread's entry only
        fork_test::parkUntilTheFork();
        leftTheEntry = true;
    });
    const ViSession vi = vi_;
    const pid_t pid = fork_test::forkBesideParkedThread(
        [vi] { (void)vuDavuv3710_aux_SaveAttributes(vi); }, [] { return leftTheEntry ? 0 : 1; });
    nVUAPAL000::libraryForkGate.setEntryHook(nullptr);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child was forked while the thread was inside the export (" << status << ")";
}

std::atomic<bool> resetEntered{false};
std::atomic<bool> resetReleased{false};

ViStatus blockingReset(ViSession) {
    resetEntered = true;
    while (!resetReleased) sleepMs(1);
    return VI_SUCCESS;
}

TEST_F(AuxiliaryExportsGateTest, AForkGoesOnBesideAThreadInWhatMayReachTheDriver) {
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    const ViInt32 needed = vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, 0, nullptr);
    ASSERT_GT(needed, 0);
    std::string document(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, needed, document.data()), 0);
    // The waits, each on a thread of its own, and how each is ended.
    struct Wait {
        const char* what;
        std::function<void()> call;
        std::function<bool()> waiting;
        std::function<void()> end;
    };
    const ViSession vi = vi_;
    const Wait waits[] = {
        {"a driver getter",
         [vi, needed] {
             std::string text(static_cast<size_t>(needed), '\0');
             (void)vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi, needed, text.data());
         },
         [this] { return blockedInAGetter(); }, [this] { stub_.release(); }},
        {"the caller's reset",
         [vi, &document] {
             (void)vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                 vi, static_cast<ViInt32>(document.size()), document.data(), blockingReset);
         },
         [] { return resetEntered.load(); }, [] { resetReleased = true; }},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.what);
        stub_.reset();
        if (&wait == &waits[0]) stub_.block(kCount, "");
        resetEntered = false;
        resetReleased = false;
        std::thread waiting(wait.call);
        while (!wait.waiting()) sleepMs(1);
        expectForkGoesOn();
        wait.end();
        waiting.join();
    }
}

}  // namespace
}  // namespace auxiliary_exports_gate_test
