// Each shared library of the stack loads on its own, with its dependencies.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class LibraryLoad : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryLoad, OpensWithAllSymbolsResolved) {
    void* handle = dlopen(GetParam(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlclose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryLoad,
                         ::testing::Values(VU3710API_PATH, VUSCOPE3710_PATH, VUSCOPE3710_AUX_PATH));

}  // namespace

// The translator manager finds the device library's vuxlator_exported_create
// among the loaded libraries: loading the driver library alone loads the device
// library too, in every build type (whether or not the driver calls it yet).
TEST(DriverLibrary, KeepsTheDeviceLibraryLoaded) {
    ASSERT_EQ(dlopen("libvu3710api.so.1", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the test program itself must not load the device library";
    void* driver = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(driver, nullptr) << dlerror();
    void* device = dlopen("libvu3710api.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(device, nullptr) << "the driver library does not load the device library";
    if (device != nullptr) {
        EXPECT_NE(dlsym(device, "vuxlator_exported_create"), nullptr);
        dlclose(device);
    }
    EXPECT_EQ(dlclose(driver), 0);
}
