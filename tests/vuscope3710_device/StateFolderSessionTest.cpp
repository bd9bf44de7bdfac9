// Opens of the device "PXI1Slot2" (a real device to the driver) against what
// may lie in the driver's state folder: a FIFO where a liveness or lock file
// goes, a link in place of a subfolder. An open never hangs on such a thing
// and never works through a link: it is granted, or refused with 0xBFFA40C0
// naming what it found.
#ifdef VUSCOPE_PATH
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vuscope3710_device/DeviceReservation.h"
#include "vuscope3710_device/SessionTesting.h"
#include "vuslid/GroupFileNames.h"

namespace vutest {
namespace {

namespace fs = std::filesystem;
using vuslid::testing::OwnedStatus;

constexpr ViStatus kStateFolderRefused = code32(0xBFFA40C0u);
constexpr const char* kSameProcess = "DriverSetup=AutoCloseBehavior:SameProcess";
constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

// Users for the tests that run programs as other users (as root): two users
// of one group, each with a primary group of its own, and one user outside it.
struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
constexpr gid_t kSharedGroup = 40000;
const User kFirstUser{40001, 40001, {kSharedGroup}};
const User kSecondUser{40002, 40002, {kSharedGroup}};
const User kOutsider{40003, 40003, {}};
constexpr const char* kAnyProcess = "DriverSetup=AutoCloseBehavior:AnyProcess";

// The first folder, from the root down to path, that a user other than its
// owner and outside its group may not enter; empty when there is none.
std::string closedToOthers(const fs::path& path) {
    fs::path walked = path.root_path();
    for (const fs::path& part : fs::absolute(path).relative_path()) {
        walked /= part;
        struct stat info {};
        if (stat(walked.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IXOTH) == 0)
            return walked.string();
    }
    return {};
}

// Why this process cannot run programs as the other users here (empty when it
// can): they need root to be made, and they load the build tree's libraries
// and read the source tree's message files, so every folder above both must
// let them in (a checkout in root's home, or in a folder made by mkdtemp, does
// not).
std::string cannotRunOtherUsers() {
    if (geteuid() != 0) return "needs root, to run programs as other users";
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    for (const fs::path& tree : {fs::path(VU_TEST_SOURCE_DIR), build}) {
        const std::string closed = closedToOthers(tree);
        if (!closed.empty())
            return "needs source and build trees other users may enter, to run programs as "
                   "them: " + closed + " is closed to them";
    }
    return {};
}

class StateFolderSessions : public SessionLifecycleTest {
  protected:
    std::string state() const { return root_ + "/vu-davuv"; }
    // Runs body (its result the exit code) as user in a process with the
    // stand-ins in place; body signals ready when it wants the test to go on.
    std::unique_ptr<vuslid::testing::Child> asUser(const User& user,
                                                   std::function<int(int ready)> body) {
        auto child = std::make_unique<vuslid::testing::Child>([&user, body](int ready) {
            alarm(60);
            umask(022);
            if (setgroups(user.groups.size(), user.groups.data()) != 0 ||
                setgid(user.gid) != 0 || setuid(user.uid) != 0)
                return 90;
            ChildStandIns standIns;
            return body(ready);
        });
        track(*child);
        return child;
    }
    int runAs(const User& user, std::function<int(int ready)> body) {
        return asUser(user, std::move(body))->wait();
    }
    // A program that opens the device with options and closes it: 0 when
    // both succeeded, 1 when the open failed, 2 when the close did.
    static int openAndClose(const char* options) {
        ViSession vi = 0;
        if (open("PXI1Slot2", options, &vi) != 0) return 1;
        return vuscopecommon::closeSession(vi) == 0 ? 0 : 2;
    }
    // The names in folder.
    static std::set<std::string> namesIn(const std::string& folder) {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// A FIFO named like a liveness lock file, or like the lock file of a file
// being made, is left alone; one in place of the session table's lock file is
// refused by name. Either way the open returns at once (the alarm ends a
// child whose open blocks).
TEST_F(StateFolderSessions, AFifoInTheStateFolderNeitherBlocksNorIsOpened) {
    struct Case {
        const char* folder;
        const char* name;
        ViStatus status;
    };
    for (const Case& c : {Case{"live", "0123456789abcdef", 0},
                          Case{"live", "0123456789abcdef.new", 0},
                          Case{"lock", "vuDavuvSessionInformationMutex", kStateFolderRefused}}) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
        const std::string fifo = state() + "/" + c.folder + "/" + c.name;
        fs::remove_all(state());
        fs::create_directories(state() + "/" + c.folder);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        inChild([&c, &fifo] {
            alarm(5);
            ViSession vi = 0;
            EXPECT_EQ(open("PXI1Slot2", kSameProcess, &vi), c.status);
            if (c.status == 0) {
                EXPECT_TRUE(deviceReserved());
                EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
            } else {
                const std::string text = elaboration(VI_NULL);
                EXPECT_NE(text.find(fifo), std::string::npos) << "[" << text << "]";
                EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
            }
            alarm(0);
        });
        struct stat info {};
        EXPECT_EQ(lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        unlink(fifo.c_str());
    }
}

// The state folder's owner replaces live/ with a link to a folder of its own
// holding files named like liveness lock files: the open refuses the link by
// name and touches nothing behind it.
TEST_F(StateFolderSessions, ALinkInPlaceOfASubfolderIsRefusedAndNotFollowed) {
    const std::string elsewhere = root_ + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(state());
    for (const char* name : {"0123456789abcdef", "0123456789abcdef.new"})
        std::ofstream(elsewhere + "/" + name) << "kept";
    fs::create_directory_symlink(elsewhere, state() + "/live");
    const std::set<std::string> before = namesIn(elsewhere);
    inChild([this] {
        ViSession vi = 1;
        EXPECT_EQ(open("PXI1Slot2", kSameProcess, &vi), kStateFolderRefused);
        EXPECT_EQ(vi, 0u);
        const std::string text = elaboration(VI_NULL);
        EXPECT_NE(text.find(state() + "/live"), std::string::npos) << text;
        EXPECT_NE(text.find("symbolic link"), std::string::npos) << text;
    });
    EXPECT_EQ(namesIn(elsewhere), before);
    EXPECT_TRUE(fs::is_symlink(state() + "/live"));
}

// What a state folder the driver cannot or must not use meets: a refusal
// (0xBFFA40C0) naming what is wrong, never a failure of a file inside a
// folder that was never opened, and nothing touched behind a link or a second
// name. The cases that need other users run as root only.
TEST_F(StateFolderSessions, AnUnusableStateFolderIsRefusedByName) {
    struct Case {
        const char* what;
        const User* user;  // runs the opens, else the test's own user
        std::function<void()> prepare;
        // In the process that opens, before its open (it has opened and
        // closed the device once before where given).
        std::function<void()> beforeOpen;
        ViStatus expected;
        std::vector<std::string> named;  // in the refusal's text
        std::function<void()> check;     // afterwards, in the test
    };
    const std::string state = this->state();
    const std::string elsewhere = root_ + "/elsewhere";
    const std::string groupFile = root_ + "/group";
    const auto nothing = [] {};
    // The files of an earlier run, in a folder of root's that a user's link
    // leads to: they must stay as they are.
    const auto keptTree = [elsewhere] {
        for (const char* folder : {"lock", "live", "shm"})
            fs::create_directories(elsewhere + "/" + folder);
        for (const char* file : {"lock/vuDavuvSessionInformationMutex", "live/0123456789abcdef",
                                 "shm/vuDavuvSessionInformationSharedMemory"})
            std::ofstream(elsewhere + "/" + file) << "kept";
    };
    const auto treeKept = [elsewhere] {
        std::error_code error;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(elsewhere, error)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string text;
            in >> text;
            EXPECT_EQ(text, "kept") << entry.path();
        }
        EXPECT_EQ(files, 3);
    };
    // The device is opened and closed once, so that this process holds its
    // liveness lock; then its file and the name it is made under are FIFOs.
    const auto ownLivenessFileIsAFifo = [state] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", kSameProcess, &vi), 0) << elaboration(VI_NULL);
        ASSERT_EQ(vuscopecommon::closeSession(vi), 0);
        const std::set<std::string> own = namesIn(state + "/live");
        ASSERT_EQ(own.size(), 1u);
        const std::string file = state + "/live/" + *own.begin();
        ASSERT_EQ(unlink(file.c_str()), 0);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((file + ".new").c_str(), 0600), 0);
    };
    const std::string lockFile = state + "/lock/vuDavuvSessionInformationMutex";
    const Case cases[] = {
        {"the state folder is a FIFO",
         nullptr,
         [state] { ASSERT_EQ(mkfifo(state.c_str(), 0600), 0); },
         nothing,
         kStateFolderRefused,
         {state + " (", "a FIFO, not a folder"},
         nothing},
        {"the state folder is a regular file",
         nullptr,
         [state] { std::ofstream(state) << "file"; },
         nothing,
         kStateFolderRefused,
         {state + " (", "a regular file, not a folder"},
         nothing},
        {"the state folder is a dangling link",
         nullptr,
         [state, elsewhere] { fs::create_directory_symlink(elsewhere, state); },
         nothing,
         kStateFolderRefused,
         {state + " (a symbolic link", "to nothing"},
         nothing},
        {"the state folder cannot be made",
         &kFirstUser,
         [this] { ASSERT_EQ(chmod(root_.c_str(), 0755), 0); },
         nothing,
         kStateFolderRefused,
         {state + ": it cannot be made: Permission denied", root_},
         nothing},
        {"this process's own liveness file is a FIFO",
         nullptr,
         nothing,
         ownLivenessFileIsAFifo,
         kStateFolderRefused,
         {state + "/live/", "a FIFO, not a regular file"},
         nothing},
        {"the state folder is another user's link",
         nullptr,
         [this, state, elsewhere, keptTree] {
             keptTree();
             ASSERT_EQ(chown(root_.c_str(), kFirstUser.uid, kFirstUser.gid), 0);
             fs::create_directory_symlink(elsewhere, state);
             ASSERT_EQ(lchown(state.c_str(), kFirstUser.uid, kFirstUser.gid), 0);
         },
         nothing,
         kStateFolderRefused,
         {state + " (a symbolic link, owner uid 40001)", root_ + " (owner uid 40001"},
         treeKept},
        {"the shared state folder lacks the setgid bit",
         &kSecondUser,
         [this, state] {
             ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
             ASSERT_EQ(mkdir(state.c_str(), 0770), 0);
             ASSERT_EQ(chown(state.c_str(), 0, kSharedGroup), 0);
             ASSERT_EQ(chmod(state.c_str(), 0770), 0);
             // Another member, of another primary group, used it first.
             EXPECT_EQ(runAs(kFirstUser, [](int) { return openAndClose(kSameProcess); }), 0);
         },
         nothing,
         0,
         {},
         nothing},
        // The folder an administrator prepared for a group, which others
        // may not even read: the user is told which group to join, by the
        // name the group file gives it, not to open the folder to everyone.
        {"a user outside the prepared folder's group",
         &kOutsider,
         [this, state, groupFile] {
             ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
             ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(chown(state.c_str(), 0, kSharedGroup), 0);
             ASSERT_EQ(chmod(state.c_str(), 02770), 0);
             std::ofstream(groupFile) << "root:x:0:\nvushared:x:40000:40001,40002\n";
             vuslid::setGroupFileForTesting(groupFile.c_str());
         },
         nothing,
         kStateFolderRefused,
         {state + " (owner uid 0, group gid 40000, mode 2770)",
          "shared by the group vushared (gid 40000), of which this program's user is not a "
          "member",
          "add this user to the group vushared (gid 40000)"},
         [groupFile] {
             vuslid::setGroupFileForTesting(nullptr);
             fs::remove(groupFile);
         }},
        {"a lock file has a second name",
         nullptr,
         [this, state, lockFile] {
             fs::create_directories(state + "/lock");
             std::ofstream(root_ + "/other") << "kept";
             ASSERT_EQ(link((root_ + "/other").c_str(), lockFile.c_str()), 0);
         },
         nothing,
         kStateFolderRefused,
         {lockFile + " (", "hard link"},
         [this] {
             std::ifstream in(root_ + "/other");
             std::string text;
             in >> text;
             EXPECT_EQ(text, "kept");
         }},
    };
    const std::string withoutOtherUsers = cannotRunOtherUsers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool otherUsers =
            c.user != nullptr || std::string(c.what).find("another user") != std::string::npos;
        if (otherUsers && !withoutOtherUsers.empty()) {
            std::printf("skipped \"%s\": %s\n", c.what, withoutOtherUsers.c_str());
            continue;
        }
        std::system(("rm -rf '" + state + "' '" + elsewhere + "' '" + root_ + "/other'").c_str());
        ASSERT_EQ(chown(root_.c_str(), geteuid(), getegid()), 0);
        ASSERT_EQ(chmod(root_.c_str(), 0700), 0);
        c.prepare();
        const auto body = [&c] {
            c.beforeOpen();
            ViSession vi = 0;
            const ViStatus opened = open("PXI1Slot2", kSameProcess, &vi);
            EXPECT_EQ(opened, c.expected);
            const std::string text = elaboration(VI_NULL);
            for (const std::string& name : c.named)
                EXPECT_NE(text.find(name), std::string::npos) << name << " in [" << text << "]";
            if (opened == 0) {
                EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
            }
        };
        if (c.user != nullptr)
            EXPECT_EQ(runAs(*c.user,
                            [&body](int) {
                                body();
                                return ::testing::Test::HasFailure() ? 1 : 0;
                            }),
                      0);
        else
            inChild(body);
        c.check();
        ASSERT_EQ(chown(root_.c_str(), geteuid(), getegid()), 0);
    }
}

// A holder whose liveness lock file someone removes (a clean-up of the state
// folder) still holds its device: another process's open is refused while
// the holder runs, and granted once it has ended (killed, its record left).
TEST_F(StateFolderSessions, AHolderWhoseLivenessFileWasRemovedKeepsItsDevice) {
    vuslid::testing::Child holder([](int ready) {
        alarm(60);
        ChildStandIns standIns;
        ViSession vi = 0;
        if (open("PXI1Slot2", kSameProcess, &vi) != 0) return 1;
        vuslid::testing::Child::signalReady(ready);
        pause();
        return 0;
    });
    track(holder);
    ASSERT_TRUE(holder.waitReady(30000));
    const std::string live = state() + "/live";
    ASSERT_FALSE(namesIn(live).empty());
    for (const std::string& name : namesIn(live)) fs::remove(live + "/" + name);

    inChild([] {
        ViSession vi = 1;
        EXPECT_EQ(open("PXI1Slot2", kSameProcess, &vi), code32(0xBFFA402Eu));
        EXPECT_EQ(vi, 0u);
    });
    kill(holder.pid(), SIGKILL);
    holder.wait();
    inChild([] {
        ViSession vi = 0;
        EXPECT_EQ(open("PXI1Slot2", kSameProcess, &vi), 0) << elaboration(VI_NULL);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
}

// Only a process that records sessions makes a liveness lock file, and one
// that ends with none recorded removes its own: children that open and close
// simulated sessions and end by exit() leave none beside their parent's (which
// holds the device); a process that opened and closed the device leaves none.
TEST_F(StateFolderSessions, OnlyAProcessWithRecordsLeavesItsLivenessFile) {
    const std::string live = state() + "/live";
    inChild([&live] {
        // Twenty children one after another take a minute and more in a
        // sanitized run beside the rest of the suite: the alarm only ends a hang.
        alarm(240);
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", kSameProcess, &vi), 0) << elaboration(VI_NULL);
        const std::set<std::string> own = namesIn(live);
        EXPECT_EQ(own.size(), 1u);
        // One child at a time: a child forked while another works in the
        // driver may inherit a sanitizer lock held by a thread it lacks.
        for (int i = 0; i < 20; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                alarm(30);
                ViSession simulated = 0;
                const bool done = open("PXI1Slot9", kSimulated, &simulated) == 0 &&
                                  vuscopecommon::closeSession(simulated) == 0;
                std::exit(done ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(namesIn(live), own);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
    vuslid::testing::Child opener([](int) {
        alarm(60);
        ChildStandIns standIns;
        ViSession vi = 0;
        const bool done = open("PXI1Slot2", kSameProcess, &vi) == 0 &&
                          vuscopecommon::closeSession(vi) == 0;
        std::exit(done ? 0 : 1);
        return 1;
    });
    track(opener);
    EXPECT_EQ(opener.wait(), 0);
    EXPECT_EQ(namesIn(live), std::set<std::string>{});
}

// A process that ends by exit() with no session recorded leaves no liveness
// file: forked children of a program that opened and closed the device, each
// opening and closing it itself, and a program whose open of the device
// fails. Once all have ended, live/ is empty.
TEST_F(StateFolderSessions, ProcessesEndingWithoutRecordsLeaveNoLivenessFile) {
    const std::string live = state() + "/live";
    for (const int children : {1, 3}) {
        SCOPED_TRACE(std::to_string(children) + " children");
        vuslid::testing::Child parent([children](int) {
            alarm(120);
            ChildStandIns standIns;
            ViSession vi = 0;
            if (open("PXI1Slot2", kSameProcess, &vi) != 0 || vuscopecommon::closeSession(vi) != 0)
                std::exit(2);
            int failed = 0;
            for (int i = 0; i < children; ++i) {
                const pid_t child = fork();
                if (child == 0) {
                    alarm(30);
                    ViSession own = 0;
                    const bool done = open("PXI1Slot2", kSameProcess, &own) == 0 &&
                                      vuscopecommon::closeSession(own) == 0;
                    std::exit(done ? 0 : 1);
                }
                int status = 0;
                waitpid(child, &status, 0);
                failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            std::exit(failed == 0 ? 0 : 3);
            return 1;
        });
        track(parent);
        EXPECT_EQ(parent.wait(), 0);
        EXPECT_EQ(namesIn(live), std::set<std::string>{});
    }
    // An open that fails after the liveness lock was taken (a board type
    // that names none).
    vuslid::testing::Child failing([](int) {
        alarm(60);
        ChildStandIns standIns;
        ViSession vi = 0;
        const ViStatus opened =
            open("PXI1Slot2", "DriverSetup=AutoCloseBehavior:SameProcess;BoardType:", &vi);
        std::exit(opened < 0 ? 0 : 1);
        return 1;
    });
    track(failing);
    EXPECT_EQ(failing.wait(), 0);
    EXPECT_EQ(namesIn(live), std::set<std::string>{});
}

// Users of one group share the device through a state folder that an
// administrator made for that group (group-writable, with the setgid bit), as
// one user's processes do: the test, as root, runs each user's program in a
// process of that user (two users of the group, each with a primary group of
// its own, and one user outside it).
class SharedStateFolder : public StateFolderSessions {
  protected:
    void SetUp() override {
        StateFolderSessions::SetUp();
        if (const std::string why = cannotRunOtherUsers(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(state().c_str(), 0700), 0);
        ASSERT_EQ(chown(state().c_str(), 0, kSharedGroup), 0);
        ASSERT_EQ(chmod(state().c_str(), 02770), 0);
    }
    // Holds the device until killed.
    static int hold(int ready, const char* options) {
        ViSession vi = 0;
        if (open("PXI1Slot2", options, &vi) != 0) return 1;
        vuslid::testing::Child::signalReady(ready);
        pause();
        return 0;
    }
};

TEST_F(SharedStateFolder, EachUserOfTheGroupOpensAndClosesInTurn) {
    for (const User* user : {&kFirstUser, &kSecondUser, &kFirstUser})
        EXPECT_EQ(runAs(*user, [](int) { return openAndClose(kSameProcess); }), 0) << user->uid;
    // What the driver made is the group's, whatever the umask.
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(state(), error)) {
        struct stat info {};
        ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, kSharedGroup) << entry.path();
        if (S_ISDIR(info.st_mode))
            EXPECT_EQ(info.st_mode & 07777, 02770u) << entry.path();
        else  // liveness lock files are only read by the group
            EXPECT_EQ(info.st_mode & 0777,
                      entry.path().parent_path().filename() == "live" ? 0640u : 0660u)
                << entry.path();
    }
}

TEST_F(SharedStateFolder, OneUsersAnyProcessHolderServesTheOthersRequest) {
    auto holder = asUser(kFirstUser, [](int ready) { return hold(ready, kAnyProcess); });
    ASSERT_TRUE(holder->waitReady(30000));
    EXPECT_EQ(runAs(kSecondUser, [](int) { return openAndClose(kAnyProcess); }), 0);
}

// The holder killed while another user's process keeps the session table
// mapped: that user's next open takes the device.
TEST_F(SharedStateFolder, AKilledHolderFreesTheDeviceForTheOtherUser) {
    for (const char* behaviour : {kSameProcess, kAnyProcess}) {
        SCOPED_TRACE(behaviour);
        auto bystander = asUser(kSecondUser, [](int ready) {
            OwnedStatus status;
            if (vuslid::SessionInformationManagerSingleton::getInstance(status) == nullptr)
                return 1;
            vuslid::testing::Child::signalReady(ready);
            pause();
            return 0;
        });
        ASSERT_TRUE(bystander->waitReady(30000));
        auto holder = asUser(kFirstUser, [behaviour](int ready) { return hold(ready, behaviour); });
        ASSERT_TRUE(holder->waitReady(30000));
        kill(holder->pid(), SIGKILL);
        holder->wait();
        EXPECT_EQ(runAs(kSecondUser, [](int) { return openAndClose(kSameProcess); }), 0);
        kill(bystander->pid(), SIGKILL);
        bystander->wait();
    }
}

// The auto-close semaphores of one user's killed AnyProcess holder, which
// another user's sweep may not remove (/dev/shm is sticky), are removed by
// the next open of the holder's user.
TEST_F(SharedStateFolder, AKilledHoldersSemaphoresGoWithTheNextOpenOfItsUser) {
    auto bystander = asUser(kSecondUser, [](int ready) {
        OwnedStatus status;
        if (vuslid::SessionInformationManagerSingleton::getInstance(status) == nullptr) return 1;
        vuslid::testing::Child::signalReady(ready);
        pause();
        return 0;
    });
    ASSERT_TRUE(bystander->waitReady(30000));
    auto holder = asUser(kFirstUser, [](int ready) { return hold(ready, kAnyProcess); });
    ASSERT_TRUE(holder->waitReady(30000));
    const std::string pattern = "_" + std::to_string(holder->pid()) + "_";
    const auto semaphoresOfHolder = [&pattern] {
        std::set<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sem.vuDavuvSessionInformationCrossProcessAutoCloseThread", 0) == 0 &&
                name.find(pattern) != std::string::npos)
                found.insert(name);
        }
        return found;
    };
    kill(holder->pid(), SIGKILL);
    holder->wait();
    EXPECT_EQ(semaphoresOfHolder().size(), 2u);
    EXPECT_EQ(runAs(kSecondUser, [](int) { return openAndClose(kSameProcess); }), 0);
    EXPECT_EQ(runAs(kFirstUser, [](int) { return openAndClose(kSameProcess); }), 0);
    EXPECT_EQ(semaphoresOfHolder(), std::set<std::string>{});
    kill(bystander->pid(), SIGKILL);
    bystander->wait();
}

// Where /proc hides other users' processes (hidepid=invisible, here in a
// mount namespace of the second user's program), a holder of the first user's
// whose liveness file was removed still holds the device for the second user
// while it runs, and gives it up once it has ended.
TEST_F(SharedStateFolder, AHolderHiddenByProcKeepsItsDeviceWithoutItsLivenessFile) {
    auto holder = asUser(kFirstUser, [](int ready) { return hold(ready, kSameProcess); });
    ASSERT_TRUE(holder->waitReady(30000));
    const std::string live = state() + "/live";
    ASSERT_FALSE(namesIn(live).empty());
    for (const std::string& name : namesIn(live)) fs::remove(live + "/" + name);
    // The second user's open with /proc hidepid=invisible: 0 when it gave
    // expected, 1 otherwise, 91 when /proc could not be mounted so.
    const auto openBehindHiddenProc = [this](ViStatus expected) {
        vuslid::testing::Child child([expected](int) {
            alarm(60);
            umask(022);
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                      "hidepid=invisible") != 0)
                return 91;
            if (setgroups(kSecondUser.groups.size(), kSecondUser.groups.data()) != 0 ||
                setgid(kSecondUser.gid) != 0 || setuid(kSecondUser.uid) != 0)
                return 90;
            ChildStandIns standIns;
            ViSession vi = 0;
            const ViStatus opened = open("PXI1Slot2", kSameProcess, &vi);
            if (opened == 0) vuscopecommon::closeSession(vi);
            if (opened == expected) return 0;
            std::fprintf(stderr, "open: %d, expected %d\n", opened, expected);
            return 1;
        });
        track(child);
        return child.wait();
    };
    const int refused = openBehindHiddenProc(code32(0xBFFA402Eu));
    if (refused == 91) {
        kill(holder->pid(), SIGKILL);
        holder->wait();
        GTEST_SKIP() << "/proc cannot be mounted with hidepid=invisible here";
    }
    EXPECT_EQ(refused, 0);
    kill(holder->pid(), SIGKILL);
    holder->wait();
    EXPECT_EQ(openBehindHiddenProc(0), 0);
}

TEST_F(SharedStateFolder, AUserOutsideTheGroupIsRefusedByName) {
    const std::string folder = state();
    EXPECT_EQ(runAs(kOutsider,
                    [&folder](int) {
                        ViSession vi = 0;
                        if (open("PXI1Slot2", kSameProcess, &vi) != kStateFolderRefused)
                            return 1;
                        const std::string text = elaboration(VI_NULL);
                        const std::string named = folder + " (owner uid 0, group gid " +
                                                  std::to_string(kSharedGroup) + ", mode 2770)";
                        if (text.find(named) == std::string::npos) {
                            std::fprintf(stderr, "%s\n", text.c_str());
                            return 2;
                        }
                        return 0;
                    }),
              0);
}

}  // namespace
}  // namespace vutest
#endif
