// What a path is found to name, and what opening the examined file anew
// opens: nothing but the regular file examined.
#include "impexp/file/ExaminedPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "testing/WaitingFifoWriter.h"

namespace examinedpathtest {

using Outcome = impexp::ExaminedPath::Outcome;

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

}  // namespace examinedpathtest
