#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vusysq/vusysq.h"

// The relocation table is built once per process: every test here runs its
// checks in a fresh process (vutest::inFreshProcess), so each one chooses the
// relocation library before the first use and leaves the table of the test
// program alone.
namespace vusysq {
namespace {

using vutest::OwnedStatus;

std::string text(const vuhtl::String& s) {
    return s.c_str();
}

// The data root, shared state and multiarch library directories, in that order.
std::vector<std::string> standardDirs(OwnedStatus& status) {
    vuhtl::String dataRoot, sharedState, multiarch;
    getDataRootDir(dataRoot, status);
    getSharedStateDir(sharedState, status);
    getMultiarchLibDir(multiarch, status);
    return {text(dataRoot), text(sharedState), text(multiarch)};
}

// The stand-in relocation library of the build tree (beside the tests' folder),
// or empty when it is not built.
std::string standInLibrary() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto path = executable.parent_path().parent_path() / "platform" / "vurelocations" /
                      "libvurelocations.so.0";
    return access(path.c_str(), R_OK) == 0 ? path.string() : std::string();
}

// Uses the stand-in library, answering from a mapping file.
class WithRelocationLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = standInLibrary();
        if (library_.empty()) GTEST_SKIP() << "the stand-in relocation library is not built";
    }

    // Runs checks in a fresh process whose relocation library is the stand-in,
    // answering from a mapping file holding lines.
    void withMapping(const std::string& lines, const std::function<void()>& checks) const {
        vutest::inFreshProcess([&] {
            vutest::TempDirectory dir;
            vutest::ScopedEnv mapping("VURELOCATIONS_MAP",
                                      dir.write("relocations.map", lines).c_str());
            SystemLocations::setRelocationLibraryForTesting(library_.c_str());
            checks();
            SystemLocations::setRelocationLibraryForTesting(nullptr);
        });
    }

    std::string library_;
};

TEST(RelocationDirs, DefaultsStayWithoutTheLibrary) {
    vutest::inFreshProcess([&] {
        vutest::TempDirectory dir;
        const std::string absent = dir.file("libvurelocations.so.0");
        SystemLocations::setRelocationLibraryForTesting(absent.c_str());

        OwnedStatus status;
        EXPECT_EQ(standardDirs(status),
                  (std::vector<std::string>{"/usr/share", "/var/lib", "/usr/lib/x86_64-linux-gnu"}));
        EXPECT_EQ(status.code, 0);

        const RelocationDirs& table = getRelocationDirs(status);
        std::vector<std::string> names;
        for (const auto& entry : table.entries()) {
            names.push_back(entry.name.c_str());
            EXPECT_STREQ(entry.currentDir.c_str(), entry.defaultDir.c_str());
        }
        EXPECT_EQ(names.size(), 19u);
        EXPECT_EQ(names.front(), "prefixdir");
        EXPECT_EQ(names.back(), "initddir");

        // Names compare exactly: a prefix or an unknown name is not found.
        for (const char* name : {"datarootdi", "nosuchdir"}) {
            OwnedStatus lookup;
            vuhtl::String out;
            {
                OwnedStatus assign;
                out.assignCString("previous", assign);
            }
            table.getDir(name, out, lookup);
            EXPECT_EQ(lookup.code, vuerr::kOsFault) << name;
            EXPECT_EQ(lookup.json, nullptr);
            EXPECT_TRUE(out.empty());
        }
        SystemLocations::setRelocationLibraryForTesting(nullptr);
    });
}

TEST_F(WithRelocationLibrary, EntriesAreRelocated) {
    withMapping("datarootdir=/opt/reloc/share\nsharedstatedir=/opt/reloc/var\nbogus=/x\n", [] {
        OwnedStatus status;
        // The multiarch library directory is not relocated.
        EXPECT_EQ(standardDirs(status), (std::vector<std::string>{"/opt/reloc/share", "/opt/reloc/var",
                                                                  "/usr/lib/x86_64-linux-gnu"}));
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(getRelocationDirs().entries().size(), 19u);
    });
}

TEST_F(WithRelocationLibrary, TheLibraryStaysLoadedOnceTheTableIsBuilt) {
    // An unload would be one more moment at which the loader is inconsistent
    // for a child forked then.
    withMapping("datarootdir=/opt/reloc/share\n", [this] {
        OwnedStatus status;
        getRelocationDirs(status);
        EXPECT_EQ(status.code, 0);
        void* loaded = dlopen(library_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr);
        if (loaded != nullptr) dlclose(loaded);
    });
}

TEST_F(WithRelocationLibrary, NegativeAnswerReachesEveryCaller) {
    // sharedstatedir comes before datarootdir: asking stops at the failure.
    withMapping("libdir=/opt/lib\nsharedstatedir!\ndatarootdir=/opt/share\n", [] {
        for (int caller = 0; caller < 2; ++caller) {
            OwnedStatus status;
            vuhtl::String dataRoot;
            dataRoot.assignCString("previous", status);
            getDataRootDir(dataRoot, status);
            EXPECT_EQ(status.code, vuerr::kResourceNotFound) << caller;
            EXPECT_EQ(vutest::stringAt(vutest::parseContext(status), "error_constant"),
                      "vuapalerr_resourceNotFound");
            EXPECT_TRUE(dataRoot.empty());
        }
        const RelocationDirs& table = getRelocationDirs();
        OwnedStatus status;
        vuhtl::String libdir, dataRoot;
        table.getDir("libdir", libdir, status);
        table.getDir("datarootdir", dataRoot, status);
        EXPECT_EQ(text(libdir), "/opt/lib");      // answered before the failure
        EXPECT_EQ(text(dataRoot), "/usr/share");  // never asked
    });
}

TEST_F(WithRelocationLibrary, AnswerFillingTheWholeBufferIsNotReadPast) {
    const std::string longDir = "/" + std::string(400, 'd');
    withMapping("datarootdir=" + longDir + "\n", [&] {
        OwnedStatus status;
        vuhtl::String dataRoot;
        getDataRootDir(dataRoot, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(text(dataRoot), longDir.substr(0, RelocationDirs::kRelocationBufferSize));
    });
}

}  // namespace
}  // namespace vusysq
