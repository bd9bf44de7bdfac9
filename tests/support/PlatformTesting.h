// Helpers of the platform-layer tests: a status that frees its context, a
// scratch directory, a parsed view of a status's JSON context, an environment
// variable set for one scope, and a run in a fresh process.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// Sets (or, with a null value, unsets) an environment variable until the end of
// the scope, then restores what it was.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) previous_ = previous;
        apply(value);
    }
    ~ScopedEnv() { apply(previous_ ? previous_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again within the scope (null unsets).
    void set(const char* value) const { apply(value); }

  private:
    void apply(const char* value) const {
        if (value != nullptr) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> previous_;
};

// Runs body in a fresh process: the test program is started again for this
// test alone and runs body there (a death test in the "threadsafe" style), so
// behaviour that a process decides once (cached at first use) starts from
// nothing and leaves nothing behind. The test fails when body fails there.
// The fresh process runs the test up to this call again and ends at its end
// without unwinding: what must be cleaned up there belongs inside body.
inline void inFreshProcess(const std::function<void()>& body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the checks above, run in a fresh process, failed";
    GTEST_FLAG_SET(death_test_style, style);
}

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
