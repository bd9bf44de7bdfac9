/*
 * Checks how the driver version text is read from a file under a data root, and how it is
 * published as attribute 1150513. The first four tests build a private data root with
 * TemporaryDirectory, put a model's file into it with writeFile and compare what readDriverVersion
 * returns with the bytes written. The last test takes the machine's own data root and compares the
 * registered attribute with a direct read.
 */
#include "vusdo/session/DriverVersionAttribute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vusysq/StandardPaths.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory under the temporary folder, removed with its content.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "vuversionXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer from
        // data(). On failure path stays empty, which the tests assert against before they write a
        // file.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    std::string path;
};

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so a read that follows sees the
    // whole text. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DriverVersionAttributeTest, ReadsTheModelsVersionFileOrGivesNA) {
    TemporaryDirectory root;
    ASSERT_FALSE(root.path.empty());
    EXPECT_EQ(vusdo::readDriverVersion(root.path, "vu3710"), "N/A");

    writeFile(fs::path(root.path) / "vu-scope/version/vu3710.txt", "25.3.0\n");
    EXPECT_EQ(vusdo::readDriverVersion(root.path, "vu3710"), "25.3.0\n");
    EXPECT_EQ(vusdo::readDriverVersion(root.path, "vu3711"), "N/A");

    // A directory stands where the file should be: the path exists but holds no text, and the
    // answer is the same as for a missing file.
    fs::create_directories(fs::path(root.path) / "vu-scope/version/vu3712.txt");
    EXPECT_EQ(vusdo::readDriverVersion(root.path, "vu3712"), "N/A");
}

// A NUL byte ends the version text, as it ends the shared-folder text: the
// string's length and its C text agree.
TEST(DriverVersionAttributeTest, ANulByteEndsTheVersionText) {
    TemporaryDirectory root;
    ASSERT_FALSE(root.path.empty());
    // The explicit length of 14 is 6 + NUL + 6 + newline. A string built from the bare literal
    // would stop at the NUL.
    writeFile(fs::path(root.path) / "vu-scope/version/vu3710.txt",
              std::string("25.3.0\0hidden\n", 14));
    const std::string version = vusdo::readDriverVersion(root.path, "vu3710");
    EXPECT_EQ(version, "25.3.0");
    EXPECT_EQ(version.size(), std::strlen(version.c_str()));
}

// A byte 0xFF is text like any other: it and what follows are read.
TEST(DriverVersionAttributeTest, AByteFFDoesNotEndTheVersionText) {
    TemporaryDirectory root;
    ASSERT_FALSE(root.path.empty());
    // In a signed char 0xFF equals -1, the usual value of EOF, so a loop comparing plain chars
    // with EOF would stop in front of it.
    const std::string text("25.3.0 \xFF build 7\n");
    writeFile(fs::path(root.path) / "vu-scope/version/vu3710.txt", text);
    EXPECT_EQ(vusdo::readDriverVersion(root.path, "vu3710"), text);
}

// A data root whose version path is longer than 99 characters: the file that
// the first 99 characters would name must not be taken for the version.
TEST(DriverVersionAttributeTest, LongDataRootReadsTheWholePath) {
    TemporaryDirectory temporary;
    ASSERT_FALSE(temporary.path.empty());
    const std::string suffix = "/vu-scope/version/vu3710.txt";
    // The suffix has 28 characters, so the root gets 99 - 22 = 77 and the full path 105; the first
    // 99 lack "10.txt".
    const size_t rootLength = 99 - (suffix.size() - 6);  // the cut ends after ".../vu37"
    // Room is needed for the slash and at least one 'r'. The check also keeps the unsigned
    // subtraction below from wrapping.
    if (temporary.path.size() + 2 > rootLength) GTEST_SKIP() << "temporary folder too long";
    const std::string root =
        temporary.path + "/" + std::string(rootLength - temporary.path.size() - 1, 'r');
    const std::string fullPath = root + suffix;
    ASSERT_GT(fullPath.size(), 99u);

    writeFile(fullPath.substr(0, 99), "WRONG");
    EXPECT_EQ(vusdo::readDriverVersion(root, "vu3710"), "N/A");

    writeFile(fullPath, "1.2.3");
    EXPECT_EQ(vusdo::readDriverVersion(root, "vu3710"), "1.2.3");
}

TEST(DriverVersionAttributeTest, RegistersTheVersionOfTheStandardDataRoot) {
    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000Cu),
                                     static_cast<int32_t>(0xBFFA0014u),
                                     static_cast<int32_t>(0xBFFA4001u)};
    // Declared after the registry, so a failed ASSERT still destroys the attribute while the
    // registry exists.
    std::optional<vusdo::DriverVersionAttribute> storage;
    vusdo::registerDriverVersionAttribute(storage, registry, "vu3710", 1150513);
    ASSERT_TRUE(storage.has_value());

    vuerr::Status status;
    vuhtl::String dataRoot;
    vusysq::getDataRootDir(dataRoot, status);
    ASSERT_FALSE(status.isError());
    status.release();
    // The expected text comes from the same reader, so the test does not depend on which version,
    // if any, the machine has installed.
    const std::string expected = vusdo::readDriverVersion(dataRoot.c_str(), "vu3710");

    auto& face = registry.getPublicAPIAttribute<std::string>(1150513, "");
    EXPECT_EQ(face.getValue(), expected);
    auto& attribute = storage->attribute();
    EXPECT_EQ(attribute.getDefault(), expected);
    EXPECT_EQ(attribute.getAuthorship(), 0);
    EXPECT_FALSE(attribute.isDirty());

    storage.reset();
    EXPECT_FALSE(registry.contains(1150513, ""));
}

}  // namespace
