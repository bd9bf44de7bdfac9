// Files of the state folder opened while another process removes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "testing/ScopedAlarm.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using Outcome = StateFolder::Outcome;

using StateFolderTest = testing::StateDirTest;

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kOpened:
            return "opened";
        case Outcome::kMissing:
            return "missing";
        case Outcome::kNotRegular:
            return "not regular";
        case Outcome::kLinked:
            return "another name";
        case Outcome::kRefused:
            return "refused";
        case Outcome::kFailed:
            return "failed";
    }
    return "?";
}

// The files of the state folder come and go with the sessions of other
// processes. A file whose last name is being removed is still found under
// that name for a moment, with no link left: an open meets it as missing, or
// makes the file anew where it may make it, never as a file with a second
// name nor as one gone while in use. Beside a name that another process
// keeps making and removing, an open that may make the file gives up only
// after the name changed kNameChangesBorne times during it (each try but the
// last met a change), whatever the load: the changes are counted here, one
// for each make and each removal.
TEST_F(StateFolderTest, AFileWhoseNameIsBeingRemovedIsMissingNotRefused) {
    const ScopedAlarm hang(120);  // a hang ends the program with SIGALRM
    // Enough opens beside the removals to meet one in progress many times.
    constexpr int kOpens = 20000;
    struct Case {
        const char* open;
        int flags;
        std::set<Outcome> expected;
    };
    const Case cases[] = {
        {"an existing file", O_WRONLY, {Outcome::kOpened, Outcome::kMissing}},
        {"a file made where missing", O_WRONLY | O_CREAT | O_TRUNC, {Outcome::kOpened}},
    };
    OwnedStatus status;
    StateFolder folder;
    ASSERT_TRUE(folder.open("lock", status));
    const std::string path = std::string(folder.path().c_str()) + "/going";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        // Another process's objects, made and removed again and again. The
        // count goes up after each change: an open's span misses at most the
        // one change made but not yet counted when it ends.
        std::atomic<bool> done{false};
        std::atomic<long> changes{0};
        std::thread remover([&] {
            while (!done.load()) {
                const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    close(fd);
                    ++changes;
                }
                if (unlink(path.c_str()) == 0) ++changes;
            }
        });
        std::map<Outcome, int> met;
        int givenUp = 0;
        long fewestChangesBeforeGivingUp = -1;
        for (int i = 0; i < kOpens; ++i) {
            Outcome outcome = Outcome::kFailed;
            struct stat info {};
            const long before = changes.load();
            errno = 0;
            const int fd = folder.openFile("going", c.flags, 0660, outcome, info);
            const int error = errno;
            const long during = changes.load() - before;
            if (fd >= 0) close(fd);
            if (outcome == Outcome::kFailed && error == EAGAIN && (c.flags & O_CREAT) != 0) {
                // Given up beside a name that kept changing: allowed, and
                // checked below against the changes counted.
                ++givenUp;
                if (fewestChangesBeforeGivingUp < 0 || during < fewestChangesBeforeGivingUp)
                    fewestChangesBeforeGivingUp = during;
                continue;
            }
            ++met[outcome];
        }
        done = true;
        remover.join();
        unlink(path.c_str());
        std::string counts;
        bool onlyExpected = true;
        for (const auto& [outcome, times] : met) {
            counts += std::string(outcomeName(outcome)) + " " + std::to_string(times) + "; ";
            onlyExpected = onlyExpected && c.expected.count(outcome) != 0;
        }
        EXPECT_TRUE(onlyExpected) << counts << "given up " << givenUp;
        if (givenUp > 0) {
            // (one of slack: the change not yet counted at the span's end)
            EXPECT_GE(fewestChangesBeforeGivingUp + 1, StateFolder::kNameChangesBorne)
                << givenUp << " opens given up, one after " << fewestChangesBeforeGivingUp
                << " changes of the name";
        }
    }
}

}  // namespace
}  // namespace vuslid
