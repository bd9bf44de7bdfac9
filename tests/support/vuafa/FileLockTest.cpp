/*
 * Checks an advisory file lock that works on the descriptor of an open stream and reports failures
 * into a status. The calls run in the order attach, lockExclusive, unlock and release, and a
 * second stream on the same file plays the competitor. Once the status holds an error, attach
 * gives no descriptor.
 */
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>

#include "support/PlatformTesting.h"
#include "support/vuafa/FileLock.h"

namespace vuafa {
namespace {

using vutest::OwnedStatus;

TEST(FileLock, ExclusiveLockKeepsOthersOutUntilUnlocked) {
    vutest::TempDirectory dir;
    const std::string path = dir.write("lock", "");
    FILE* mine = std::fopen(path.c_str(), "r");
    FILE* theirs = std::fopen(path.c_str(), "r");  // a separate open file
    ASSERT_TRUE(mine != nullptr && theirs != nullptr);

    OwnedStatus status;
    FileLock::Descriptor fd = -1;
    FileLock::attach(fd, mine, status);
    EXPECT_EQ(fd, fileno(mine));
    FileLock::lockExclusive(fd, status);
    EXPECT_EQ(status.code, 0);
    // A flock lock belongs to the open file and not to the process, so the second stream conflicts
    // even here. LOCK_NB makes the call fail at once instead of waiting forever.
    EXPECT_NE(flock(fileno(theirs), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);

    EXPECT_EQ(FileLock::unlock(fd), 0);
    EXPECT_EQ(flock(fileno(theirs), LOCK_EX | LOCK_NB), 0);
    FileLock::release(fd);
    std::fclose(theirs);
    std::fclose(mine);
}

TEST(FileLock, FailureReportsTheSystemError) {
    OwnedStatus status;
    FileLock::lockExclusive(-1, status);
    EXPECT_EQ(status.code, vuerr::kOsFault);
    const auto context = vutest::parseContext(status);
    EXPECT_EQ(vutest::stringAt(context, "error_constant"), "vuapalerr_osFault");
    ASSERT_TRUE(context.HasMember("internal_error"));
    const auto& internal = context["internal_error"];
    EXPECT_EQ(vutest::stringAt(internal, "api"), "errno");
    EXPECT_EQ(internal["code"].GetInt(), EBADF);

    // A failed status gives no descriptor.
    FileLock::Descriptor fd = 0;
    FileLock::attach(fd, stdin, status);
    EXPECT_EQ(fd, -1);
}

}  // namespace
}  // namespace vuafa
