// The replacement of a configuration file as other users and crashes see it:
// who can open the file while it is written, what a killed writer leaves and
// who removes it, which links are followed, which names, modes, ACLs and
// attributes the new file gets, and why a refused or failed export failed.
// Each test runs with unnamed temporary files and with named ones only (as on
// a filesystem without unnamed files).
#include "impexp/file/TextFileWriter.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/ExaminedPath.h"
#include "impexp/file/ReplacementFile.h"
#include "impexp/file/TextFileReader.h"
#include "testing/AclBytes.h"
#include "testing/WaitingFifoWriter.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace writertest {

using Texts = std::vector<std::string>;
using impexp::ReplacementCall;
using impexp::ReplacementStage;
namespace replacementtesting = impexp::replacementtesting;

constexpr int32_t kReadingFile = static_cast<int32_t>(0xBFFA0003u);
constexpr int32_t kWritingFile = static_cast<int32_t>(0xBFFA0004u);
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr uid_t kUser = 1000, kOtherUser = 1001;
constexpr gid_t kGroup = 1000, kOtherGroup = 1001;

// A document of about the size of a real one.
std::string documentText() {
    std::string text = "{\n  \"attributes\": [\n";
    for (int i = 0; i < 600; ++i) {
        text += "    {\"id\": " + std::to_string(1150000 + i) + ", \"value\": \"" +
                std::string(20, static_cast<char>('a' + i % 26)) + "\"},\n";
    }
    return text + "    {}\n  ]\n}\n";
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void exportTo(const std::string& path, const std::string& text) {
    impexp::TextFileWriter writer(path.c_str());
    writer.write(text.data(), text.size());
}

using auxtest::ScopedUmask;

// The stage at which the hook kills the process (set in a child only).
std::atomic<int> killedAt{-1};
void killAtStage(ReplacementStage stage) {
    if (static_cast<int>(stage) == killedAt.load()) ::raise(SIGKILL);
}

// Runs body in a child process and returns what it wrote to its pipe; the
// child ends with _exit (an alarm ends a child that hangs).
std::string inChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(60);
        const std::string answer = body();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return answer;
}

using auxtest::outcomeOf;

// The outcome of an export.
std::string outcomeOf(const std::string& path, const std::string& text) {
    return outcomeOf([&] { exportTo(path, text); });
}

// The outcome of a refused or failed export: one reason, the sentence that
// says why (none: empty) and after a space the system's text for error (none:
// 0), then the path.
std::string refusal(const std::string& reason, const std::string& path, int error = 0,
                    int32_t code = kWritingFile) {
    std::string why = reason;
    if (error != 0) why += (why.empty() ? "" : " ") + std::string(std::strerror(error));
    std::string outcome = std::to_string(code);
    if (!why.empty()) outcome += "\nelaboration:" + why;
    return outcome + "\nkUsageTypeFilePath=" + path + "/string";
}

// The system call that the failure hook fails, and its error number.
std::atomic<int> failedCall{-1};
std::atomic<int> failedWith{0};
int failChosenCall(ReplacementCall call) {
    return static_cast<int>(call) == failedCall.load() ? failedWith.load() : 0;
}

// The examined path's calls that fail, with their error numbers.
std::map<impexp::examinedpathtesting::Stage, int> examinedFailures;
int failExaminedStage(impexp::examinedpathtesting::Stage stage) {
    const auto found = examinedFailures.find(stage);
    return found != examinedFailures.end() ? found->second : 0;
}

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The value of an extended attribute of path, or "(none)".
std::string attributeOf(const std::string& path, const char* name) {
    std::string value(65536, '\0');
    const ssize_t size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) return "(none)";
    value.resize(static_cast<size_t>(size));
    return value;
}

bool setAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// Becomes another user with the given supplementary groups.
bool becomeUser(uid_t user, gid_t group, const std::vector<gid_t>& groups) {
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(group) == 0 &&
           ::setuid(user) == 0;
}

// Drops capabilities from the effective set (the user stays root).
bool dropCapabilities(std::initializer_list<int> dropped) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int capability : dropped) {
        data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// As nobody: watches folder and opens every file created or moved into it
// but doc.json, until stop can be read; signals ready once it watches.
// Answers the number of files it opened (or why it could not watch).
std::string watchAndOpen(const std::string& folder, int ready, int stop) {
    const int events = ::inotify_init1(IN_CLOEXEC);
    if (!becomeUser(kNobody, kNoGroup, {}) ||
        ::inotify_add_watch(events, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        return "no watch";
    }
    [[maybe_unused]] const ssize_t sent = ::write(ready, "r", 1);
    int count = 0;
    pollfd polled[2] = {{events, POLLIN, 0}, {stop, POLLIN, 0}};
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        if (::poll(polled, 2, -1) < 0) continue;
        if (polled[0].revents == 0 && polled[1].revents != 0) break;
        const ssize_t got = ::read(events, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || std::strcmp(event->name, "doc.json") == 0) continue;
            const std::string name = folder + "/" + event->name;
            const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                ++count;
                ::close(descriptor);
            }
        }
    }
    return std::to_string(count);
}

// The change that the examined-path hook makes once, when a file looked at is
// about to be opened anew.
std::function<void()> atReopening;
void changeAtReopening(impexp::examinedpathtesting::Stage stage) {
    if (stage != impexp::examinedpathtesting::Stage::reopening || !atReopening) return;
    const auto once = std::move(atReopening);
    atReopening = nullptr;
    once();
}

class TextFileWriterTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        replacementtesting::setUnnamedFilesTried(GetParam());
        // In memory where the system has it: thousands of exports each sync
        // their file and folder.
        std::string directory =
            std::string(::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp") +
            "/file_writerXXXXXX";
        ASSERT_NE(::mkdtemp(directory.data()), nullptr);
        directory_ = directory;
        path_ = directory_ + "/doc.json";
    }
    void TearDown() override {
        replacementtesting::setUnnamedFilesTried(true);
        replacementtesting::setStageHook(nullptr);
        replacementtesting::setFailureHook(nullptr);
        impexp::examinedpathtesting::setStageHook(nullptr);
        impexp::examinedpathtesting::setFailureHook(nullptr);
        examinedFailures.clear();
        atReopening = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // The names in the test's folder, sorted.
    Texts entries() const {
        Texts names;
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names in the folder that have the form of temporary files.
    Texts leftovers() const {
        Texts names = entries();
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) {
                                       return !replacementtesting::isTemporaryName(name);
                                   }),
                    names.end());
        return names;
    }
    void writeFile(const std::string& path, const std::string& text, mode_t mode) const {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static struct stat statOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info;
    }

    std::string directory_;
    std::string path_;
    const std::string document_ = documentText();
};

INSTANTIATE_TEST_SUITE_P(Temporaries, TextFileWriterTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Unnamed") : std::string("NamedOnly");
                         });

// Another user watches the folder and opens every file that appears in it
// while root exports over its own private file many times.
TEST_P(TextFileWriterTest, AWatcherOfAnotherUserOpensNoTemporaryFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    constexpr int kExports = 2000;
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    writeFile(path_, "private", 0600);
    ScopedUmask mask(022);
    // The watcher runs in a child of another user and answers, once the
    // parent closes its end of stop, with the number of files it opened.
    int ready[2], stop[2], answer[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(answer, O_CLOEXEC), 0);
    const pid_t watcher = ::fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) {
        ::alarm(120);
        for (int descriptor : {ready[0], stop[1], answer[0]}) ::close(descriptor);
        const std::string count = watchAndOpen(directory_, ready[1], stop[0]);
        [[maybe_unused]] const ssize_t sent = ::write(answer[1], count.data(), count.size());
        ::_exit(0);
    }
    for (int descriptor : {ready[1], stop[0], answer[1]}) ::close(descriptor);
    char byte = 0;
    const bool watching = ::read(ready[0], &byte, 1) == 1;
    for (int i = 0; watching && i < kExports; ++i) exportTo(path_, document_);
    ::close(stop[1]);
    std::string opened;
    char buffer[64];
    for (ssize_t got = 0; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;) {
        opened.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(watcher, &status, 0), watcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int descriptor : {ready[0], answer[0]}) ::close(descriptor);
    ASSERT_TRUE(watching);
    EXPECT_EQ(opened, "0") << "temporary files another user opened in " << kExports << " exports";
    EXPECT_EQ(fileText(path_), document_);
    EXPECT_EQ(statOf(path_).st_mode & 07777, 0600u);
    EXPECT_EQ(entries(), Texts{"doc.json"});
}

TEST_P(TextFileWriterTest, KillsAtRandomMomentsLeaveTheTargetIntactOrComplete) {
    constexpr int kKills = 100;
    const std::string previous(5000, 'p');
    writeFile(path_, previous, 0640);
    // Kills land anywhere in an export: a child exports without end (a few
    // exports first, so that its first faults are behind it) and is killed
    // after up to three exports' time.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) exportTo(path_, document_);
    const auto exportTime = (std::chrono::steady_clock::now() - started) / 20;
    writeFile(path_, previous, 0640);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int64_t> delay(
        0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(exportTime).count() + 1);
    int leftBehind = 0, replaced = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            ::close(ready[0]);
            const std::string scratch = directory_ + "/scratch";
            for (int i = 0; i < 3; ++i) exportTo(scratch, document_);
            ::unlink(scratch.c_str());
            [[maybe_unused]] const ssize_t sent = ::write(ready[1], "r", 1);
            for (;;) exportTo(path_, document_);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const std::string text = fileText(path_);
        ASSERT_TRUE(text == previous || text == document_)
            << "kill " << kill << ": " << text.size();
        replaced += text == document_;
        const Texts left = leftovers();
        leftBehind += static_cast<int>(left.size());
        Texts expected = left;
        expected.push_back("doc.json");
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(entries(), expected) << "kill " << kill;
    }
    // The next export removes what the killed ones left.
    exportTo(path_, document_);
    EXPECT_EQ(entries(), Texts{"doc.json"})
        << leftBehind << " files left by " << kKills << " kills";
    EXPECT_EQ(statOf(path_).st_mode & 07777, 0640u);
    RecordProperty("replaced", replaced);
    RecordProperty("left_behind", leftBehind);
}

TEST_P(TextFileWriterTest, KillsAtFixedPointsLeaveTheTargetAndTheNextExportRemovesWhatIsLeft) {
    const bool unnamed = GetParam();
    writeFile(path_, "previous", 0644);
    const struct {
        ReplacementStage stage;
        const char* name;
    } stages[] = {{ReplacementStage::written, "after the write"},
                  {ReplacementStage::synced, "after the fsync"},
                  {ReplacementStage::linked, "after the link"}};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            killedAt = static_cast<int>(stage.stage);
            replacementtesting::setStageHook(killAtStage);
            exportTo(path_, document_);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(fileText(path_), "previous");
        // An unnamed file leaves nothing until it has a name.
        const size_t expectedLeft = unnamed && stage.stage != ReplacementStage::linked ? 0 : 1;
        EXPECT_EQ(leftovers().size(), expectedLeft);
        EXPECT_EQ(entries().size(), expectedLeft + 1);

        exportTo(path_, document_);
        EXPECT_EQ(fileText(path_), document_);
        EXPECT_EQ(entries(), Texts{"doc.json"});
        writeFile(path_, "previous", 0644);
    }
}

// A file of a writer that lives is never taken for a leftover.
TEST_P(TextFileWriterTest, ConcurrentExportsToOneFolderAllSucceed) {
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int thread = 0; thread < 4; ++thread) {
        writers.emplace_back([&, thread] {
            const std::string path = directory_ + "/doc" + std::to_string(thread) + ".json";
            for (int i = 0; i < 100; ++i) {
                if (outcomeOf(path, document_) != "0") ++failed;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(entries(), (Texts{"doc0.json", "doc1.json", "doc2.json", "doc3.json"}));
}

TEST_P(TextFileWriterTest, NamesOfEveryLengthExportAndImport) {
    for (size_t length = 1; length <= NAME_MAX; ++length) {
        const std::string path = directory_ + "/" + std::string(length, 'n');
        ASSERT_EQ(outcomeOf(path, document_), "0") << length << " bytes";
        impexp::TextFileReader reader(path.c_str());
        ASSERT_EQ(reader.read(), document_) << length;
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    // Also after many exports by the process.
    const std::string longest = directory_ + "/" + std::string(NAME_MAX, 'l');
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(outcomeOf(longest, document_), "0") << i;
    }
    EXPECT_EQ(entries(), Texts{std::string(NAME_MAX, 'l')});
}

TEST_P(TextFileWriterTest, NewFilesTakeTheUmasksModeAndReplacedOnesKeepTheirs) {
    const struct {
        mode_t mask;
        mode_t expected;
    } masks[] = {{022, 0644}, {077, 0600}, {000, 0666}, {027, 0640}};
    for (const auto& c : masks) {
        const std::string path = directory_ + "/new" + std::to_string(c.mask) + ".json";
        ScopedUmask mask(c.mask);
        exportTo(path, document_);
        EXPECT_EQ(statOf(path).st_mode & 07777, c.expected) << std::oct << c.mask;
        // A replaced file keeps the mode it had, whatever the umask.
        ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
        exportTo(path, document_);
        EXPECT_EQ(statOf(path).st_mode & 07777, 0604u) << std::oct << c.mask;
    }
}

// A member of a file's group may write it, but the new file could only be
// its own: the export keeps the owner and group or refuses with the reason.
TEST_P(TextFileWriterTest, AGroupMemberKeepsASharedFilesOwnerAndGroupOrIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(directory_.c_str(), 0777), 0);
    const struct {
        uid_t owner;
        gid_t group;
        bool kept;
    } cases[] = {{kUser, kGroup, false}, {kNobody, kGroup, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        writeFile(path_, "shared", 0660);
        ASSERT_EQ(::chown(path_.c_str(), c.owner, c.group), 0);
        const std::string outcome = inChild([&] {
            if (!becomeUser(kNobody, kNoGroup, {kGroup})) return std::string("no user");
            return outcomeOf(path_, document_);
        });
        const struct stat info = statOf(path_);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, 0660u);
        EXPECT_EQ(entries(), Texts{"doc.json"});
        if (c.kept) {
            EXPECT_EQ(outcome, "0");
            EXPECT_EQ(fileText(path_), document_);
        } else {
            EXPECT_EQ(outcome, refusal(auxcodes::kOwnerNotKept, path_, EPERM));
            EXPECT_EQ(fileText(path_), "shared");
        }
    }
}

// A writable file whose folder forbids the replacement is refused before
// anything is written, with the reason.
TEST_P(TextFileWriterTest, AFolderThatForbidsTheReplacementIsRefusedWithTheReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool privileged;  // root without the rights to act as any owner or override modes
        const char* reason;
    } cases[] = {
        {"folder not writable", 0755, 0, 0, false, auxcodes::kFolderNotWritable},
        {"another user's file, sticky folder", 01777, 0, kUser, false,
         auxcodes::kStickyFolderOfAnotherUser},
        {"another user's file, sticky folder of a third, owners changeable", 01777, kUser,
         kOtherUser, true, auxcodes::kStickyFolderOfAnotherUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chown(directory_.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(directory_.c_str(), c.folderMode), 0);
        writeFile(path_, "theirs", 0666);
        ASSERT_EQ(::chown(path_.c_str(), c.fileOwner, c.fileOwner == 0 ? 0 : kOtherGroup), 0);
        const std::string outcome = inChild([&] {
            const bool changed =
                c.privileged ? dropCapabilities({CAP_FOWNER, CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                             : becomeUser(kNobody, kNoGroup, {});
            return changed ? outcomeOf(path_, document_) : std::string("no user");
        });
        EXPECT_EQ(outcome, refusal(c.reason, path_));
        EXPECT_EQ(fileText(path_), "theirs");
        EXPECT_EQ(entries(), Texts{"doc.json"});
    }
    ASSERT_EQ(::chown(directory_.c_str(), 0, 0), 0);
}

// A link is followed by hand as the kernel's guard of shared folders follows
// it, whatever the system's setting: only another user's link in a sticky
// folder that everyone may write to is refused, by the export and the import
// alike, and then nothing is written or created where it points, nor read.
TEST_P(TextFileWriterTest, OnlyAnotherUsersLinkInAStickyFolderIsRefusedByExportAndImport) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const std::string shared = directory_ + "/shared", hidden = directory_ + "/private";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherGroup), 0);  // a third user's folder
    ASSERT_EQ(::mkdir(hidden.c_str(), 0700), 0);
    const std::string secret = hidden + "/secret.conf", missing = hidden + "/missing.conf";
    const std::string link = shared + "/cfg.json";
    const struct {
        const char* name;
        uid_t owner;
    } owners[] = {{"the caller's link", 0},
                  {"the folder owner's link", kOtherUser},
                  {"another user's link", kUser}};
    for (const mode_t folderMode : {mode_t{01777}, mode_t{0777}}) {
        for (const auto& owner : owners) {
            for (const bool dangling : {false, true}) {
                SCOPED_TRACE(std::string(owner.name) +
                             (folderMode == 01777 ? ", sticky" : ", plain") +
                             (dangling ? ", dangling" : ", existing"));
                ASSERT_EQ(::chmod(shared.c_str(), folderMode), 0);
                writeFile(secret, "secret", 0600);
                const std::string named = dangling ? missing : secret;
                ASSERT_EQ(::symlink(named.c_str(), link.c_str()), 0);
                ASSERT_EQ(::lchown(link.c_str(), owner.owner, owner.owner), 0);
                const bool refused = owner.owner == kUser && folderMode == 01777;
                if (!dangling) {
                    std::string read;
                    EXPECT_EQ(outcomeOf([&] { read = impexp::TextFileReader(link.c_str()).read(); }),
                              refused ? refusal(auxcodes::kLinkOfAnotherUser, link, 0, kReadingFile)
                                      : "0");
                    EXPECT_EQ(read, refused ? "" : "secret");
                }
                EXPECT_EQ(outcomeOf(link, document_),
                          refused ? refusal(auxcodes::kLinkOfAnotherUser, link) : "0");
                char linked[PATH_MAX] = "";
                EXPECT_GT(::readlink(link.c_str(), linked, sizeof linked - 1), 0);
                EXPECT_EQ(linked, named);  // the link stays
                if (refused) {
                    EXPECT_EQ(fileText(secret), "secret");
                    EXPECT_EQ(::access(missing.c_str(), F_OK), -1);
                } else {
                    EXPECT_EQ(fileText(named), document_);
                }
                ASSERT_EQ(::unlink(link.c_str()), 0);
                ::unlink(missing.c_str());
            }
        }
    }
}

// Only this user's leftovers are removed: another user's file that has the
// form of a temporary file stays beside an export in a shared folder.
TEST_P(TextFileWriterTest, AnotherUsersFileOfTheTemporaryFormSurvivesAnExportBesideIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(directory_.c_str(), 01777), 0);
    const std::string name = ".vuDavuv3710_aux-0123456789abcdef.tmp";
    ASSERT_TRUE(replacementtesting::isTemporaryName(name));
    writeFile(directory_ + "/" + name, "theirs", 0600);
    ASSERT_EQ(::chown((directory_ + "/" + name).c_str(), kUser, kGroup), 0);
    exportTo(path_, document_);
    EXPECT_EQ(fileText(directory_ + "/" + name), "theirs");
    EXPECT_EQ(entries(), (Texts{name, "doc.json"}));
}

// A crash over a write-only file leaves a write-only temporary file: its
// user's next export removes it all the same.
TEST_P(TextFileWriterTest, ALeftoverOverAWriteOnlyFileIsRemovedByItsUsersNextExport) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chown(directory_.c_str(), kUser, kGroup), 0);
    writeFile(path_, "previous", 0200);
    ASSERT_EQ(::chown(path_.c_str(), kUser, kGroup), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);
        if (!becomeUser(kUser, kGroup, {})) ::_exit(2);
        killedAt = static_cast<int>(ReplacementStage::linked);
        replacementtesting::setStageHook(killAtStage);
        exportTo(path_, document_);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(leftovers().size(), 1u);
    EXPECT_EQ(statOf(directory_ + "/" + leftovers().front()).st_mode & 07777, 0200u);

    EXPECT_EQ(inChild([&] {
                  return becomeUser(kUser, kGroup, {}) ? outcomeOf(path_, document_)
                                                       : std::string("no user");
              }),
              "0");
    EXPECT_EQ(entries(), Texts{"doc.json"});
    EXPECT_EQ(fileText(path_), document_);
}

// The new file keeps the access ACL and the user attributes of the file it
// replaces, so that a user the ACL lets in still reads it; a file without an
// ACL gives one without, whatever the folder's default ACL would give.
TEST_P(TextFileWriterTest, TheAccessAclAndUserAttributesAreKeptAndNoOtherAclIsGiven) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    const auto opensAsTheUser = [this](const std::string& path) {
        return inChild([&] {
            if (!becomeUser(kUser, kGroup, {})) return std::string("no user");
            const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0) return std::string("refused");
            ::close(descriptor);
            return std::string("opened");
        });
    };
    writeFile(path_, "previous", 0600);
    const std::string acl = vutest::aclBytes(6, kUser, 6, 0);  // the owner and the user rw-
    if (!setAttribute(path_, kAccessAcl, acl) || !setAttribute(path_, "user.comment", "kept")) {
        GTEST_SKIP() << "the test folder's filesystem refuses an ACL or a user.* attribute: "
                     << std::strerror(errno);
    }
    ASSERT_EQ(opensAsTheUser(path_), "opened");
    exportTo(path_, document_);
    EXPECT_EQ(fileText(path_), document_);
    EXPECT_EQ(attributeOf(path_, kAccessAcl), acl);
    EXPECT_EQ(attributeOf(path_, "user.comment"), "kept");
    EXPECT_EQ(statOf(path_).st_mode & 07777, 0660u);
    EXPECT_EQ(opensAsTheUser(path_), "opened");

    const std::string folder = directory_ + "/defaults", plain = folder + "/plain.json";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(setAttribute(folder, kDefaultAcl, vutest::aclBytes(7, kUser, 7, 5)))
        << std::strerror(errno);
    writeFile(plain, "previous", 0600);
    ASSERT_EQ(::removexattr(plain.c_str(), kAccessAcl), 0);  // given by the default ACL
    ASSERT_EQ(statOf(plain).st_mode & 07777, 0600u);
    exportTo(plain, document_);
    EXPECT_EQ(fileText(plain), document_);
    EXPECT_EQ(attributeOf(plain, kAccessAcl), "(none)");
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0600u);
    EXPECT_EQ(opensAsTheUser(plain), "refused");
}

TEST_P(TextFileWriterTest, AnAttributeThatCannotBeCarriedOverLeavesTheFileAsItWas) {
    writeFile(path_, "previous", 0600);
    if (!setAttribute(path_, "user.comment", "kept")) {
        GTEST_SKIP() << "the test folder's filesystem refuses a user.* attribute: "
                     << std::strerror(errno);
    }
    failedCall = static_cast<int>(ReplacementCall::attributes);
    failedWith = EOPNOTSUPP;
    replacementtesting::setFailureHook(failChosenCall);
    EXPECT_EQ(
        outcomeOf(path_, document_),
        refusal(auxcodes::attributeNotKept("extended attribute user.comment"), path_, EOPNOTSUPP));
    EXPECT_EQ(fileText(path_), "previous");
    EXPECT_EQ(attributeOf(path_, "user.comment"), "kept");
    EXPECT_EQ(entries(), Texts{"doc.json"});
}

// A filesystem that answers for a file by its name (FUSE) answers ENOENT or
// ESTALE for the old file once another file was renamed over its name: to
// the status of the name the look opened, to the check that the file may be
// written (an ENOENT from the descriptor's check only says that the kernel
// checks no descriptor: the check is then made through /proc) and to the
// read of its attributes (through /proc). The export refuses that as a
// changed name and leaves the file as it was; another error is that call's
// own, and a check through /proc that grants lets the export go on.
TEST_P(TextFileWriterTest, AnOldFileFoundNoMoreIsRefusedAsAChangedName) {
    using Stage = impexp::examinedpathtesting::Stage;
    const std::string changed = refusal(auxcodes::kFileChangedMeanwhile, path_);
    const struct {
        const char* name;
        std::map<Stage, int> examined;
        int attributesRead;  // the error the attributes' read fails with (0: none)
        std::string expected;
    } cases[] = {
        {"the look's status answers ENOENT", {{Stage::nameOpened, ENOENT}}, 0, changed},
        {"the descriptor's check answers ESTALE", {{Stage::accessChecking, ESTALE}}, 0, changed},
        {"the descriptor's check answers ENOENT, /proc's too",
         {{Stage::accessChecking, ENOENT}, {Stage::accessCheckingByProc, ENOENT}}, 0, changed},
        {"the descriptor's check answers ENOENT, /proc's grants",
         {{Stage::accessChecking, ENOENT}}, 0, "0"},
        {"the descriptor's check answers EACCES", {{Stage::accessChecking, EACCES}}, 0,
         refusal("", path_, EACCES)},
        {"the attributes' read answers ENOENT", {}, ENOENT, changed},
        {"the attributes' read answers ESTALE", {}, ESTALE, changed},
        {"the attributes' read answers EIO", {}, EIO,
         refusal(auxcodes::attributeNotKept("extended attributes"), path_, EIO)},
    };
    replacementtesting::setFailureHook(failChosenCall);
    impexp::examinedpathtesting::setFailureHook(failExaminedStage);
    failedCall = static_cast<int>(ReplacementCall::attributesRead);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, "previous", 0644);
        examinedFailures = c.examined;
        failedWith = c.attributesRead;
        EXPECT_EQ(outcomeOf(path_, document_), c.expected);
        const std::string left = fileText(path_);
        EXPECT_EQ(left == document_ ? "the document" : left,
                  c.expected == "0" ? "the document" : "previous");
        EXPECT_EQ(entries(), Texts{"doc.json"});
    }
}

// The system calls after the checks fail one at a time: each failure gives
// the system's reason beside the path and leaves the file as it was.
TEST_P(TextFileWriterTest, AFailureAfterTheChecksGivesTheSystemsReason) {
    writeFile(path_, "previous", 0644);
    const struct {
        ReplacementCall call;
        int error;
        const char* name;
    } cases[] = {
        {ReplacementCall::write, ENOSPC, "write"},   {ReplacementCall::sync, EIO, "fsync"},
        {ReplacementCall::rename, ENOSPC, "rename"}, {ReplacementCall::rename, EPERM, "rename"},
        {ReplacementCall::rename, EBUSY, "rename"},  {ReplacementCall::rename, EIO, "rename"}};
    replacementtesting::setFailureHook(failChosenCall);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + std::strerror(c.error));
        failedCall = static_cast<int>(c.call);
        failedWith = c.error;
        EXPECT_EQ(outcomeOf(path_, document_), refusal("", path_, c.error));
        EXPECT_EQ(fileText(path_), "previous");
        EXPECT_EQ(entries(), Texts{"doc.json"});
    }
}

// A leftover of this user's that another process's FIFO replaces between the
// look and the opening (by a rename in a folder it may write to) is not
// opened: a writer that waits for the FIFO's reader is not released, and the
// FIFO stays. The export, in the FIFO's folder, succeeds.
TEST_P(TextFileWriterTest, AFifoPutInPlaceOfALeftoverIsNotOpened) {
    vutest::WaitingFifoWriter writer;
    ASSERT_TRUE(writer.started());
    const std::string folder = std::filesystem::path(writer.path()).parent_path().string();
    const std::string leftover = folder + "/.vuDavuv3710_aux-0123456789abcdef.tmp";
    const std::string target = folder + "/doc.json";
    writeFile(leftover, "left over", 0600);
    atReopening = [&] { ASSERT_EQ(::rename(writer.path().c_str(), leftover.c_str()), 0); };
    impexp::examinedpathtesting::setStageHook(changeAtReopening);
    const std::string outcome = outcomeOf(target, document_);
    impexp::examinedpathtesting::setStageHook(nullptr);
    const bool reached = atReopening == nullptr;
    atReopening = nullptr;
    struct stat named {};
    const bool fifo = ::lstat(leftover.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
    const bool waiting = writer.waiting();
    // The writer's folder as it made it.
    if (fifo) ::rename(leftover.c_str(), writer.path().c_str());
    ::unlink(leftover.c_str());
    ::unlink(target.c_str());
    EXPECT_TRUE(reached) << "the leftover was not opened anew after its look";
    EXPECT_EQ(outcome, "0");
    EXPECT_TRUE(fifo);
    EXPECT_TRUE(waiting);
}

// A path that names no folder to write in is refused with the system's
// reason: an empty path too, which names nothing (not the current folder).
TEST_P(TextFileWriterTest, APathWithoutAFolderIsRefusedWithTheReason) {
    for (const std::string& path : {std::string(), directory_ + "/missing/doc.json"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(outcomeOf(path, document_), refusal("", path, ENOENT));
    }
    EXPECT_EQ(entries(), Texts{});
}

// A file mounted over the target (as containers hand in one file) cannot be
// replaced: the export says so, and both files stay as they were.
TEST_P(TextFileWriterTest, AFileMountedOverTheTargetIsRefusedAsAMountPoint) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    writeFile(path_, "previous", 0644);
    const std::string handedIn = directory_ + "/handed-in";
    writeFile(handedIn, "handed in", 0644);
    const std::string outcome = inChild([&] {
        // A mount namespace of the child's own: the mount ends with it.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(handedIn.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return "no mount: " + std::string(std::strerror(errno));
        }
        return outcomeOf(path_, document_) + "\n" + fileText(path_);
    });
    if (outcome.rfind("no mount: ", 0) == 0) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, refusal(auxcodes::kMountPointNotReplaced, path_, EBUSY) + "\nhanded in");
    EXPECT_EQ(fileText(path_), "previous");
    EXPECT_EQ(fileText(handedIn), "handed in");
    EXPECT_EQ(entries(), (Texts{"doc.json", "handed-in"}));
}

}  // namespace writertest

namespace writertest {

// The writer writes in the folder it looked at: a folder of the path that
// another user exchanges for a link to a third folder between the look and
// the write leaves that third folder as it was, and its owner's file there
// never takes the looks of the file looked at.
TEST_P(TextFileWriterTest, AFolderExchangedForALinkAfterTheLookLeavesTheLinkedFolderAlone) {
    const bool root = ::geteuid() == 0;
    const std::string folder = directory_ + "/udir", linked = directory_ + "/root",
                      link = directory_ + "/swap";
    for (const bool linkedFileExists : {true, false}) {
        SCOPED_TRACE(linkedFileExists ? "the linked folder holds the file"
                                      : "the linked folder holds no file");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(linked.c_str(), 0755), 0);
        ASSERT_EQ(::symlink("root", link.c_str()), 0);
        writeFile(folder + "/cfg.json", "theirs", 0666);
        if (root) {
            ASSERT_EQ(::chown(folder.c_str(), kUser, kGroup), 0);
            ASSERT_EQ(::chown((folder + "/cfg.json").c_str(), kUser, kGroup), 0);
        }
        if (linkedFileExists) writeFile(linked + "/cfg.json", "root's", 0644);

        impexp::TextFileWriter writer((folder + "/cfg.json").c_str());
        if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
            GTEST_SKIP() << "the test folder's filesystem exchanges no names: "
                         << std::strerror(errno);
        }
        writer.write(document_.data(), document_.size());

        // The path now leads through the link: the linked folder is as it was.
        Texts names;
        for (const auto& entry : std::filesystem::directory_iterator(linked)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, linkedFileExists ? Texts{"cfg.json"} : Texts{});
        if (linkedFileExists) {
            EXPECT_EQ(fileText(linked + "/cfg.json"), "root's");
            const struct stat info = statOf(linked + "/cfg.json");
            EXPECT_EQ(info.st_uid, ::geteuid());
            EXPECT_EQ(info.st_mode & 07777, 0644u);
        }
        // The folder looked at (now under the link's name) got the document.
        const std::string written = link + "/cfg.json";
        EXPECT_EQ(fileText(written), document_);
        EXPECT_EQ(statOf(written).st_mode & 07777, 0666u);
        if (root) {
            EXPECT_EQ(statOf(written).st_uid, kUser);
        }

        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(link);
        std::filesystem::remove_all(linked);
    }
}

// Just before the rename the writer finds the name still naming the file it
// looked at, or still free where there was none: a name that another process
// changed meanwhile is left as that process left it, and the export says so.
TEST_P(TextFileWriterTest, ANameChangedBetweenTheLookAndTheWriteIsLeftAsItWas) {
    const std::string other = directory_ + "/other";
    const struct {
        const char* name;
        bool existed;
        std::function<void()> change;
        const char* left;  // what the name holds after the export (null: nothing)
    } cases[] = {
        {"another file renamed over it", true,
         [&] {
             writeFile(other, "another", 0644);
             ASSERT_EQ(::rename(other.c_str(), path_.c_str()), 0);
         },
         "another"},
        {"removed", true, [&] { ASSERT_EQ(::unlink(path_.c_str()), 0); }, nullptr},
        {"made where there was none", false, [&] { writeFile(path_, "another", 0600); },
         "another"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existed) writeFile(path_, "previous", 0644);
        impexp::TextFileWriter writer(path_.c_str());
        c.change();
        EXPECT_EQ(outcomeOf([&] { writer.write(document_.data(), document_.size()); }), refusal(auxcodes::kFileChangedMeanwhile, path_));
        if (c.left != nullptr) {
            EXPECT_EQ(fileText(path_), c.left);
            EXPECT_EQ(entries(), Texts{"doc.json"});
        } else {
            EXPECT_EQ(entries(), Texts{});
        }
        ::unlink(path_.c_str());
    }
}

// A filesystem that has neither the rename that replaces nothing (EINVAL)
// nor hard links (EPERM), as some FUSE filesystems: a new file is made all
// the same, after one more look finds its name free; a name made before
// that look is left as it was.
int withoutNoReplaceRenameOrLinks(ReplacementCall call) {
    if (call == ReplacementCall::renameNoReplace) return EINVAL;
    return call == ReplacementCall::link ? EPERM : 0;
}

TEST_P(TextFileWriterTest, ANewFileIsMadeWithoutTheNoReplaceRenameAndHardLinks) {
    replacementtesting::setFailureHook(withoutNoReplaceRenameOrLinks);
    EXPECT_EQ(outcomeOf(path_, document_), "0");
    EXPECT_EQ(fileText(path_), document_);
    EXPECT_EQ(entries(), Texts{"doc.json"});
    // Over the file now there.
    EXPECT_EQ(outcomeOf(path_, "second"), "0");
    EXPECT_EQ(fileText(path_), "second");
    ASSERT_EQ(::unlink(path_.c_str()), 0);

    impexp::TextFileWriter writer(path_.c_str());
    writeFile(path_, "another", 0600);
    EXPECT_EQ(outcomeOf([&] { writer.write(document_.data(), document_.size()); }),
              refusal(auxcodes::kFileChangedMeanwhile, path_));
    EXPECT_EQ(fileText(path_), "another");
    EXPECT_EQ(entries(), Texts{"doc.json"});
}

// A thread with a file table of its own (unshare) exports while the
// process's table holds another file under the numbers the thread's next
// descriptors take: the target holds the document, the other file is left
// as it was, and nothing else is named.
TEST_P(TextFileWriterTest, AThreadWithItsOwnFileTableWritesItsOwnFile) {
    const std::string other = directory_ + "/other";
    writeFile(other, "other", 0644);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over a file" : "a new file");
        if (existed) writeFile(path_, "previous", 0644);
        std::vector<int> held;
        for (int i = 0; i < 16; ++i) {
            const int descriptor = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            held.push_back(descriptor);
        }
        std::string outcome;
        std::thread([&] {
            if (::unshare(CLONE_FILES) != 0) {
                outcome = "no unshare: " + std::string(std::strerror(errno));
                return;
            }
            for (const int descriptor : held) ::close(descriptor);
            outcome = outcomeOf(path_, document_);
        }).join();
        for (const int descriptor : held) ::close(descriptor);
        ASSERT_EQ(outcome, "0");
        EXPECT_EQ(fileText(path_), document_);
        EXPECT_EQ(fileText(other), "other");
        EXPECT_NE(statOf(path_).st_ino, statOf(other).st_ino);
        EXPECT_EQ(entries(), (Texts{"doc.json", "other"}));
        ::unlink(path_.c_str());
    }
}

// The whole content of the file open as descriptor, read from its start.
std::string contentOf(int descriptor) {
    std::string content;
    char buffer[65536];
    off_t at = 0;
    ssize_t got = 0;
    while ((got = ::pread(descriptor, buffer, sizeof buffer, at)) > 0) {
        content.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return content;
}

// A path that leads through a link of the process folders to a file that no
// name leads to writes the document into that file, opened through the link
// and truncated: the caller reads it through its own descriptor, and nothing
// is made in any folder. The link's text is never followed on its own (a file
// whose name is a removed file's link text, "x (deleted)", stays as it was);
// where it names the file itself, the file is replaced under that name as
// any named file is (the caller's descriptor keeps the old one). A pipe, or
// a descriptor not open, is refused with why.
TEST_P(TextFileWriterTest, AFileWithoutANameIsWrittenThroughItsLink) {
    const std::string removedName = directory_ + "/x";
    const std::string textName = removedName + " (deleted)";
    writeFile(textName, "the other file", 0644);
    // Longer than the document: what is left of it shows a missing truncation.
    const std::string previous = document_ + "and more";
    // Compared whole, described by their sizes (a document is long).
    const auto holds = [](const std::string& content, const std::string& expected) {
        return content == expected ? ::testing::AssertionSuccess()
                                   : ::testing::AssertionFailure()
                                         << content.size() << " bytes, not the "
                                         << expected.size() << " expected";
    };
    enum class Made { removed, memfd, named, pipe, closed };
    const struct {
        const char* name;
        Made made;
        bool asStandardOutput;  // /dev/stdout in a child whose output it is
    } cases[] = {
        {"a removed file", Made::removed, false},
        {"a file made without a name", Made::memfd, false},
        {"a removed file as standard output", Made::removed, true},
        {"a named file", Made::named, false},
        {"a pipe", Made::pipe, false},
        {"a descriptor not open", Made::closed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int descriptor = -1;
        int pipeEnds[2] = {-1, -1};
        // Its link's text: "/memfd:<name> (deleted)", a name the export must
        // not make.
        const std::string memfdName = "doc-" + std::to_string(::getpid());
        const std::string memfdText = "/memfd:" + memfdName + " (deleted)";
        if (c.made == Made::memfd) {
            descriptor = ::memfd_create(memfdName.c_str(), MFD_CLOEXEC);
        } else if (c.made == Made::pipe) {
            ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
            descriptor = pipeEnds[1];
        } else if (c.made == Made::closed) {
            // Above the limit: no descriptor of the process (the export's own
            // among them) has that number.
            rlimit limit{};
            ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
            descriptor = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX - 1)) + 1;
        } else {
            const std::string name = c.made == Made::named ? path_ : removedName;
            descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (c.made == Made::removed) {
                ASSERT_EQ(::unlink(removedName.c_str()), 0);
            }
        }
        if (c.made != Made::closed) {
            ASSERT_GE(descriptor, 0) << std::strerror(errno);
        }
        if (c.made != Made::pipe && c.made != Made::closed) {
            ASSERT_EQ(::write(descriptor, previous.data(), previous.size()),
                      static_cast<ssize_t>(previous.size()));
        }
        const Texts before = entries();
        const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
        std::string outcome;
        if (c.asStandardOutput) {
            outcome = inChild([&] {
                if (::dup2(descriptor, 1) != 1) return std::string("no dup2");
                return outcomeOf("/dev/stdout", document_);
            });
        } else {
            outcome = outcomeOf(path, document_);
        }
        if (c.made == Made::pipe) {
            EXPECT_EQ(outcome, refusal(auxcodes::kNotRegularFile, path));
        } else if (c.made == Made::closed) {
            EXPECT_EQ(outcome, refusal({}, path, ENOENT));
        } else {
            EXPECT_EQ(outcome, "0");
        }
        if (c.made == Made::named) {
            EXPECT_TRUE(holds(contentOf(descriptor), previous)) << "the caller's descriptor";
            EXPECT_TRUE(holds(fileText(path_), document_)) << "the name";
            ::unlink(path_.c_str());
        } else if (c.made != Made::pipe && c.made != Made::closed) {
            EXPECT_TRUE(holds(contentOf(descriptor), document_)) << "the caller's descriptor";
            EXPECT_EQ(entries(), before);
        }
        EXPECT_TRUE(holds(fileText(textName), "the other file")) << "the other file";
        if (c.made == Made::memfd) {
            EXPECT_NE(::access(memfdText.c_str(), F_OK), 0) << memfdText << " was made";
            ::unlink(memfdText.c_str());
        }
        if (c.made == Made::pipe) ::close(pipeEnds[0]);
        if (c.made != Made::closed) ::close(descriptor);
    }
}

}  // namespace writertest
