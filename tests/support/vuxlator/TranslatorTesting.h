// Helpers of the message translator tests: a temporary shared-files folder that
// the standard paths point at, error description documents, and a status built
// from a context text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vuhtl/String.h"
#include "support/vusysq/SystemLocations.h"
#include "testing/SourceDir.h"

namespace vutest {

// The build tree: VU_TEST_BINARY_DIR, or the parent of the test program's directory.
inline std::string binaryDir() {
    if (const char* dir = std::getenv("VU_TEST_BINARY_DIR")) return dir;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : program.parent_path().parent_path().string();
}

// The stand-in translator manager of the build tree.
inline std::string standInManagerPath() {
    return binaryDir() + "/platform/vuxlator/libvuxlator.so.1";
}

// A temporary shared-files folder: the standard paths read its location from a
// share.dir file of the test; restored at the end of the test.
class ShareTree {
  public:
    ShareTree() {
        root_ = directory_.path() + "/share";
        std::filesystem::create_directories(root_);
        shareDirFile_ = directory_.write("share.dir", root_ + "\n");
        vusysq::SystemLocations::setShareDirFileForTesting(shareDirFile_.c_str());
    }
    ~ShareTree() { vusysq::SystemLocations::setShareDirFileForTesting(nullptr); }
    ShareTree(const ShareTree&) = delete;
    ShareTree& operator=(const ShareTree&) = delete;

    const std::string& root() const { return root_; }

    // Writes content into root/relativePath, creating the directories.
    std::string write(const std::string& relativePath, const std::string& content) const {
        const std::filesystem::path target = std::filesystem::path(root_) / relativePath;
        std::filesystem::create_directories(target.parent_path());
        FILE* f = std::fopen(target.c_str(), "wb");
        EXPECT_NE(f, nullptr) << target;
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return target.string();
    }

    // Lays out the shipped error description files as the installation does.
    void installShippedFiles() const {
        const std::string source = vutest::sourceDir();
        const std::filesystem::path share = std::filesystem::path(source) / "share";
        const auto copy = std::filesystem::copy_options::recursive |
                          std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(share / "errors", std::filesystem::path(root_) / "errors", copy);
        std::filesystem::copy(share / "mierrors", std::filesystem::path(root_) / "mierrors", copy);
        std::filesystem::copy(share / "mierrors/vuDavuv/English/vuDavuv.err",
                              std::filesystem::path(root_) / "errors/English/vuDavuv.err", copy);
    }

  private:
    TempDirectory directory_;
    std::string root_;
    std::string shareDirFile_;
};

// An error description document with the given (code text, body) entries.
inline std::string errorDocument(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vudocument>\n";
    for (const auto& [code, body] : entries)
        text += "<vuerror code=\"" + code + "\">\n" + body + "\n</vuerror>\n";
    return text + "</vudocument>\n";
}

// A status holding code and the context text (which must be a JSON object).
struct ContextStatus : OwnedStatus {
    ContextStatus(int32_t statusCode, const char* context) {
        code = statusCode;
        if (context != nullptr) resetJson(context);
    }
};

inline std::string text(const vuhtl::String& s) {
    return std::string(s.c_str(), s.size());
}

}  // namespace vutest
