// What the tests of the build's generator scripts share: a scratch folder of
// their own and a run of a script with its error output kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/SourceDir.h"

namespace vutest {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GeneratorTest : public ::testing::Test {
  protected:
    // name: the scratch folder's stem.
    explicit GeneratorTest(const std::string& name)
        : directory_(std::filesystem::temp_directory_path() /
                     (name + "-" + std::to_string(::getpid()))) {}
    void SetUp() override { std::filesystem::create_directories(directory_); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    // Runs scripts/<script> with arguments under the generators' interpreter;
    // its exit status, and its error output in errors_.
    int runScript(const std::string& script, const std::string& arguments) {
        const std::filesystem::path errorPath = directory_ / "errors.txt";
        const std::string command = std::string("'") + VU_PYTHON3 + "' '" + sourceDir() +
                                    "/scripts/" + script + "' " + arguments + " 2>'" +
                                    errorPath.string() + "'";
        const int status = std::system(command.c_str());
        errors_ = readFile(errorPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path directory_;
    std::string errors_;
};

}  // namespace vutest
