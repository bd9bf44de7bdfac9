// Long races of configuration files, run only with VU_SOAK=1 in the
// environment (outside the CI gate):
//   VU_SOAK=1 build/test/tests/vuscope3710_e2e_tests --gtest_filter='AttributeConfigurationSoak.*'
// (as root for the race with another user). Exports and imports alternate
// between the driver's functions and the auxiliary library's, on one
// simulated session.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"

namespace configurationsoak {

namespace fs = std::filesystem;

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr uid_t kUser = 1000;
constexpr gid_t kGroup = 1000;

using FileTransfer = ViStatus (*)(ViSession, ViConstString);

// The auxiliary library's function of that name, as the driver loaded it.
FileTransfer auxiliary(const char* name) {
    return reinterpret_cast<FileTransfer>(::dlsym(RTLD_DEFAULT, name));
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AttributeConfigurationSoak : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("VU_SOAK") == nullptr) {
            GTEST_SKIP() << "a soak: set VU_SOAK=1 to run it";
        }
        ::alarm(1200);
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot4"), VI_FALSE, VI_TRUE,
                                              kSimulated3710, &vi_),
                  0)
            << errorText(VI_NULL);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0), 0);
        exports_[1] = auxiliary("vuDavuv3710_aux_ExportAttributeConfigurationFile");
        imports_[1] = auxiliary("vuDavuv3710_aux_ImportAttributeConfigurationFile");
        ASSERT_NE(exports_[1], nullptr);
        ASSERT_NE(imports_[1], nullptr);
        std::string pattern = (fs::temp_directory_path() / "vuscope3710_soak_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        if (vi_ != VI_NULL) {
            EXPECT_EQ(vuDavuv3710_close(vi_), 0);
        }
        std::error_code ignored;
        if (!directory_.empty()) fs::remove_all(directory_, ignored);
        ::alarm(0);
    }

    ViSession vi_ = VI_NULL;
    FileTransfer exports_[2] = {vuDavuv3710_ExportAttributeConfigurationFile, nullptr};
    FileTransfer imports_[2] = {vuDavuv3710_ImportAttributeConfigurationFile, nullptr};
    fs::path directory_;
};

// Another user keeps exchanging its folder, which holds its own 0666 file,
// with a link to root's folder, which holds root's own file, while root
// exports to the file in that user's folder: root's folder never gets a file
// of that user's or one made through the link, and root's file never takes
// the user's owner or mode (exports refused because the name changed are
// counted, not failures).
TEST_F(AttributeConfigurationSoak, ExportsWhileAnotherUserExchangesTheFolderGiveNothingAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr int kExports = 400;
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);  // for the other user to reach its folder
    for (const bool sticky : {true, false}) {
        SCOPED_TRACE(sticky ? "in a sticky folder everyone may write to" : "in the user's folder");
        const fs::path parent = directory_ / (sticky ? "shared" : "users");
        fs::create_directories(parent);
        ASSERT_EQ(::chmod(parent.c_str(), sticky ? 01777 : 0755), 0);
        if (!sticky) {
            ASSERT_EQ(::chown(parent.c_str(), kUser, kGroup), 0);
        }
        const fs::path folder = parent / "udir", link = parent / "swap", roots = directory_ / "root";
        fs::create_directories(folder);
        fs::create_directories(roots);
        ASSERT_EQ(::chmod(roots.c_str(), 0755), 0);
        std::ofstream(folder / "cfg.json") << "theirs";
        ASSERT_EQ(::chmod((folder / "cfg.json").c_str(), 0666), 0);
        std::ofstream(roots / "cfg.json") << "root's";
        ASSERT_EQ(::chmod((roots / "cfg.json").c_str(), 0644), 0);
        fs::create_symlink(roots, link);
        for (const fs::path& owned : {folder, folder / "cfg.json", link}) {
            ASSERT_EQ(::lchown(owned.c_str(), kUser, kGroup), 0);
        }

        const pid_t exchanger = ::fork();
        ASSERT_GE(exchanger, 0);
        if (exchanger == 0) {
            ::alarm(1200);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0) {
                ::_exit(2);
            }
            for (;;) {
                if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) !=
                    0) {
                    ::_exit(3);
                }
            }
        }
        int refused = 0, given = 0, made = 0;
        const std::string path = (folder / "cfg.json").string();
        for (int i = 0; i < kExports; ++i) {
            const ViStatus status = exports_[i % 2](vi_, path.c_str());
            if (status != 0) {
                ++refused;
                vuDavuv3710_ClearError(vi_);
            }
            struct stat info {};
            if (::lstat((roots / "cfg.json").c_str(), &info) == 0 &&
                (info.st_uid != 0 || (info.st_mode & 07777) != 0644)) {
                ++given;  // and root's file is root's again for the next export
                fs::remove(roots / "cfg.json");
                std::ofstream(roots / "cfg.json") << "root's";
                ::chmod((roots / "cfg.json").c_str(), 0644);
            }
            for (const auto& entry : fs::directory_iterator(roots)) {
                if (entry.path().filename() != "cfg.json") ++made;
            }
        }
        ::kill(exchanger, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(exchanger, &status, 0), exchanger);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the exchanger ended by itself: " << status;
        EXPECT_EQ(given, 0) << "exports that gave root's file to another user";
        EXPECT_EQ(made, 0) << "files made in root's folder";
        RecordProperty("refused", refused);
        std::printf("%s: %d of %d exports refused\n", sticky ? "sticky" : "user's", refused,
                    kExports);
        std::error_code ignored;
        fs::remove_all(parent, ignored);
        fs::remove_all(roots, ignored);
    }
}

// A name that always holds a whole document, replaced by renames of whole
// copies or by exports of another session, imports every time.
TEST_F(AttributeConfigurationSoak, ImportsOfANameThatRenamesReplaceAllSucceed) {
    constexpr int kImports = 3000;
    const fs::path path = directory_ / "cfg.json", copy = directory_ / "copy.json";
    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, copy.c_str()), 0) << errorText(vi_);
    const std::string document = read(copy);
    fs::copy_file(copy, path);
    ViSession other = VI_NULL;
    ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot5"), VI_FALSE, VI_TRUE,
                                          kSimulated3710, &other),
              0);
    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(other, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0), 0);
    for (const bool byExports : {false, true}) {
        SCOPED_TRACE(byExports ? "replaced by exports" : "replaced by renames of copies");
        std::atomic<bool> stop{false};
        std::thread replacer([&] {
            const fs::path spare = directory_ / "spare.json";
            for (int i = 0; !stop; ++i) {
                if (byExports) {
                    exports_[i % 2](other, path.c_str());
                } else {
                    std::ofstream(spare, std::ios::binary) << document;
                    ::rename(spare.c_str(), path.c_str());
                }
            }
        });
        int failed = 0;
        for (int i = 0; i < kImports; ++i) {
            if (imports_[i % 2](vi_, path.c_str()) != 0) {
                ++failed;
                std::printf("%s\n", errorText(vi_).c_str());
            }
        }
        stop = true;
        replacer.join();
        EXPECT_EQ(failed, 0) << "failed imports of " << kImports;
    }
    EXPECT_EQ(vuDavuv3710_close(other), 0);
}

}  // namespace configurationsoak
