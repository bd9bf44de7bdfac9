// Test helper: the project's source folder, where tests find the files that
// ship with the libraries (golden snapshots, error descriptions). The build
// compiles the path in, so a test program finds it when run by hand as well as
// under CTest; VU_TEST_SOURCE_DIR in the environment overrides it.
#pragma once

#include <cstdlib>
#include <string>

namespace vutest {

inline std::string sourceDir() {
    if (const char* fromEnvironment = std::getenv("VU_TEST_SOURCE_DIR")) return fromEnvironment;
    return VU_TEST_SOURCE_DIR;
}

}  // namespace vutest
