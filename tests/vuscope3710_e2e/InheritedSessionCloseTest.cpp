// A forked child that closes a session it inherited from its parent (the
// build tree's real device, on the board model) only forgets it: the close
// succeeds without a single call to the board, the handle is then unknown
// there, and the parent's session goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vufpgamodel/Board.h"

namespace {

constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190u);

TEST(InheritedSessionClose, AChildsCloseOfItsParentsSessionTouchesNothingOfTheDevice) {
    TestDeviceSession session(kBoardModelDevice);
    ASSERT_NE(session.vi, VI_NULL);
    const ViSession vi = session.vi;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);
        vufpgamodel::Board& board = vufpgamodel::Board::instance();
        const uint64_t before = board.totalCalls();
        int code = 0;
        if (vuDavuv3710_close(vi) != 0) code |= 1;
        if (board.totalCalls() != before) code |= 2;
        if (vuDavuv3710_close(vi) != kInvalidSession) code |= 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the close failed, 2: it called the board, "
                                         "4: the handle was still known";
    // The parent's session goes on.
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, 1e9));
}

}  // namespace
