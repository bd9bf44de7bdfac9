// Each shared library of the stack loads on its own, with its dependencies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class LibraryLoad : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryLoad, OpensWithAllSymbolsResolved) {
    void* handle = dlopen(GetParam(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlclose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryLoad,
                         ::testing::Values(VU3710API_PATH, VUSCOPE3710_PATH, VUSCOPE3710_AUX_PATH));

// The translator manager finds the device library's vuxlator_exported_create
// among the loaded libraries: loading the driver library alone loads the device
// library too, in every build type (whether or not the driver calls it yet).
// Checked in a fresh process (the test program started again for this test),
// where nothing else has loaded the device library.
bool driverLoadsTheDeviceLibrary() {
    if (dlopen("libvu3710api.so.1", RTLD_NOW | RTLD_NOLOAD) != nullptr) {
        std::fprintf(stderr, "the test program itself loads the device library\n");
        return false;
    }
    void* driver = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL);
    if (driver == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    void* device = dlopen("libvu3710api.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (device == nullptr) {
        std::fprintf(stderr, "the driver library does not load the device library\n");
        return false;
    }
    const bool exported = dlsym(device, "vuxlator_exported_create") != nullptr;
    if (!exported) std::fprintf(stderr, "no vuxlator_exported_create\n");
    dlclose(device);
    dlclose(driver);
    return exported;
}

TEST(DriverLibrary, KeepsTheDeviceLibraryLoaded) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(driverLoadsTheDeviceLibrary() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
