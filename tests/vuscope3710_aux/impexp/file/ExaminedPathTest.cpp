// What a path is found to name, and what opening the examined file anew
// opens: nothing but the regular file examined.
#include "impexp/file/ExaminedPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/WaitingFifoWriter.h"

namespace examinedpathtest {

using Outcome = impexp::ExaminedPath::Outcome;
using Stage = impexp::examinedpathtesting::Stage;

// An empty path names nothing, as for the kernel: not the current folder.
TEST(ExaminedPathTest, AnEmptyPathNamesNothing) {
    const impexp::ExaminedPath examined("");
    EXPECT_EQ(examined.outcome(), Outcome::unusable);
    EXPECT_EQ(examined.error(), ENOENT) << std::strerror(examined.error());
    EXPECT_EQ(examined.folder(), -1);
    EXPECT_EQ(examined.file(), -1);
}

// A FIFO that was examined is not opened anew, for reading or writing: a
// writer that waits for a reader is not released, an open for writing does
// not wait for a reader (the alarm ends a test that waits).
TEST(ExaminedPathTest, AFifoIsNotOpenedAnew) {
    vutest::WaitingFifoWriter writer;
    ASSERT_TRUE(writer.started());
    const impexp::ExaminedPath examined(writer.path());
    ASSERT_EQ(examined.outcome(), Outcome::found);
    using ByName = impexp::ExaminedPath::ByName;
    for (const auto kept : {ByName::examinedFileOnly, ByName::anyRegularFile})
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        SCOPED_TRACE(flags == O_RDONLY ? "for reading" : "for writing");
        ::alarm(30);
        errno = 0;
        const int descriptor = examined.reopen(flags, kept);
        const int error = errno;
        ::alarm(0);
        if (descriptor >= 0) ::close(descriptor);
        EXPECT_EQ(descriptor, -1);
        EXPECT_EQ(error, EINVAL) << std::strerror(error);
        EXPECT_TRUE(writer.waiting());
    }
}

// The status of the name just opened fails with statusError.
int statusError = 0;
int failStatus(Stage stage) {
    return stage == Stage::nameOpened ? statusError : 0;
}

class ExaminedNameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char directory[] = "/tmp/examined_pathXXXXXX";
        ASSERT_NE(::mkdtemp(directory), nullptr);
        directory_ = directory;
        std::ofstream(directory_ + "/doc.json") << "document";
    }
    void TearDown() override {
        impexp::examinedpathtesting::setFailureHook(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    std::string directory_;
};

// A name that opens but whose status answers that the file is gone (as a
// filesystem that answers for a file by its name, FUSE, answers once another
// file was renamed over the name) was found, then gone, with that error,
// through a path and in an open folder alike; another error leaves the name
// unusable. Neither keeps a descriptor.
TEST_F(ExaminedNameTest, ANameWhoseStatusAnswersItGoneWasFoundThenGone) {
    const struct {
        int error;
        Outcome expected;
    } cases[] = {
        {ENOENT, Outcome::foundThenGone},
        {ESTALE, Outcome::foundThenGone},
        {EIO, Outcome::unusable},
    };
    const int folder = ::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    impexp::examinedpathtesting::setFailureHook(failStatus);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        statusError = c.error;
        const impexp::ExaminedPath byPath(directory_ + "/doc.json");
        const impexp::ExaminedPath inFolder(folder, "doc.json");
        for (const auto* examined : {&byPath, &inFolder}) {
            EXPECT_EQ(examined->outcome(), c.expected);
            EXPECT_EQ(examined->error(), c.error) << std::strerror(examined->error());
            EXPECT_EQ(examined->file(), -1);
            EXPECT_EQ(examined->folder(), -1);
        }
    }
    ::close(folder);
}

}  // namespace examinedpathtest
