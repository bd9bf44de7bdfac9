// The reading of a configuration file as other processes see it: what the
// reader opens when the name changes while it is looked at, what a read error
// says, and a system without /proc (which links it follows: with the
// writer's).
#include "impexp/file/TextFileReader.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/ExaminedPath.h"
#include "impexp/file/TextFileWriter.h"
#include "testing/WaitingFifoWriter.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace readertest {

using Texts = std::vector<std::string>;
using Stage = impexp::examinedpathtesting::Stage;

constexpr int32_t kReadingFile = static_cast<int32_t>(0xBFFA0003u);
constexpr int32_t kWritingFile = static_cast<int32_t>(0xBFFA0004u);

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What reading path gives: "read:<content>", or the code and the entries.
std::string readingOf(const std::string& path) {
    std::string text;
    const std::string outcome =
        auxtest::outcomeOf([&] { text = impexp::TextFileReader(path.c_str()).read(); });
    return outcome == "0" ? "read:" + text : outcome;
}

std::string refusal(const std::string& path, const std::string& reason = {}) {
    std::string outcome = std::to_string(kReadingFile);
    if (!reason.empty()) outcome += "\nelaboration:" + reason;
    return outcome + "\nkUsageTypeFilePath=" + path + "/string";
}

// The change the stage hook makes once, at its stage.
Stage changedAt = Stage::folderOpened;
std::function<void()> change;
void changeAtStage(Stage stage) {
    if (stage != changedAt || !change) return;
    const auto once = std::move(change);
    change = nullptr;
    once();
}

// The opening after failedStage fails with failedWith, failuresLeft times.
Stage failedStage = Stage::reopening;
int failedWith = 0;
int failuresLeft = 0;
int openings = 0;
int failAtStage(Stage stage) {
    if (stage != failedStage) return 0;
    ++openings;
    if (failuresLeft == 0) return 0;
    --failuresLeft;
    return failedWith;
}

class TextFileReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Beside the waiting FIFO writers' folders: one filesystem, so that
        // their FIFOs can be linked in here.
        char directory[] = "/tmp/file_readerXXXXXX";
        ASSERT_NE(::mkdtemp(directory), nullptr);
        directory_ = directory;
        path_ = directory_ + "/doc.json";
    }
    void TearDown() override {
        impexp::examinedpathtesting::setStageHook(nullptr);
        impexp::examinedpathtesting::setFailureHook(nullptr);
        change = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // Puts a new name for file over path in one step.
    void renameOver(const std::string& file) const {
        const std::string spare = directory_ + "/spare";
        ASSERT_EQ(::link(file.c_str(), spare.c_str()), 0) << std::strerror(errno);
        ASSERT_EQ(::rename(spare.c_str(), path_.c_str()), 0);
    }

    std::string directory_;
    std::string path_;
};

// The name is renamed over while the reader looks at it: before the look the
// reader reads what the name then names, a whole copy, and refuses a FIFO
// without releasing its waiting writer; after the look it reads the file it
// looked at, whatever came in its place.
TEST_F(TextFileReaderTest, ANameRenamedOverWhileItIsLookedAtGivesAWholeFileOrARefusal) {
    const std::string copy = directory_ + "/copy.json";
    const struct {
        const char* name;
        Stage stage;
        bool fifo;
        const char* expected;  // "copy", "original" or "refused"
    } cases[] = {
        {"a copy, before the look", Stage::folderOpened, false, "copy"},
        {"a FIFO, before the look", Stage::folderOpened, true, "refused"},
        {"a copy, after the look", Stage::reopening, false, "original"},
        {"a FIFO, after the look", Stage::reopening, true, "original"},
    };
    impexp::examinedpathtesting::setStageHook(changeAtStage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, "original");
        writeFile(copy, "copy");
        vutest::WaitingFifoWriter writer;
        ASSERT_TRUE(writer.started());
        changedAt = c.stage;
        change = [&] { renameOver(c.fifo ? writer.path() : copy); };
        const std::string outcome = readingOf(path_);
        EXPECT_EQ(change, nullptr) << "the stage was not reached";
        EXPECT_EQ(outcome, std::string(c.expected) == "refused"
                               ? refusal(path_, auxcodes::kNotRegularFileRead)
                               : "read:" + std::string(c.expected));
        EXPECT_TRUE(writer.waiting());
        ::unlink(path_.c_str());
    }
}

// A filesystem that answers for a file by its name (FUSE) finds the examined
// file no more once a copy was renamed over its name, through /proc too, and
// may miss the name while it is renamed over, or answer for the name it
// opened that the file is gone: the path is looked at again, and read as the
// new look finds it. A file found at a look (its name opened) that cannot be
// opened or looked at to the last look is refused as changed; another error
// is not looked at again.
TEST_F(TextFileReaderTest, AFileThatVanishesBeforeItIsOpenedIsLookedAtAgain) {
    const std::string copy = directory_ + "/copy.json";
    constexpr int kAlways = 1000;
    const struct {
        const char* name;
        Stage stage;
        int error;
        int failures;
        bool renamed;  // a copy renamed over the name at the reopening
        std::string expected;
    } cases[] = {
        {"the reopen answers ENOENT once", Stage::reopening, ENOENT, 1, true, "read:copy"},
        {"the reopen answers ESTALE once", Stage::reopening, ESTALE, 1, true, "read:copy"},
        {"the look answers ENOENT once", Stage::folderOpened, ENOENT, 1, false, "read:original"},
        {"the look answers ESTALE twice", Stage::folderOpened, ESTALE, 2, false, "read:original"},
        {"the reopen answers ENOENT always", Stage::reopening, ENOENT, kAlways, false,
         refusal(path_, auxcodes::kFileChangedBeforeRead)},
        {"the look answers ENOENT always", Stage::folderOpened, ENOENT, kAlways, false,
         refusal(path_, std::strerror(ENOENT))},
        {"the look's status answers ENOENT always", Stage::nameOpened, ENOENT, kAlways, false,
         refusal(path_, auxcodes::kFileChangedBeforeRead)},
        {"the reopen answers EACCES", Stage::reopening, EACCES, kAlways, false,
         refusal(path_, std::strerror(EACCES))},
    };
    impexp::examinedpathtesting::setStageHook(changeAtStage);
    impexp::examinedpathtesting::setFailureHook(failAtStage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, "original");
        writeFile(copy, "copy");
        changedAt = Stage::reopening;
        if (c.renamed) change = [&] { renameOver(copy); };
        failedStage = c.stage;
        failedWith = c.error;
        failuresLeft = c.failures;
        openings = 0;
        EXPECT_EQ(readingOf(path_), c.expected);
        EXPECT_EQ(change, nullptr);
        change = nullptr;
        if (c.error == EACCES) {
            EXPECT_EQ(openings, 1);
        } else {
            EXPECT_GT(openings, std::min(c.failures, 2));
        }
        ::unlink(path_.c_str());
    }
}

// Why a path is not read is in the text: the system's reason for a name
// that names nothing, the sentence for a name that names no regular file,
// among them a pipe reached through /proc (standard input fed by a pipe),
// which is left unread.
TEST_F(TextFileReaderTest, WhyAPathIsNotReadIsInTheText) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::write(pipeEnds[1], "{", 1), 1);
    // Standard input fed by the pipe for the test's span, then put back.
    const int input = ::dup(0);
    ASSERT_GE(input, 0);
    ASSERT_EQ(::dup2(pipeEnds[0], 0), 0);
    const std::string missingFolder = directory_ + "/missing/doc.json";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {path_, std::strerror(ENOENT)},
        {missingFolder, std::strerror(ENOENT)},
        {"", std::strerror(ENOENT)},
        {directory_, auxcodes::kNotRegularFileRead},
        {directory_ + "/", auxcodes::kNotRegularFileRead},
        {"/dev/null", auxcodes::kNotRegularFileRead},
        {"/dev/stdin", auxcodes::kNotRegularFileRead},
        {"/proc/self/fd/" + std::to_string(pipeEnds[0]), auxcodes::kNotRegularFileRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(readingOf(c.path), refusal(c.path, c.reason));
    }
    ASSERT_EQ(::dup2(input, 0), 0);
    ::close(input);
    char left = 0;
    EXPECT_EQ(::read(pipeEnds[0], &left, 1), 1) << "the pipe was read";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A path that leads through a link of the process folders to a file with no
// name that leads to it is read through the link, from its start, whatever
// the caller's descriptor has done with it; the link's text is never followed
// on its own: a removed file and a file made without a name (memfd) as
// /proc/self/fd/N, a removed file as /dev/stdin, and a removed file beside a
// file whose name is the removed one's link text ("x (deleted)"), which is
// left unread.
TEST_F(TextFileReaderTest, AFileWithoutANameIsReadThroughItsLink) {
    const std::string document = "{\"attributes\": []}";
    const std::string removedName = directory_ + "/x";
    const std::string textName = removedName + " (deleted)";
    writeFile(textName, "the other file");
    enum class Made { removed, memfd };
    const struct {
        const char* name;
        Made made;
        bool asStandardInput;
    } cases[] = {
        {"a removed file", Made::removed, false},
        {"a file made without a name", Made::memfd, false},
        {"a removed file as standard input", Made::removed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int descriptor = -1;
        if (c.made == Made::memfd) {
            descriptor = ::memfd_create("doc", MFD_CLOEXEC);
        } else {
            descriptor = ::open(removedName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_EQ(::unlink(removedName.c_str()), 0);
        }
        ASSERT_GE(descriptor, 0) << std::strerror(errno);
        // Written by the caller, who leaves its offset at the end.
        ASSERT_EQ(::write(descriptor, document.data(), document.size()),
                  static_cast<ssize_t>(document.size()));
        std::string path = "/proc/self/fd/" + std::to_string(descriptor);
        const int input = c.asStandardInput ? ::dup(0) : -1;
        if (c.asStandardInput) {
            ASSERT_GE(input, 0);
            ASSERT_EQ(::dup2(descriptor, 0), 0);
            path = "/dev/stdin";
        }
        EXPECT_EQ(readingOf(path), "read:" + document);
        if (c.asStandardInput) {
            ASSERT_EQ(::dup2(input, 0), 0);
            ::close(input);
        }
        ::close(descriptor);
        EXPECT_EQ(fileText(textName), "the other file");
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"x (deleted)"});
}

// A read that fails gives the system's reason: the memory file of a process
// is a regular file whose first page is not mapped.
TEST_F(TextFileReaderTest, AReadErrorGivesTheSystemsReason) {
    const std::string path = "/proc/self/mem";
    const std::string outcome = readingOf(path);
    if (outcome.find("\ncomment:") == std::string::npos) GTEST_SKIP() << "no memory file to open: " << outcome;
    EXPECT_EQ(outcome, std::to_string(kReadingFile) + "\ncomment:Failed to read file\nelaboration:" +
                           std::strerror(EIO) + "\nkUsageTypeFilePath=" + path + "/string");
}

// Without /proc (a mount namespace of a thread of its own, with an empty
// folder mounted over it) the examined file is opened anew by its name: a
// file is read; a whole copy renamed over it after the look is read, as a
// new look would find it, a FIFO or nothing refused; the export refuses any
// other file, a FIFO or nothing in its place with the sentence that says so
// (and takes nothing from it), and where the kernel checks no descriptor's
// access (ENOENT), a file renamed over before that check as well; and an
// export still keeps the file's user attributes.
TEST_F(TextFileReaderTest, WithoutProcTheNameIsOpenedAnewAndOnlyARegularFileIsKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    writeFile(path_, "original");
    const bool attributes = ::setxattr(path_.c_str(), "user.comment", "kept", 4, 0) == 0;
    const std::string fifo = directory_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string copy = directory_ + "/copy.json";
    std::string mounted, read, fifoRead, copyRead, removedRead, copyExported, fifoExported,
        removedExported, uncheckedExported, exported;
    std::thread([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            mounted = "no mount: " + std::string(std::strerror(errno));
            return;
        }
        read = readingOf(path_);
        impexp::examinedpathtesting::setStageHook(changeAtStage);
        changedAt = Stage::reopening;
        change = [&] { renameOver(fifo); };
        fifoRead = readingOf(path_);
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        writeFile(copy, "copy");
        change = [&] { renameOver(copy); };
        copyRead = readingOf(path_);
        change = [&] { ::unlink(path_.c_str()); };
        removedRead = readingOf(path_);
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        change = [&] { renameOver(copy); };
        copyExported = auxtest::outcomeOf([&] { impexp::TextFileWriter writer(path_.c_str()); });
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        change = [&] { renameOver(fifo); };
        fifoExported = auxtest::outcomeOf([&] { impexp::TextFileWriter writer(path_.c_str()); });
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        change = [&] { ::unlink(path_.c_str()); };
        removedExported =
            auxtest::outcomeOf([&] { impexp::TextFileWriter writer(path_.c_str()); });
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        changedAt = Stage::accessChecking;
        change = [&] { renameOver(copy); };
        impexp::examinedpathtesting::setFailureHook(failAtStage);
        failedStage = Stage::accessChecking;
        failedWith = ENOENT;
        failuresLeft = 1;
        uncheckedExported =
            auxtest::outcomeOf([&] { impexp::TextFileWriter writer(path_.c_str()); });
        impexp::examinedpathtesting::setFailureHook(nullptr);
        changedAt = Stage::reopening;
        impexp::examinedpathtesting::setStageHook(nullptr);
        ::unlink(path_.c_str());
        writeFile(path_, "original");
        if (attributes) ::setxattr(path_.c_str(), "user.comment", "kept", 4, 0);
        try {
            impexp::TextFileWriter writer(path_.c_str());
            writer.write("new", 3);
            exported = "0";
        } catch (const vuerr::ExceptionBase& error) {
            exported = std::to_string(error.code());
        }
    }).join();
    if (!mounted.empty()) GTEST_SKIP() << mounted;
    EXPECT_EQ(read, "read:original");
    EXPECT_EQ(fifoRead, refusal(path_, auxcodes::kNotRegularFileRead));
    EXPECT_EQ(copyRead, "read:copy");
    EXPECT_EQ(removedRead, refusal(path_, auxcodes::kFileChangedBeforeRead));
    const std::string changed = std::to_string(kWritingFile) + "\nelaboration:" +
                                auxcodes::kFileChangedMeanwhile + "\nkUsageTypeFilePath=" + path_ +
                                "/string";
    EXPECT_EQ(copyExported, changed);
    EXPECT_EQ(fifoExported, changed);
    EXPECT_EQ(removedExported, changed);
    EXPECT_EQ(uncheckedExported, changed);
    EXPECT_EQ(exported, "0");
    EXPECT_EQ(fileText(path_), "new");
    if (attributes) {
        char value[16] = "";
        EXPECT_EQ(::getxattr(path_.c_str(), "user.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
}

}  // namespace readertest
