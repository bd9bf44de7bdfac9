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
#include <vector>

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

// The folders the driver makes have their mode whatever the umask, also one
// that leaves their owner no read permission: the owner's alone (0700), or
// the shared state folder's group's (2770), and they open again.
TEST_F(StateFolderTest, FoldersMadeHaveTheirModeWhateverTheUmask) {
    constexpr gid_t kSharedGroup = 40000;
    struct Case {
        const char* what;
        bool shared;  // the state folder made beforehand for a group
        mode_t mode;  // of every folder the driver makes
    };
    const Case cases[] = {{"a state folder of the user's", false, 0700},
                          {"a shared state folder", true, 02770}};
    // The umask of the test's process, put back however the test ends.
    struct ScopedUmask {
        const mode_t previous = umask(0);
        ~ScopedUmask() { umask(previous); }
    } restore;
    std::vector<std::string> roots;  // each outlives its use as the state folder's parent
    roots.reserve(16);
    for (const mode_t mask : {0400, 0700, 0277, 0077, 0022}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", umask 0" + std::to_string(mask / 64) +
                         std::to_string(mask / 8 % 8) + std::to_string(mask % 8));
            if (c.shared && geteuid() != 0) continue;  // needs root to give the folder to a group
            roots.push_back(root_ + "/" + std::to_string(roots.size()));
            const std::string& root = roots.back();
            ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
            const std::string state = root + "/vu-davuv";
            if (c.shared) {
                ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
                ASSERT_EQ(chown(state.c_str(), geteuid(), kSharedGroup), 0);
                ASSERT_EQ(chmod(state.c_str(), 02770), 0);
            }
            setSharedStateDirForTesting(root.c_str());
            umask(mask);
            for (int open = 0; open < 2; ++open) {
                OwnedStatus status;
                StateFolder folder;
                EXPECT_TRUE(folder.open("lock", status)) << status.code;
                EXPECT_EQ(status.code, 0);
            }
            umask(0);
            for (const std::string& made : {state, state + "/lock"}) {
                struct stat info {};
                ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
                EXPECT_EQ(info.st_mode & 07777, c.mode) << made;
            }
        }
    }
    setSharedStateDirForTesting(root_.c_str());
}

}  // namespace
}  // namespace vuslid
