// Helpers of the grammar tests: a status that frees itself, the status read
// back as code, context and entries, and a repeated-capability information
// over fixed names.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/status/Status.h"
#include "testing/RaisedStatus.h"
#include "support/vuslid/RepCapInfo.h"
#include "vuslid/StateDirectory.h"

namespace vuslid::testing {

struct OwnedStatus : vuerr::Status {
    OwnedStatus() = default;
    OwnedStatus(const OwnedStatus&) = delete;
    ~OwnedStatus() { release(); }
};

// An ordered-data entry as "key=value" (usage), "key" (elaboration) or
// "comment:text".
inline std::string entryText(const rapidjson::Value& entry) {
    if (vutest::memberText(entry, "type") == "comment")
        return "comment:" + vutest::memberText(entry, "comment");
    const std::string key = vutest::memberText(entry, "usage");
    if (vutest::memberText(entry, "type") == "elaboration") return key;
    return key + "=" + vutest::memberText(entry, "value");
}

inline vutest::RaisedStatus readStatus(const vuerr::Status& status) {
    return vutest::parseRaisedStatus(status.code, status.code < 0 ? status.jsonText() : nullptr,
                                     entryText);
}

// A fresh <sharedstatedir> for one test, removed afterwards.
class StateDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vu-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setSharedStateDirForTesting(root_.c_str());
    }
    void TearDown() override {
        setSharedStateDirForTesting(nullptr);
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    std::string root_;
};

// Names "0".."n-1" (or the given ones); lookup ignores ASCII case.
class FixedRepCapInfo : public iRepCapInfo {
  public:
    explicit FixedRepCapInfo(std::vector<std::string> names) : names_(std::move(names)) {
        for (size_t i = 0; i < names_.size(); ++i) list_ += (i ? "," : "") + names_[i];
    }
    static FixedRepCapInfo numbered(unsigned n) {
        std::vector<std::string> names;
        for (unsigned i = 0; i < n; ++i) names.push_back(std::to_string(i));
        return FixedRepCapInfo(names);
    }
    int32_t indexOf(const char* name) const override {
        for (size_t i = 0; i < names_.size(); ++i)
            if (strcasecmp(names_[i].c_str(), name) == 0) return static_cast<int32_t>(i);
        return -1;
    }
    const char* nameOf(uint32_t index) const override {
        return index < names_.size() ? names_[index].c_str() : "";
    }
    const char* nameList() const override { return list_.c_str(); }
    uint32_t count() const override { return static_cast<uint32_t>(names_.size()); }

  private:
    std::vector<std::string> names_;
    std::string list_;
};

}  // namespace vuslid::testing
