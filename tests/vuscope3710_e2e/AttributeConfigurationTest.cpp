// Export, import, save and restore of a session's attribute configuration
// through the driver library's exports, on simulated sessions: the driver
// reaches the auxiliary library, which reads the values back through the
// driver's getters.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "testing/AclBytes.h"
#include "testing/WaitingFifoWriter.h"
#include "vuDavuv3710.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr ViStatus kBufferTooSmall = static_cast<ViStatus>(0xBFFA87B5u);
constexpr ViStatus kInvalidText = static_cast<ViStatus>(0xBFFA87B6u);
constexpr ViStatus kInvalidParameter = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kFileWriteFailed = static_cast<ViStatus>(0xBFFA0004u);
constexpr ViStatus kFileOpenFailed = static_cast<ViStatus>(0xBFFA0003u);

class AttributeConfiguration : public ::testing::Test {
  protected:
    void SetUp() override {
        vi_ = open("PXI1Slot4");
        // A new folder of its own (a name another user cannot have planted).
        std::string pattern = (fs::temp_directory_path() / "vuscope3710_e2e_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        for (ViSession vi : opened_) EXPECT_EQ(vuDavuv3710_close(vi), 0);
        fs::remove_all(directory_);
    }

    ViSession open(const char* resource) {
        ViSession vi = VI_NULL;
        const ViStatus status =
            vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_TRUE, kSimulated3710, &vi);
        EXPECT_EQ(status, 0) << errorText(VI_NULL);
        if (status >= 0) opened_.push_back(vi);
        return vi;
    }

    static void configure(ViSession vi, ViReal64 range, const char* source) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, range), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, source), 0)
            << errorText(vi);
    }
    static ViReal64 range(ViSession vi) {
        ViReal64 value = -1;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &value), 0);
        return value;
    }
    static std::string source(ViSession vi) {
        ViChar value[256] = "";
        EXPECT_EQ(vuDavuv3710_GetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, sizeof value, value), 0);
        return value;
    }

    // The whole document through the size query and the copy.
    static std::string exportBuffer(ViSession vi) {
        const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
        EXPECT_GT(needed, 1) << errorText(vi);
        if (needed <= 1) return {};
        std::vector<ViInt8> buffer(static_cast<size_t>(needed), 'x');
        EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0);
        EXPECT_EQ(buffer.back(), 0);
        return std::string(reinterpret_cast<const char*>(buffer.data()));
    }
    static ViStatus importBuffer(ViSession vi, std::string text, ViInt32 size) {
        return vuDavuv3710_ImportAttributeConfigurationBuffer(vi, size,
                                                              reinterpret_cast<ViInt8*>(text.data()));
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ViSession vi_ = VI_NULL;
    std::vector<ViSession> opened_;
    fs::path directory_;
};

TEST_F(AttributeConfiguration, BufferExportSizes) {
    configure(vi_, 2.0, "1");
    const std::string text = exportBuffer(vi_);
    ASSERT_FALSE(text.empty());
    const auto needed = static_cast<ViInt32>(text.size() + 1);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 0, nullptr), needed);

    // one byte short: refused, the buffer untouched
    std::vector<ViInt8> small(static_cast<size_t>(needed - 1), 'x');
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, needed - 1, small.data()), kBufferTooSmall);
    EXPECT_EQ(small, std::vector<ViInt8>(small.size(), 'x'));

    std::vector<ViInt8> buffer(4, 'x');
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, -1, buffer.data()), kInvalidParameter);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 4, nullptr), kInvalidParameter);
    EXPECT_EQ(buffer, std::vector<ViInt8>(4, 'x'));
}

// The document holds the value set (2 V), not the range the device coerced it
// to; importing it sets that value again.
TEST_F(AttributeConfiguration, BufferRoundTripRestoresTheValuesSet) {
    configure(vi_, 2.0, "1");
    const ViReal64 coerced = range(vi_);
    const std::string text = exportBuffer(vi_);
    EXPECT_NE(text.find("\"value\": 2.0"), std::string::npos) << text;

    configure(vi_, 10.0, "0");
    ASSERT_EQ(importBuffer(vi_, text, static_cast<ViInt32>(text.size() + 1)), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), coerced);
    EXPECT_EQ(source(vi_), "1");

    // the exact length without the NUL imports the same document
    configure(vi_, 10.0, "0");
    ASSERT_EQ(importBuffer(vi_, text, static_cast<ViInt32>(text.size())), 0) << errorText(vi_);
    EXPECT_EQ(source(vi_), "1");
}

TEST_F(AttributeConfiguration, BufferImportRefusesBadSizesAndText) {
    configure(vi_, 2.0, "1");
    EXPECT_EQ(importBuffer(vi_, "{}", 0), kInvalidText);
    EXPECT_EQ(importBuffer(vi_, "{}", -1), kInvalidParameter);
    EXPECT_EQ(importBuffer(vi_, "not a document", 14), kInvalidText);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi_, 4, nullptr), kInvalidParameter);
}

// A configuration exported from one instrument imports into another.
TEST_F(AttributeConfiguration, DocumentOfOneSessionImportsIntoAnother) {
    configure(vi_, 5.0, "1");
    const std::string text = exportBuffer(vi_);
    const ViSession other = open("PXI1Slot5");
    ASSERT_NE(other, VI_NULL);
    configure(other, 1.0, "0");
    ASSERT_EQ(importBuffer(other, text, static_cast<ViInt32>(text.size() + 1)), 0) << errorText(other);
    EXPECT_EQ(range(other), 5.0);
    EXPECT_EQ(source(other), "1");
}

TEST_F(AttributeConfiguration, FileRoundTripAndFileErrors) {
    const fs::path file = directory_ / "configuration.json";
    {
        std::ofstream previous(file);
        previous << "an older file, longer than nothing";
    }
    configure(vi_, 5.0, "1");
    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, file.c_str()), 0) << errorText(vi_);
    const std::string written = read(file);
    EXPECT_EQ(written.rfind("{", 0), 0u) << written;
    EXPECT_EQ(written.find("an older file"), std::string::npos);

    configure(vi_, 1.0, "0");
    ASSERT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, file.c_str()), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");

    const fs::path missing = directory_ / "missing" / "configuration.json";
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, missing.c_str()), kFileWriteFailed);
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, nullptr), kInvalidParameter);
    // failed exports changed no setting and left the written file as it was
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
    EXPECT_EQ(read(file), written);

    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, missing.c_str()), kFileOpenFailed);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, directory_.c_str()), kFileOpenFailed);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, nullptr), kInvalidParameter);
    const fs::path empty = directory_ / "empty.json";
    std::ofstream{empty};
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, empty.c_str()), kInvalidText);
}

// Why a file is refused reaches the caller's error text: here the size limit
// of an import.
TEST_F(AttributeConfiguration, TheImportSizeLimitIsInTheErrorText) {
    const fs::path large = directory_ / "large.json";
    std::ofstream{large};
    fs::resize_file(large, 16 * 1024 * 1024 + 1);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, large.c_str()), kFileOpenFailed);
    const std::string text = errorText(vi_);
    EXPECT_NE(text.find("Maximum Value: 16777216"), std::string::npos) << text;
    EXPECT_NE(text.find("larger than a configuration file may be"), std::string::npos) << text;
    EXPECT_NE(text.find(large.string()), std::string::npos) << text;
}

// The import reads and checks the whole document before it resets anything:
// a document that cannot be read leaves every setting as it was.
TEST_F(AttributeConfiguration, AnImportOfADocumentThatCannotBeReadKeepsEverySetting) {
    configure(vi_, 10.0, "1");
    std::string text = exportBuffer(vi_);
    std::string truncated = text.substr(0, text.size() / 2);
    const fs::path large = directory_ / "large.json", cut = directory_ / "truncated.json";
    std::ofstream{large};
    fs::resize_file(large, 16 * 1024 * 1024 + 1);
    std::ofstream(cut) << truncated;
    std::string notJson = "not a document";
    const struct {
        const char* name;
        std::function<ViStatus()> import;
        ViStatus expected;
    } cases[] = {
        {"missing file",
         [&] { return vuDavuv3710_ImportAttributeConfigurationFile(vi_, (directory_ / "missing.json").c_str()); },
         kFileOpenFailed},
        {"folder", [&] { return vuDavuv3710_ImportAttributeConfigurationFile(vi_, directory_.c_str()); },
         kFileOpenFailed},
        {"file of 16 MiB + 1", [&] { return vuDavuv3710_ImportAttributeConfigurationFile(vi_, large.c_str()); },
         kFileOpenFailed},
        {"truncated file", [&] { return vuDavuv3710_ImportAttributeConfigurationFile(vi_, cut.c_str()); },
         kInvalidText},
        {"truncated buffer",
         [&] { return importBuffer(vi_, truncated, static_cast<ViInt32>(truncated.size())); }, kInvalidText},
        {"text that is not JSON",
         [&] { return importBuffer(vi_, notJson, static_cast<ViInt32>(notJson.size())); }, kInvalidText},
        {"empty buffer", [&] { return importBuffer(vi_, text, 0); }, kInvalidText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(vi_, 10.0, "1");
        EXPECT_EQ(c.import(), c.expected);
        vuDavuv3710_ClearError(vi_);
        EXPECT_EQ(range(vi_), 10.0);
        EXPECT_EQ(source(vi_), "1");
        ViBoolean set = VI_FALSE;
        EXPECT_EQ(vuDavuv3710_AttributeWasSetByUser(vi_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &set), 0);
        EXPECT_EQ(set, VI_TRUE);
    }
}

// What a path names is examined without opening it: a FIFO is refused by
// the export and the import, and a writer that waits for its reader is not
// released.
TEST_F(AttributeConfiguration, AFifoIsRefusedByExportAndImportWithoutReleasingItsWriter) {
    const struct {
        const char* name;
        ViStatus (*transfer)(ViSession, ViConstString);
        ViStatus expected;
    } transfers[] = {{"export", vuDavuv3710_ExportAttributeConfigurationFile, kFileWriteFailed},
                     {"import", vuDavuv3710_ImportAttributeConfigurationFile, kFileOpenFailed}};
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.name);
        vutest::WaitingFifoWriter writer;
        ASSERT_TRUE(writer.started());
        EXPECT_EQ(t.transfer(vi_, writer.path().c_str()), t.expected);
        EXPECT_TRUE(writer.waiting());
        vuDavuv3710_ClearError(vi_);
    }
}

// Another user's link in a sticky folder that everyone may write to is
// refused with the reason by the export, before anything is made where it
// points, and by the import, to a private document of this process's user,
// every setting kept.
TEST_F(AttributeConfiguration, AnotherUsersLinkInAStickyFolderIsRefusedByExportAndImport) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const fs::path shared = directory_ / "shared", hidden = directory_ / "private";
    fs::create_directories(shared);
    fs::create_directories(hidden);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(hidden.c_str(), 0700), 0);
    const fs::path link = shared / "configuration.json", named = hidden / "secret.json";
    fs::create_symlink(named, link);
    ASSERT_EQ(::lchown(link.c_str(), 1000, 1000), 0);
    configure(vi_, 5.0, "1");
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, link.c_str()), kFileWriteFailed);
    std::string text = errorText(vi_);
    EXPECT_NE(text.find("symbolic link of another user"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(named));
    EXPECT_TRUE(fs::is_symlink(link));

    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, named.c_str()), 0) << errorText(vi_);
    configure(vi_, 10.0, "0");
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, link.c_str()), kFileOpenFailed);
    text = errorText(vi_);
    EXPECT_NE(text.find("symbolic link of another user"), std::string::npos) << text;
    EXPECT_EQ(range(vi_), 10.0);
    EXPECT_EQ(source(vi_), "0");
}

// In a folder that other users share, an export keeps the file's access ACL
// (the user it lets in still reads the file) and another user's file that
// has the form of an export's temporary file.
TEST_F(AttributeConfiguration, AnExportKeepsTheFilesAclAndOtherUsersFilesBesideIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(directory_.c_str(), 01777), 0);
    const fs::path file = directory_ / "configuration.json";
    const fs::path theirs = directory_ / ".vuDavuv3710_aux-0123456789abcdef.tmp";
    std::ofstream(file) << "previous";
    std::ofstream(theirs) << "theirs";
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 1000, 1000), 0);
    const std::string acl = vutest::aclBytes(6, 1000, 6, 0);
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "the test folder's filesystem refuses an ACL: " << std::strerror(errno);
    }
    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, file.c_str()), 0) << errorText(vi_);
    std::string kept(acl.size() + 64, '\0');
    const ssize_t size = ::getxattr(file.c_str(), "system.posix_acl_access", kept.data(), kept.size());
    kept.resize(size < 0 ? 0 : static_cast<size_t>(size));
    EXPECT_EQ(kept, acl);
    EXPECT_EQ(read(theirs), "theirs");
    EXPECT_EQ(read(file).rfind("{", 0), 0u);
}

// The reason of a system call that fails while the new file is written
// reaches the caller's error text beside the path: here a write beyond the
// process's file size limit.
TEST_F(AttributeConfiguration, AFailedWriteGivesTheSystemsReasonInTheErrorText) {
    const fs::path file = directory_ / "configuration.json";
    std::ofstream(file) << "previous";
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit small = limit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ViStatus status = vuDavuv3710_ExportAttributeConfigurationFile(vi_, file.c_str());
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(status, kFileWriteFailed);
    const std::string text = errorText(vi_);
    EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_EQ(read(file), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

// Why a file cannot be written or read reaches the error text, the specific
// reason first and the system's text after it (with no advice before it that
// the reason may contradict): a target on a read-only mount
// (a file mounted over it, read-only or not, and a folder mounted read-only)
// and a read error. The mounts are made in a thread's mount namespace of its
// own.
TEST_F(AttributeConfiguration, TheReasonAFileCannotBeWrittenOrReadIsInTheErrorText) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    const std::string target = (directory_ / "configuration.json").string();
    const std::string handedIn = (directory_ / "handed-in").string();
    const std::string locked = (directory_ / "locked").string();
    fs::create_directories(locked);
    std::ofstream(locked + "/configuration.json") << "previous";
    const std::string mountPoint =
        "Something is mounted over the file (a bind mount, as containers hand in single files): a "
        "file that is a mount point cannot be replaced. ";
    const struct {
        const char* name;
        std::string path;
        std::string mountedFrom;
        std::string mountPoint;
        bool readOnly;
        std::string reason;
    } cases[] = {
        {"a file mounted read-only over the target", target, handedIn, target, true,
         mountPoint + std::strerror(EROFS)},
        {"a file mounted over the target", target, handedIn, target, false,
         mountPoint + std::strerror(EBUSY)},
        {"a file in a folder mounted read-only", locked + "/configuration.json", locked, locked, true,
         std::strerror(EROFS)},
        {"a new file in a folder mounted read-only", locked + "/new.json", locked, locked, true,
         std::string("The folder does not allow this process to create a file: an export writes the "
                     "new document to a file beside the old one and renames it over the old one. ") +
             std::strerror(EROFS)},
    };
    configure(vi_, 5.0, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target) << "previous";
        std::ofstream(handedIn) << "handed in";
        ViStatus status = 0;
        std::string text, mounted;
        std::thread([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(c.mountedFrom.c_str(), c.mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                (c.readOnly &&
                 ::mount(nullptr, c.mountPoint.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
                mounted = "no mount: " + std::string(std::strerror(errno));
                return;
            }
            status = vuDavuv3710_ExportAttributeConfigurationFile(vi_, c.path.c_str());
            text = errorText(vi_);
        }).join();
        if (!mounted.empty()) GTEST_SKIP() << mounted;
        EXPECT_EQ(status, kFileWriteFailed);
        EXPECT_EQ(text, "The configuration file cannot be written.\n\n" + c.reason + "\nFile Path: " + c.path);
        EXPECT_EQ(read(target), "previous");
        EXPECT_EQ(read(handedIn), "handed in");
        EXPECT_EQ(read(locked + "/configuration.json"), "previous");
    }
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, "/proc/self/mem"), kFileOpenFailed);
    const std::string text = errorText(vi_);
    EXPECT_EQ(text, "The configuration file cannot be read.\n\n" + std::string(std::strerror(EIO)) +
                        "\nFile Path: /proc/self/mem");
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
}

TEST_F(AttributeConfiguration, SaveAndRestore) {
    configure(vi_, 5.0, "1");
    EXPECT_EQ(vuDavuv3710_RestoreAttributes(vi_), kInvalidText);
    EXPECT_EQ(range(vi_), 5.0);

    ASSERT_EQ(vuDavuv3710_SaveAttributes(vi_), 0) << errorText(vi_);
    configure(vi_, 1.0, "0");
    ASSERT_EQ(vuDavuv3710_RestoreAttributes(vi_), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
    // a second restore gives the same state
    ASSERT_EQ(vuDavuv3710_RestoreAttributes(vi_), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
}

// After close the session is gone for the driver and the auxiliary library.
TEST_F(AttributeConfiguration, ClosedSessionIsRefused) {
    const ViSession other = open("PXI1Slot6");
    ASSERT_NE(other, VI_NULL);
    ASSERT_EQ(vuDavuv3710_close(other), 0);
    opened_.pop_back();
    EXPECT_LT(vuDavuv3710_SaveAttributes(other), 0);
    EXPECT_LT(vuDavuv3710_ExportAttributeConfigurationBuffer(other, 0, nullptr), 0);
    vuDavuv3710_ClearErrorInfo(VI_NULL);
}

// Exports on two sessions run side by side, and a session closed while
// another thread exports from it ends that thread's calls with an error, never
// a crash or a document of a freed session.
TEST_F(AttributeConfiguration, ConcurrentExportsAndCloseDuringExports) {
    const ViSession other = open("PXI1Slot7");
    ASSERT_NE(other, VI_NULL);
    configure(vi_, 5.0, "1");
    configure(other, 1.0, "0");
    const std::string first = exportBuffer(vi_);
    const std::string second = exportBuffer(other);

    auto exportRepeatedly = [](ViSession vi, const std::string& expected, bool untilFailure) {
        for (int i = 0; i < 20 || untilFailure; ++i) {
            std::vector<ViInt8> buffer(expected.size() + 64, 'x');
            const ViStatus status =
                vuDavuv3710_ExportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(buffer.size()), buffer.data());
            if (status != 0) return status;
            const std::string text(reinterpret_cast<const char*>(buffer.data()));
            // only the time stamp may differ from the first export
            EXPECT_EQ(text.size(), expected.size());
            EXPECT_EQ(text.substr(text.find("\"session\"")), expected.substr(expected.find("\"session\"")));
        }
        return ViStatus{0};
    };
    std::thread side([&] { EXPECT_EQ(exportRepeatedly(vi_, first, false), 0); });
    EXPECT_EQ(exportRepeatedly(other, second, false), 0);
    side.join();

    ViStatus ended = 0;
    std::thread exporter([&] { ended = exportRepeatedly(other, second, true); });
    EXPECT_EQ(vuDavuv3710_close(other), 0);
    opened_.erase(std::find(opened_.begin(), opened_.end(), other));
    exporter.join();
    EXPECT_LT(ended, 0);
    vuDavuv3710_ClearErrorInfo(VI_NULL);
}

// A measurement request writes the fetch position (and a channel's other
// channel) for its own fetches: on both devices, in a fresh session of two
// records, the export after it is the one before, so that nothing the
// program did not set is taken as its own by an export and an import.
class MeasurementRequestsSetNothing : public OnTestDevice {};

TEST_P(MeasurementRequestsSetNothing, TheExportAfterARequestIsTheOneBefore) {
    enum class Call { SizeQuestion, StatisticsOverTwoRecords, ArrayOfTwoChannels };
    const auto configured = [](ViSession vi) {
        EXPECT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                                1.0, VI_TRUE),
                  0)
            << errorText(vi);
        EXPECT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, 1000, 0.0, 2, VI_TRUE), 0)
            << errorText(vi);
        EXPECT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    };
    // The document without its time stamp.
    const auto settings = [](ViSession vi) {
        const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
        EXPECT_GT(needed, 1) << errorText(vi);
        if (needed <= 1) return std::string();
        std::vector<ViInt8> buffer(static_cast<size_t>(needed), 'x');
        EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0);
        const std::string text(reinterpret_cast<const char*>(buffer.data()));
        const size_t session = text.find("\"session\"");
        return session == std::string::npos ? text : text.substr(session);
    };
    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    for (const Call call : {Call::SizeQuestion, Call::StatisticsOverTwoRecords, Call::ArrayOfTwoChannels}) {
        SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)));
        TestDeviceSession session(GetParam());
        vi = session.vi;
        ASSERT_NE(vi, VI_NULL);
        configured(vi);
        const std::string before = settings(vi);
        if (call == Call::SizeQuestion) {
            ViInt32 size = 0;
            EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_ARRAY_AVERAGE, &size), 0)
                << errorText(vi);
        } else if (call == Call::StatisticsOverTwoRecords) {
            ViReal64 value[2], mean[2], stdev[2], min[2], max[2];
            ViInt32 count[2];
            EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, value,
                                                        mean, stdev, min, max, count),
                      0)
                << errorText(vi);
        } else {
            std::vector<ViReal64> values(4 * 1000);
            vu3710API_WaveformInfo info[4];
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0,1", 5.0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                        1000, values.data(), info),
                      0)
                << errorText(vi);
        }
        EXPECT_EQ(settings(vi), before);
        vi = VI_NULL;
    }
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, MeasurementRequestsSetNothing,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
