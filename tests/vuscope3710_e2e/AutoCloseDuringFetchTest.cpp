// An AnyProcess holder of the build tree's real device (on the board model)
// whose thread waits in a fetch when a forked child asks for the device: the
// holder's watcher closes its session once the fetch has returned, and the
// child's open waits for that close and gets the device. A child refused
// instead would leave the holder its session: never do both lose it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "WaitingFetch.h"
#include "vuDavuv3710.h"

namespace {

constexpr ViStatus kSessionTaken = static_cast<ViStatus>(0xBFFA1190u);
constexpr const char* kAnyProcessOnTheBoard = "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess";

TEST(AutoCloseDuringFetch, AChildAskingForTheDeviceGetsItOnceTheHoldersFetchHasReturned) {
    expectStandInEnvironment();
    resetStandIns();
    ViSession vi = VI_NULL;
    ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                          kAnyProcessOnTheBoard, &vi),
              0)
        << errorText(VI_NULL);
    // The thread waits inside the fetch, holding the session, for a software
    // trigger that never comes: three seconds.
    WaitingFetch fetch;
    ASSERT_NO_FATAL_FAILURE(fetch.start(vi, 3.0, std::chrono::milliseconds(300)));
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        ViSession own = VI_NULL;
        const ViStatus opened = vuDavuv3710_InitWithOptions(
            const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE, kAnyProcessOnTheBoard, &own);
        (void)!write(answer[1], &opened, sizeof opened);
        if (opened >= 0) vuDavuv3710_close(own);
        // Left by _exit: the parent's thread's call left what its stack held.
        _exit(0);
    }
    close(answer[1]);
    fetch.join();
    ASSERT_GT(pid, 0);
    ViStatus childOpen = 1;
    if (read(answer[0], &childOpen, sizeof childOpen) != sizeof childOpen) childOpen = 1;
    close(answer[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ViInt32 type = 0;
    const ViStatus afterwards =
        vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type);
    EXPECT_EQ(childOpen, 0) << errorText(VI_NULL);
    // The holder's session is gone exactly when the child got the device.
    EXPECT_EQ(afterwards == kSessionTaken, childOpen == 0) << afterwards;
    if (afterwards != kSessionTaken) {
        EXPECT_EQ(vuDavuv3710_close(vi), 0);
    }
    resetStandIns();
}

}  // namespace
