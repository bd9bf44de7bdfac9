// The driver's fork gate. Every export that takes a session passes it once
// for its whole call, hand-written bodies and generated ones alike: entered
// once (its platform calls inside pass again by the thread's count; a wait
// outside and the way back are no new entry), left when it returns; called
// on a handle that names no session, and the generated ones on a session
// holding a recording driver object. The driver's blocking waits leave it:
// a cross-process mutex held by another thread (its bounded tries' pauses)
// or by another holder of its file, a cross-process semaphore, the pauses of
// a wait for an acquisition, and the bridge's calls into the device library
// that wait (a fetch, a device session's close; on the device library fake).
// A fork holds the gate while a thread that entered it waits in each.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "entrypoints/ExportCalls.h"
#include "support/PlatformTesting.h"
#include "support/vuapal/ForkGate.h"
#include "testing/GateBesideAWait.h"
#include "vu3710api/DeviceLibraryFake.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvSDI/SDI.h"
#include "vuscope3710/BridgeSessionTesting.h"
#include "vuscope3710/entrypoints/ExportTesting.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/CrossProcessSemaphore.h"
#include "vuslid/MutexCrossProcess.h"

namespace vutest {
namespace driver_gate_test {
namespace {

// Pointers null, numbers 1.
struct Filler {
    template <typename T>
    T make(int) const {
        if constexpr (std::is_pointer_v<T>) {
            return nullptr;
        } else {
            return static_cast<T>(1);
        }
    }
};

int entries = 0;
bool insideAtEntry = false;

class ExportGateTest : public ExportSessionTest {
  protected:
    void SetUp() override {
        ExportSessionTest::SetUp();
        vuscopecommon::setPlatformCallEntryHook([] {
            ++entries;
            insideAtEntry = nVUAPAL000::ForkGate::inside();
        });
    }
    void TearDown() override {
        vuscopecommon::setPlatformCallEntryHook(nullptr);
        install(vi_, nullptr);
        ExportSessionTest::TearDown();
    }
};

TEST_F(ExportGateTest, EveryExportEntersTheGateOnceAndLeavesItAsItReturns) {
    RecordingDriver driver;
    install(vi_, &driver);
    const ViSession unknown = 0x7FFF1234;
    int rows = 0;
    for (const auto& row : vuexports::kExportCalls<Filler>) {
        // The stub's acquisition never completes.
        if (std::strcmp(row.name, "WaitForAcquisitionToFinish") == 0) continue;
        for (const ViSession vi : {vi_, unknown}) {
            if (vi == vi_ && row.body != vuexports::Body::Gate) continue;
            SCOPED_TRACE(testing::Message() << row.name << (vi == unknown ? " (no session)" : ""));
            ++rows;
            entries = 0;
            insideAtEntry = false;
            Filler filler;
            row.call(vi, filler);
            EXPECT_EQ(entries, 1);
            EXPECT_TRUE(insideAtEntry);
            EXPECT_FALSE(nVUAPAL000::ForkGate::inside());
            Ivi_ClearErrorInfo(vi);
        }
    }
    EXPECT_GT(rows, 0);
}

// A fork handler calling an export while the driver is held for the fork:
// every export that takes a session refuses it at its entry, with or without
// a session, before its body and without entering the gate again; once the
// fork's hold ends the exports are served again.
TEST_F(ExportGateTest, EveryExportCalledByTheForksHolderIsRefusedAtItsEntry) {
    RecordingDriver driver;
    install(vi_, &driver);
    const ViSession unknown = 0x7FFF1234;
    int rows = 0;
    vuscopecommon::holdDriverGateForFork();
    for (const auto& row : vuexports::kExportCalls<Filler>) {
        for (const ViSession vi : {vi_, unknown}) {
            SCOPED_TRACE(testing::Message() << row.name << (vi == unknown ? " (no session)" : ""));
            ++rows;
            entries = 0;
            Filler filler;
            EXPECT_EQ(row.call(vi, filler), vuscopecommon::kCalledFromForkHandler);
            EXPECT_EQ(entries, 0);
        }
    }
    EXPECT_TRUE(vuscopecommon::calledFromForkHandler());
    vuscopecommon::releaseDriverGateAfterFork();
    EXPECT_FALSE(vuscopecommon::calledFromForkHandler());
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_GT(rows, 0);
    ViInt32 length = 0;
    EXPECT_EQ(vuDavuv3710_ActualRecordLength(vi_, &length), VI_SUCCESS);
    EXPECT_EQ(driver.operations(), std::vector<std::string>{"actualRecordLength"});
}


constexpr ViInt32 kAcquisitionComplete = 1;

// Its acquisition completes once `done` is set.
class AcquiringDriver final : public DeviceLayerStub {
  public:
    ViStatus acquisitionStatus(ViSession, ViInt32* state) override {
        polled = true;
        *state = done ? kAcquisitionComplete : 0;
        return VI_SUCCESS;
    }
    std::atomic<bool> polled{false};
    std::atomic<bool> done{false};
};

class DriverWaits : public vuslid::testing::StateDirTest {};

TEST_F(DriverWaits, AForkGoesOnBesideAThreadInEachWait) {
    vuslid::testing::OwnedStatus status;
    vuslid::MutexCrossProcess mutex("waits", status);
    vuslid::MutexCrossProcess sameFile("waits", status);
    const std::string name = "vu-test-gate-semaphore-" + std::to_string(getpid());
    vuslid::CrossProcessSemaphore semaphore(name.c_str(), vuslid::CrossProcessSemaphore::kCreateExclusive,
                                            status);
    ASSERT_EQ(status.code, 0);
    AcquiringDriver driver;
    std::atomic<bool> started{false};
    const fork_test::BlockingWait waits[] = {
        {"a cross-process mutex that another thread holds",
         [&] {
             vuslid::testing::OwnedStatus locked;
             started = true;
             mutex.lock(locked);
             mutex.unlock();
         },
         [&] { return started.load(); }, [&] { mutex.unlock(); }},
        {"a cross-process mutex whose file another holder has locked",
         [&] {
             vuslid::testing::OwnedStatus locked;
             started = true;
             mutex.lock(locked);
             mutex.unlock();
         },
         [&] { return started.load(); }, [&] { sameFile.unlock(); }},
        {"a cross-process semaphore",
         [&] {
             vuslid::testing::OwnedStatus waited;
             started = true;
             semaphore.waitFor(30000, waited);
         },
         [&] { return started.load(); }, [&] { semaphore.post(); }},
        {"a wait for an acquisition",
         [&] { driver.waitForAcquisitionToFinish(0, -1); }, [&] { return driver.polled.load(); },
         [&] { driver.done = true; }},
    };
    for (const fork_test::BlockingWait& wait : waits) {
        started = false;
        // The holds the first two waits meet, each taken on this thread.
        vuslid::testing::OwnedStatus held;
        if (&wait == &waits[0]) mutex.lock(held);
        if (&wait == &waits[1]) sameFile.lock(held);
        ASSERT_EQ(held.code, 0);
        fork_test::expectForkGoesOnBeside(wait);
    }
}

class BridgeWaits : public BridgeSessionTest {
  protected:
    void SetUp() override {
        BridgeSessionTest::SetUp();
        fake().reset();
    }
    void TearDown() override {
        fake().reset();
        BridgeSessionTest::TearDown();
    }
    static vufake::DeviceLibraryFake& fake() { return vufake::DeviceLibraryFake::instance(); }
};

TEST_F(BridgeWaits, AForkGoesOnBesideACallThatWaitsInTheDeviceLibrary) {
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    const auto holdTheCall = [&] {
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const ViSession sim = simulatedSession(0x7A10, "");
    ASSERT_EQ(Ivi_BuildChannelTable(sim, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
    vuscopesdi::tSDI sdi;
    ASSERT_EQ(sdi.open(sim, "PXI1Slot2", "RIO0", "", ""), 0);
    vutest::OwnedStatus status;
    vuscopecommon::tDavuvChannelParser channels(sim, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(channels.parse("0"), 0);
    fake().setInt64(sdi.handle(), "", 1150503, 1);
    int32_t samples[2] = {};
    void* waveforms[1] = {samples};
    vu3710API_WaveformInfo information[1] = {};
    const fork_test::BlockingWait waits[] = {
        {"a fetch", [&] { sdi.fetch(channels, 2, 1, waveforms, information, 10.0); },
         [&] { return held.load(); }, [&] { release = true; }},
        {"a device session's close", [&] { sdi.close(); }, [&] { return held.load(); },
         [&] { release = true; }},
    };
    fake().setCallHook("vu3710API_Fetch", holdTheCall);
    fake().setCallHook("vu3710API_CloseSession", holdTheCall);
    for (const fork_test::BlockingWait& wait : waits) {
        held = false;
        release = false;
        fork_test::expectForkGoesOnBeside(wait);
    }
}

}  // namespace
}  // namespace driver_gate_test
}  // namespace vutest
