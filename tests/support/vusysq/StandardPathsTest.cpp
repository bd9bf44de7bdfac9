/*
 * Checks how the standard folders are derived from the environment, from a small text file and
 * from the place of a program or library on disk, and how the file and directory helpers report
 * failure. The functions hand back results through output arguments and a status, so the tests
 * seed the outputs with a value that differs from the expected one where a skipped write could
 * pass unseen. The tests of the share-directory file point a process-wide setting at a temporary
 * path and must set it back to null before they end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vusysq/vusysq.h"

namespace vusysq {
namespace standard_paths_test {

namespace {

using vutest::OwnedStatus;

// The copy ends at the first NUL, so a length that disagrees with the C text does not show through
// this helper.
std::string text(const vuhtl::String& s) {
    return s.c_str();
}

// Only an unset TMPDIR brings in the default /tmp. A variable set to the empty string is taken as
// it stands and gives an empty path.
TEST(StandardPaths, TempDirFollowsTmpdir) {
    struct Case {
        const char* tmpdir;  // null: unset
        const char* expected;
    };
    const Case cases[] = {{nullptr, "/tmp"}, {"", ""}, {"/scratch/me", "/scratch/me"}};
    vutest::ScopedEnv tmpdir("TMPDIR", nullptr);
    for (const Case& c : cases) {
        tmpdir.set(c.tmpdir);
        OwnedStatus status;
        vuhtl::String out;
        // Without this seed, the row with an empty TMPDIR would also pass if getTempDir left its
        // output untouched.
        out.assignCString("previous", status);
        getTempDir(out, status);
        EXPECT_EQ(text(out), c.expected);
        EXPECT_EQ(status.code, 0);
    }

    OwnedStatus status;
    vuhtl::String out;
    // TMPDIR still holds /scratch/me from the last row here, so the fixed answer also shows that
    // this folder does not follow it.
    getCommonAppDataDir(out, status);
    EXPECT_EQ(text(out), "/var/local/morvane");
}

TEST(StandardPaths, SharedDirComesFromTheShareDirFile) {
    vutest::TempDirectory dir;
    struct Case {
        const char* content;  // null: no file
        const char* expected;
    };
    // Whitespace and slashes at the end are trimmed as one set. In the last row, removing the line
    // end and "//" uncovers a space and then another slash, and all of them must go to leave an
    // empty path.
    const Case cases[] = {
        {"  /opt/x/share/\n", "/opt/x/share"},
        {"/opt/y", "/opt/y"},
        {" \t/ //\r\n", ""},
    };
    const std::string file = dir.file("share.dir");
    // The path is set once while the file is rewritten for each row, so the rows pass only if the
    // file is read again on each call.
    SystemLocations::setShareDirFileForTesting(file.c_str());
    for (const Case& c : cases) {
        if (c.content != nullptr) {
            dir.write("share.dir", c.content);
        } else {
            std::remove(file.c_str());
        }
        OwnedStatus status;
        vuhtl::String shared, shared32;
        getSharedDir(shared, status);
        getShared32Dir(shared32, status);
        EXPECT_EQ(text(shared), c.expected);
        EXPECT_EQ(text(shared32), c.expected);
        EXPECT_EQ(status.code, 0);  // a missing file is not an error
    }
    // A NUL byte ends the text: what follows it is not part of the folder,
    // and the string's length agrees with its C text.
    for (const std::string& content : {std::string("/opt/z\0/garbage\n", 16),
                                       std::string("/opt/z/\0\0", 9)}) {
        // The explicit lengths 16 and 9 keep the NUL bytes in the strings; a plain literal would
        // end at the first one. In the second content the cut at the NUL has to come before the
        // trimming, or the NUL would shield the slash after "z".
        dir.write("share.dir", content);
        OwnedStatus status;
        vuhtl::String shared;
        getSharedDir(shared, status);
        // Built from pointer and size: a size that counted bytes beyond the NUL would make this
        // comparison fail, where text() would hide it.
        EXPECT_EQ(std::string(shared.c_str(), shared.size()), "/opt/z");
    }
    // Set back so that later tests in this process are not left with a path inside this test's
    // directory.
    SystemLocations::setShareDirFileForTesting(nullptr);
}

// Without the share-directory file, a program of the build tree finds the
// description files that the build lays out as the installation does
// (<build>/morvane/share, one folder up from the libraries and test programs).
TEST(StandardPaths, WithoutTheShareDirFileTheBuildTreeLayoutIsFound) {
    vutest::TempDirectory dir;
    // Nothing is written at this path, which forces the search by program location.
    const std::string missing = dir.file("share.dir");
    SystemLocations::setShareDirFileForTesting(missing.c_str());
    OwnedStatus status;
    vuhtl::String shared;
    getSharedDir(shared, status);
    // Done right after the one call that needs the setting, because read_symlink below throws on
    // failure and would otherwise leave it in place.
    SystemLocations::setShareDirFileForTesting(nullptr);
    EXPECT_EQ(status.code, 0);  // a missing file is not an error
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    // The first parent_path drops the program name and the second its folder: /b/tests/prog leads
    // to /b/morvane/share.
    const std::filesystem::path layout = program.parent_path().parent_path() / "morvane/share";
    std::error_code error;
    // Compares the identity of the two folders, not their spelling, so links or ".." in the path
    // do not matter. With the error argument, a path that does not exist gives false instead of an
    // exception.
    EXPECT_TRUE(std::filesystem::equivalent(text(shared), layout, error)) << text(shared);
    EXPECT_TRUE(std::filesystem::is_regular_file(layout / "errors/English/vuapal.err"));
    EXPECT_TRUE(std::filesystem::is_regular_file(layout / "mierrors/vuDavuv/English/vuDavuv.err"));
}

// The installation's shared-files folder is found from the library's folder
// (the installed library folder lies one or more levels below the prefix).
TEST(StandardPaths, InstalledSharedDirIsFoundFromTheLibraryFolder) {
    vutest::TempDirectory dir;
    const std::filesystem::path root = dir.path();
    // Deep enough to leave three possible prefixes above the library folder, all inside the
    // temporary directory.
    const std::filesystem::path libdir = root / "p1" / "p2" / "p3" / "lib";
    std::filesystem::create_directories(libdir);
    const std::string library = (libdir / "libvu3710api.so.1").string();
    OwnedStatus status;
    vuhtl::String out;
    installedSharedDir(library.c_str(), out, status);
    EXPECT_TRUE(out.empty()) << text(out);  // nothing installed there

    // These are p3, p2 and p1, lying one, two and three levels above lib. Each gets a shared
    // folder and a match with whichever one is accepted, so the test does not fix the number of
    // levels climbed.
    const std::vector<std::filesystem::path> prefixes{libdir.parent_path(),
                                                      libdir.parent_path().parent_path(),
                                                      root / "p1"};
    for (const auto& prefix : prefixes) std::filesystem::create_directories(prefix / "morvane/share");
    installedSharedDir(library.c_str(), out, status);
    ASSERT_FALSE(out.empty());
    // Resolves links and ".." so that a result spelled relative to lib still equals the plain
    // prefix path. It throws for a path that does not exist, hence the fatal check for an empty
    // result before it.
    const std::filesystem::path found = std::filesystem::canonical(text(out));
    bool isAPrefixFolder = false;
    for (const auto& prefix : prefixes)
        isAPrefixFolder |= found == std::filesystem::canonical(prefix / "morvane/share");
    EXPECT_TRUE(isAPrefixFolder) << text(out);

    // Neither a null path nor a bare file name has a folder to start from. The output still holds
    // the folder found above, so these calls must clear it.
    for (const char* odd : {static_cast<const char*>(nullptr), "libvu3710api.so.1"}) {
        installedSharedDir(odd, out, status);
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(status.code, 0);
}

// A status that already carries an error turns each call into a no-op: outputs keep their values
// and the first error code survives.
TEST(StandardPaths, NothingHappensOnAFailedStatus) {
    OwnedStatus status;
    status.setCode(vuerr::kInvalidParameter);
    vuhtl::String out;
    getTempDir(out, status);
    getSharedDir(out, status);
    getDataRootDir(out, status);
    vuhtl::Vector<char> bytes;
    readFile("/definitely/not/there", bytes, status);
    // Starts as true so that a write of false would be noticed.
    bool existed = true;
    ensureDirectory("/definitely/not/there", existed, status);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(existed);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    // Had readFile run, it would have attached a description of the missing file.
    EXPECT_EQ(status.json, nullptr);
}

TEST(ReadFile, ReadsTheWholeFileAndTerminatesIt) {
    vutest::TempDirectory dir;
    // The length 16 counts 9 bytes of text, the NUL and 6 more bytes, so the test covers data
    // beyond an embedded NUL.
    const std::string content("line one\n\0binary", 16);
    const std::string path = dir.write("data", content);
    OwnedStatus status;
    vuhtl::Vector<char> bytes;
    readFile(path.c_str(), bytes, status);
    EXPECT_EQ(status.code, 0);
    // One byte more than the file: 17 here, with the terminator at index 16. Callers that want the
    // file's length must subtract it.
    ASSERT_EQ(bytes.size(), content.size() + 1);
    EXPECT_EQ(std::string(bytes.data(), content.size()), content);
    EXPECT_EQ(bytes[content.size()], '\0');
}

TEST(ReadFile, MissingFileIsDescribed) {
    vutest::TempDirectory dir;
    const std::string path = dir.file("missing");
    OwnedStatus status;
    vuhtl::Vector<char> bytes;
    readFile(path.c_str(), bytes, status);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto context = vutest::parseContext(status);
    // Compared as a list, so the order of the keys counts as well as their presence.
    EXPECT_EQ(vutest::rootKeys(context),
              (std::vector<std::string>{"error_constant", "file", "line", "component",
                                        "internal_error", "vusysq_debug"}));
    EXPECT_EQ(vutest::stringAt(context, "error_constant"), "vuapalerr_resourceNotFound");
    EXPECT_EQ(vutest::stringAt(context, "file"), "vusysq/stdpath_util");
    EXPECT_EQ(vutest::stringAt(context["internal_error"], "api"), "errno");
    EXPECT_EQ(context["internal_error"]["code"].GetInt(), ENOENT);
    EXPECT_EQ(vutest::stringAt(context["vusysq_debug"], "desc"), "error opening file");
    EXPECT_EQ(vutest::stringAt(context["vusysq_debug"], "filename"), path);

    // A directory opens but cannot be read: reported the same way.
    OwnedStatus directory;
    readFile(dir.path().c_str(), bytes, directory);
    EXPECT_EQ(directory.code, vuerr::kResourceNotFound);
    EXPECT_EQ(vutest::parseContext(directory)["internal_error"]["code"].GetInt(), EISDIR);
}

TEST(EnsureDirectory, CreatesOrFindsADirectory) {
    vutest::TempDirectory dir;
    const std::string path = dir.file("made");
    OwnedStatus status;
    // Seeded with the opposite of the expected answer; the first call then leaves false, which
    // does the same for the second.
    bool existed = true;
    ensureDirectory(path.c_str(), existed, status);
    EXPECT_FALSE(existed);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the owner gets access to a directory made here.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ensureDirectory(path.c_str(), existed, status);
    EXPECT_TRUE(existed);
    EXPECT_EQ(status.code, 0);
}

TEST(EnsureDirectory, FailuresAreDescribed) {
    vutest::TempDirectory dir;
    const std::string plainFile = dir.write("plain", "x");
    // The folder "no" is never made, so creating a directory inside it fails with ENOENT.
    const std::string orphan = dir.file("no/parent");
    struct Case {
        std::string path;
        int32_t code;
        int errnoValue;
        const char* desc;
        bool hasPath;
    };
    // EEXIST alone does not decide the outcome: an existing directory is a success in the test
    // above, an existing plain file is a collision.
    const Case cases[] = {
        {plainFile, vuerr::kObjectNameCollision, EEXIST, "path exist but not a dir", true},
        {orphan, vuerr::kResourceNotFound, ENOENT, "parent not found", false},
    };
    for (const Case& c : cases) {
        OwnedStatus status;
        bool existed = false;
        ensureDirectory(c.path.c_str(), existed, status);
        EXPECT_EQ(status.code, c.code) << c.path;
        const auto context = vutest::parseContext(status);
        EXPECT_EQ(context["internal_error"]["code"].GetInt(), c.errnoValue) << c.path;
        EXPECT_EQ(vutest::stringAt(context, "file"), "vusysq/stdpath_util");
        const auto& debug = context["vusysq_debug"];
        EXPECT_EQ(vutest::stringAt(debug, "desc"), c.desc);
        EXPECT_EQ(vutest::stringAt(debug, "path"), c.hasPath ? c.path : "<none>");
    }
}

}  // namespace

}  // namespace standard_paths_test
}  // namespace vusysq
