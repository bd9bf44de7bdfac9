// Test helper: the route-control stand-in library of the build tree, chosen
// for the route-control sessions a test builds, with its control functions
// (call log, injected failures, live objects). Skips the test when the
// stand-in is not built (a real library configured in its place).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "rocout/session/RoCoSession.h"
#include "vurocoapi_testcontrol.h"

namespace rocout_test {

// The stand-in of the build tree (beside the tests' folder).
inline std::string standInPath() {
    if (const char* dir = std::getenv("VU_TEST_BINARY_DIR"))
        return std::string(dir) + "/platform/vurocoapi/libvurocoapi.so.1";
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path().parent_path() / "platform" / "vurocoapi" / "libvurocoapi.so.1")
        .string();
}

// Keeps the stand-in loaded for the test, points RoCoSession at it, and
// clears the stand-in's state before and after.
class StandIn {
  public:
    StandIn() : path_(standInPath()) {
        if (access(path_.c_str(), R_OK) != 0) return;
        library_ = dlopen(path_.c_str(), RTLD_NOW);
        if (library_ == nullptr) return;
        bind(reset_, "vurocoapitest_reset");
        bind(addTerminal_, "vurocoapitest_addTerminal");
        bind(failCall_, "vurocoapitest_failCall");
        bind(log_, "vurocoapitest_log");
        bind(clearLog_, "vurocoapitest_clearLog");
        bind(liveCount_, "vurocoapitest_liveCount");
        bind(routeState_, "vurocoapitest_routeState");
        reset_();
        rocout::RoCoSession::setLibraryForTesting(path_.c_str());
    }
    ~StandIn() {
        rocout::RoCoSession::setLibraryForTesting(nullptr);
        if (library_ != nullptr) {
            reset_();
            dlclose(library_);
        }
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool available() const { return library_ != nullptr && reset_ != nullptr; }

    void addTerminal(const std::string& name) { addTerminal_(name.c_str()); }
    // The next `times` calls of function (after `skip` calls) fail with code.
    void failCall(const std::string& function, int32_t code = -89999, int32_t skip = 0,
                  int32_t times = 1) {
        failCall_(function.c_str(), code, skip, times);
    }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::istringstream text(log_());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // The log lines of calls that change routes or terminals (route steps,
    // terminal resets, device resets and sessions).
    std::vector<std::string> routeLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : log()) {
            if (line.rfind("RouteAttributes_", 0) != 0) lines.push_back(line);
        }
        return lines;
    }
    void clearLog() { clearLog_(); }
    int32_t liveCount(const char* kind) const { return liveCount_(kind); }
    int32_t routeState(int32_t id) const { return routeState_(id); }

  private:
    template <typename Function>
    void bind(Function& function, const char* name) {
        void* address = dlsym(library_, name);
        function = reinterpret_cast<Function>(address);
        if (function == nullptr) ADD_FAILURE() << "stand-in lacks " << name;
    }

    std::string path_;
    void* library_ = nullptr;
    decltype(&vurocoapitest_reset) reset_ = nullptr;
    decltype(&vurocoapitest_addTerminal) addTerminal_ = nullptr;
    decltype(&vurocoapitest_failCall) failCall_ = nullptr;
    decltype(&vurocoapitest_log) log_ = nullptr;
    decltype(&vurocoapitest_clearLog) clearLog_ = nullptr;
    decltype(&vurocoapitest_liveCount) liveCount_ = nullptr;
    decltype(&vurocoapitest_routeState) routeState_ = nullptr;
};

// A test with the stand-in.
class WithStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!standIn.available()) GTEST_SKIP() << "the route-control stand-in is not built";
    }
    StandIn standIn;
};

}  // namespace rocout_test
