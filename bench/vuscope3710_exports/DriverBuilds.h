// The driver builds a benchmark compares side by side in one run: this
// build's, then the baselines named in the environment variable
// VU_BENCH_BASELINE_BUILDS ("name=folder,name=folder", each folder a build
// tree of an earlier commit, e.g. 7ef4e4f=/work/ref/7ef4e4f/build/release).
// Each build runs in fresh processes of this program on its own driver
// (src/libvuscope3710.so) and platform stand-ins (platform/...), with state
// folders of its own made for the run under a scratch folder: a build's own
// folders are only read.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreshProcess.h"

namespace vubench {

struct DriverBuild {
    std::string name;    // "this" for this build
    std::string folder;  // the build tree
    std::string driver() const {
        return name == "this" ? std::string(VUSCOPE3710_PATH) : folder + "/src/libvuscope3710.so";
    }
};

// This build first, then the baselines in the order named.
inline std::vector<DriverBuild> driverBuilds() {
    std::vector<DriverBuild> builds{{"this", VU_BENCH_BUILD_FOLDER}};
    const char* const list = std::getenv("VU_BENCH_BASELINE_BUILDS");
    std::string rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string entry = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        builds.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return builds;
}

// The scratch folder of this run (made on first use, removed with the
// program); children are handed it in their environment.
class ScratchFolder {
  public:
    static const std::string& path() {
        static ScratchFolder folder;
        return folder.path_;
    }

  private:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vu-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};

// The environment a child running build needs: the build's stand-ins on the
// library path, and a relocation map whose data come from the build and
// whose state folder is the run's own for that build. Empty when the
// scratch folder or the map could not be made.
inline std::vector<std::string> environmentOf(const DriverBuild& build) {
    const std::string& scratch = ScratchFolder::path();
    if (scratch.empty()) return {};
    const std::string state = scratch + "/state-" + build.name;
    const std::string map = scratch + "/relocations-" + build.name + ".map";
    std::error_code error;
    std::filesystem::create_directories(state, error);
    std::ofstream out(map);
    out << "datarootdir=" << build.folder << "/platform/share\n"
        << "sharedstatedir=" << state << "\n";
    out.close();
    if (error || !out) return {};
    const std::string platform = build.folder + "/platform/";
    return {"LD_LIBRARY_PATH=" + platform + "vurocoapi:" + platform + "vuscope:" + platform +
                "vurelocations",
            "VURELOCATIONS_MAP=" + map};
}

// Runs this program as a child measuring request (its report line into
// report) on build; false with failure set when it could not.
inline bool runOnBuild(const DriverBuild& build, const char* variable, const std::string& request,
                       std::string& report, std::string& failure) {
    const std::vector<std::string> environment = environmentOf(build);
    if (environment.empty()) {
        failure = "no scratch folder for " + build.name;
        return false;
    }
    if (!runFreshProcess(variable, build.driver() + " " + request, report, failure, environment)) {
        failure = build.name + ": " + failure;
        return false;
    }
    return true;
}

}  // namespace vubench
