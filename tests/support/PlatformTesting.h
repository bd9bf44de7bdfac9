// Helpers of the platform-layer tests: a status that frees its context, a
// scratch directory, and a parsed view of a status's JSON context.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/status/Status.h"

namespace vutest {

struct OwnedStatus : vuerr::Status {
    OwnedStatus() = default;
    OwnedStatus(const OwnedStatus&) = delete;
    OwnedStatus& operator=(const OwnedStatus&) = delete;
    ~OwnedStatus() { release(); }
};

// A fresh directory under the system's temporary folder, removed with its
// contents at the end of the test.
class TempDirectory {
  public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vu-h5-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot create a temporary directory";
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes content into the file name and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string target = file(name);
        FILE* f = std::fopen(target.c_str(), "wb");
        EXPECT_NE(f, nullptr) << target;
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return target;
    }

  private:
    std::string path_;
};

// The status's context parsed (an empty object when it has none).
inline rapidjson::Document parseContext(const vuerr::Status& status) {
    rapidjson::Document document;
    document.Parse(status.json != nullptr ? status.json : "{}");
    EXPECT_FALSE(document.HasParseError()) << status.json;
    if (document.HasParseError() || !document.IsObject()) document.SetObject();
    return document;
}

// Names of the root members in their order.
inline std::vector<std::string> rootKeys(const rapidjson::Document& document) {
    std::vector<std::string> keys;
    for (const auto& member : document.GetObject()) keys.emplace_back(member.name.GetString());
    return keys;
}

inline std::string stringAt(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !object.HasMember(name) || !object[name].IsString()) return "<none>";
    return object[name].GetString();
}

}  // namespace vutest
