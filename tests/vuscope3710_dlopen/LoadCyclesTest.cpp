// A host that loads the driver library, opens a session, leaves it open and
// unloads the library, five times, in a process of its own: the library
// stays loaded from its first load, so that the session one cycle left open
// is still open and usable at the next load and nothing is built again; when
// the process ends, nothing has leaked (LeakSanitizer checks then, in the
// sanitized build).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "vuDavuv3710.h"

namespace {

constexpr int kCycles = 5;

struct Device {
    const char* name;
    const char* resource;
    const char* options;
};

// The driver's exports one cycle calls, resolved by name.
struct CycleCalls {
    explicit CycleCalls(void* library)
        : open(reinterpret_cast<decltype(open)>(dlsym(library, "vuDavuv3710_InitWithOptions"))),
          close(reinterpret_cast<decltype(close)>(dlsym(library, "vuDavuv3710_close"))),
          recordLength(reinterpret_cast<decltype(recordLength)>(
              dlsym(library, "vuDavuv3710_ActualRecordLength"))) {}
    bool complete() const { return open != nullptr && close != nullptr && recordLength != nullptr; }

    decltype(&vuDavuv3710_InitWithOptions) open;
    decltype(&vuDavuv3710_close) close;
    decltype(&vuDavuv3710_ActualRecordLength) recordLength;
};

bool fail(int cycle, const std::string& what) {
    std::fprintf(stderr, "cycle %d: %s\n", cycle, what.c_str());
    return false;
}

// The five cycles; false, with the reason on the standard error, at the
// first failure. The last cycle's session stays open to the process's end.
bool runCycles(const Device& device) {
    ViSession previous = VI_NULL;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        void* library = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return fail(cycle, dlerror());
        const CycleCalls calls(library);
        if (!calls.complete()) return fail(cycle, "an export is missing");
        if (previous != VI_NULL) {
            ViInt32 length = 0;
            const ViStatus read = calls.recordLength(previous, &length);
            if (read != VI_SUCCESS || length <= 0)
                return fail(cycle, "the session left open answers " + std::to_string(read));
            const ViStatus closed = calls.close(previous);
            if (closed != VI_SUCCESS)
                return fail(cycle, "closing the session left open: " + std::to_string(closed));
        }
        const ViStatus opened = calls.open(const_cast<ViRsrc>(device.resource), VI_FALSE, VI_FALSE,
                                           const_cast<ViString>(device.options), &previous);
        if (opened != VI_SUCCESS) return fail(cycle, "open: " + std::to_string(opened));
        if (dlclose(library) != 0) return fail(cycle, dlerror());
        void* still = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (still == nullptr) return fail(cycle, "the library was unloaded");
        dlclose(still);
    }
    return true;
}

// The environment variable that hands the death test's child the state
// folder its parent made (the child runs this test again up to the death
// test's statement).
constexpr const char* kFolderVariable = "VU_LOAD_CYCLES_FOLDER";

// A folder for a real device's state, made once by the test's own process
// and removed by it after the child has ended (the child ends with its
// session open, and its exit handler still uses the folder); empty when the
// device is simulated.
std::string stateFolder(const Device& device) {
    if (std::string(device.options).find("Simulate=0") == std::string::npos) return {};
    if (const char* given = std::getenv(kFolderVariable)) return given;
    char pattern[] = "/tmp/vu-load-cycles-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    setenv(kFolderVariable, pattern, 1);
    return pattern;
}

// The stand-ins a real device needs, which the driver loads by name, loaded
// by path; the state folder through a relocation map.
void prepare(const std::string& folder) {
    if (folder.empty()) return;
#ifdef STAND_IN_DATA_ROOT
    for (const char* path : {VUROCOAPI_PATH, VURELOCATIONS_PATH, VUSCOPE_PATH})
        if (dlopen(path, RTLD_NOW | RTLD_GLOBAL) == nullptr)
            std::fprintf(stderr, "%s\n", dlerror());
    std::ofstream(folder + "/relocations.map")
        << "datarootdir=" << STAND_IN_DATA_ROOT << "\nsharedstatedir=" << folder << "/state\n";
    setenv("VURELOCATIONS_MAP", (folder + "/relocations.map").c_str(), 1);
#endif
}

void PrintTo(const Device& device, std::ostream* out) {
    *out << device.name;
}

class LoadCycles : public ::testing::TestWithParam<Device> {};

TEST_P(LoadCycles, LeaveTheLibraryLoadedWithTheSessionOpenAndLeakNothing) {
#ifndef STAND_IN_DATA_ROOT
    if (std::string(GetParam().options).find("Simulate=0") != std::string::npos)
        GTEST_SKIP() << "the build has no platform stand-ins";
#endif
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = stateFolder(GetParam());
    EXPECT_EXIT(
        {
            alarm(120);
            prepare(folder);
            std::exit(runCycles(GetParam()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    unsetenv(kFolderVariable);
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, LoadCycles,
    ::testing::Values(Device{"Simulated", "PXI1Slot2",
                             "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe"},
                      Device{"Real", "PXI1Slot2", "Simulate=0"}),
    [](const ::testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

}  // namespace
