// A fork while another thread is parked inside a call that the libraries
// make below them: the route-control stand-in's release of a board
// session's routes during the board's close, and an export's time stamp
// (the program's time() called by the auxiliary library). The fork waits
// for the thread to leave, and the child, which has no such thread, acts
// under an alarm (a hang's while, HangWatch.h): it opens and closes the
// board, or asks for the local time and exports a session of its own. Each row runs twice: with the
// stand-ins' fork handlers, and with them switched off (the libraries alone
// keep the fork waiting). A row passes when the thread had left the seam by
// the time the fork returned (a parent handler of the test's own, run last,
// looks) and the child ended well. (The other such rows are the device
// tests'.)
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/ForkBesideASeam.h"
#include "testing/ForkBesideParkedThread.h"
#include "vuDavuv3710.h"
#include "ForkedSessions.h"
#include "HangWatch.h"

extern "C" void vu_time_hook_set(void (*function)(const void* caller));

namespace platformseams {
namespace {

using forksessions::kBoard;
using forksessions::kSimulated;
using forksessions::openSession;

// The thread that a seam parks once armed.
std::atomic<bool> armed{false};
std::atomic<std::thread::id> armedThread{};

// True once, on the armed thread.
bool takeTheArm() {
    return std::this_thread::get_id() == armedThread.load() && armed.exchange(false);
}

void parkUntilAMomentAfterTheFork() {
    fork_test::parkUntilTheFork();
    fork_test::leaveTheSeam();
}

void parkInTheRelease() {
    if (takeTheArm()) parkUntilAMomentAfterTheFork();
}

bool inTheAuxiliaryLibrary(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libvuscope3710_aux") != nullptr;
}

// At the auxiliary library's time() only: its caller, or a frame just above
// (a sanitizer's runtime stands between where it intercepts time()).
void parkInTheTimeStamp(const void* caller) {
    if (std::this_thread::get_id() != armedThread.load() || !armed.load()) return;
    bool fromTheAuxiliaryLibrary = inTheAuxiliaryLibrary(caller);
    void* frames[6];
    const int count = backtrace(frames, 6);
    for (int i = 0; i < count && !fromTheAuxiliaryLibrary; ++i)
        fromTheAuxiliaryLibrary = inTheAuxiliaryLibrary(frames[i]);
    if (fromTheAuxiliaryLibrary && takeTheArm()) parkUntilAMomentAfterTheFork();
}

// One row: work runs on a thread of its own (armed there) and reaches the
// seam; the child runs child (meaning tells its exit codes).
void expectTheForkWaits(const std::function<void()>& work, const std::function<int()>& child,
                        const char* meaning) {
    fork_test::expectTheForkWaitsForTheSeam(
        [&] {
            armedThread = std::this_thread::get_id();
            armed = true;
            work();
            armed = false;
        },
        child, meaning);
}

ViStatus exportOnce(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    if (needed <= 0) return needed < 0 ? needed : ViStatus{-1};
    std::vector<ViInt8> buffer(static_cast<size_t>(needed));
    return vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data());
}

TEST(LocksAcrossAFork, AForkWaitsForABoardCloseInsideTheRouteControlLibrarysRelease) {
    // Board sessions find the route-control library by its name.
    void* library = dlopen("libvurocoapi.so.1", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto setHook =
        reinterpret_cast<void (*)(void (*)())>(dlsym(library, "vurocoapitest_setDestroyHook"));
    ASSERT_NE(setHook, nullptr);
    setHook(parkInTheRelease);
    const unsigned alarmSeconds = static_cast<unsigned>(forkstress::hangSeconds());
    expectTheForkWaits(
        [] {
            ViSession vi = VI_NULL;
            ASSERT_GE(openSession("PXI1Slot2", kBoard, &vi), 0);
            EXPECT_GE(vuDavuv3710_close(vi), 0);
        },
        [alarmSeconds] {
            alarm(alarmSeconds);
            ViSession vi = VI_NULL;
            if (openSession("PXI1Slot2", kBoard, &vi) < 0) return 2;
            return vuDavuv3710_close(vi) >= 0 ? 0 : 3;
        },
        "2: the open failed, 3: the close failed");
    setHook(nullptr);
}

TEST(LocksAcrossAFork, AForkWaitsForAnExportInsideItsTimeStamp) {
    ViSession vi = VI_NULL;
    ASSERT_GE(openSession("PXI1Slot8", kSimulated, &vi), 0);
    // The first export loads what exports use.
    ASSERT_GE(exportOnce(vi), 0);
    vu_time_hook_set(parkInTheTimeStamp);
    const unsigned alarmSeconds = static_cast<unsigned>(forkstress::hangSeconds());
    expectTheForkWaits([vi] { EXPECT_GE(exportOnce(vi), 0); },
                       [alarmSeconds] {
                           alarm(alarmSeconds);
                           const time_t now = time(nullptr);
                           tm local{};
                           if (localtime_r(&now, &local) == nullptr) return 2;
                           ViSession own = VI_NULL;
                           if (openSession("PXI1Slot9", kSimulated, &own) < 0) return 3;
                           const bool exported = exportOnce(own) >= 0;
                           return vuDavuv3710_close(own) >= 0 && exported ? 0 : 4;
                       },
                       "2: the local time, 3: the open, 4: the export or the close failed");
    vu_time_hook_set(nullptr);
    EXPECT_GE(vuDavuv3710_close(vi), 0);
}

}  // namespace
}  // namespace platformseams
