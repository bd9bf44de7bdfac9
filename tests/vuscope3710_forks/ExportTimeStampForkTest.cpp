// A fork while another thread is inside an export's time stamp (parked by
// the program's time() at the auxiliary library's call): the fork waits for
// the thread to leave, and the child, which has no such thread, asks for the
// local time and exports a session of its own under an alarm. Run twice:
// with the stand-ins' fork handlers, and with them switched off (the
// libraries alone keep the fork waiting). The row passes when the thread had
// left the time stamp by the time the fork returned (a parent handler of the
// test's own, run last, looks) and the child ended well.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "testing/ForkBesideParkedThread.h"
#include "vuDavuv3710.h"
#include "vu_standin_fork.h"

extern "C" void vu_time_hook_set(void (*function)(const void* caller));

namespace {

constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

std::atomic<bool> armed{false};
std::atomic<std::thread::id> armedThread{};
std::atomic<bool> stampLeft{false};
std::atomic<int> leftWhenTheForkReturned{-1};

// The armed thread's next time() from the auxiliary library parks there
// until a moment after the fork has begun.
void parkInTheTimeStamp(const void* caller) {
    if (std::this_thread::get_id() != armedThread.load() || !armed.load()) return;
    Dl_info info{};
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr ||
        std::strstr(info.dli_fname, "libvuscope3710_aux") == nullptr)
        return;
    if (!armed.exchange(false)) return;
    fork_test::parkUntilTheFork();
    stampLeft = true;
}

void noteTheStampAsTheForkReturns() {
    leftWhenTheForkReturned = stampLeft ? 1 : 0;
}

ViStatus exportOnce(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    if (needed <= 0) return needed < 0 ? needed : ViStatus{-1};
    std::vector<ViInt8> buffer(static_cast<size_t>(needed));
    return vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data());
}

// The child's part, under an alarm: the local time, then an export of a
// session of its own. 0 when all of it passed.
int localTimeThenExport() {
    alarm(10);
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return 2;
    ViSession vi = VI_NULL;
    if (vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE, VI_FALSE,
                                    kSimulated, &vi) < 0)
        return 3;
    const bool exported = exportOnce(vi) >= 0;
    return vuDavuv3710_close(vi) >= 0 && exported ? 0 : 4;
}

TEST(LocksAcrossAFork, AForkWaitsForAnExportInsideItsTimeStamp) {
    static const bool registered =
        pthread_atfork(nullptr, noteTheStampAsTheForkReturns, nullptr) == 0;
    ASSERT_TRUE(registered);
    ViSession vi = VI_NULL;
    ASSERT_GE(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot8"), VI_FALSE, VI_FALSE,
                                          kSimulated, &vi),
              0);
    // The first export loads what exports use.
    ASSERT_GE(exportOnce(vi), 0);
    vu_time_hook_set(parkInTheTimeStamp);
    for (const bool handlersOn : {true, false}) {
        SCOPED_TRACE(handlersOn ? "with the stand-ins' fork handlers"
                                : "with the stand-ins' fork handlers switched off");
        vu_standin_fork_set_handlers(handlersOn ? 1 : 0);
        stampLeft = false;
        leftWhenTheForkReturned = -1;
        ViStatus exported = -1;
        const pid_t pid = fork_test::forkBesideParkedThread(
            [&] {
                armedThread = std::this_thread::get_id();
                armed = true;
                exported = exportOnce(vi);
                armed = false;
            },
            localTimeThenExport);
        vu_standin_fork_set_handlers(1);
        ASSERT_GT(pid, 0) << "the export asked the time nowhere";
        EXPECT_GE(exported, 0);
        EXPECT_EQ(leftWhenTheForkReturned.load(), 1)
            << "the fork returned while the thread was still inside the export's time stamp";
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "ended with " + std::to_string(WEXITSTATUS(status)))
            << " (14: it hung; 2: the local time, 3: the open, 4: the export or close failed)";
    }
    vu_time_hook_set(nullptr);
    EXPECT_GE(vuDavuv3710_close(vi), 0);
}

}  // namespace
