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
