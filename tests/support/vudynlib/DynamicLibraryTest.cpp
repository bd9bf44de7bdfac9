#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vudynlib/vudynlib.h"

namespace {

using vutest::OwnedStatus;

TEST(Vudynlib, MissingLibraryIsDescribed) {
    vutest::TempDirectory dir;
    const std::string path = dir.file("libmissing.so.1");
    OwnedStatus status;
    EXPECT_EQ(vudynlib_load(path.c_str(), RTLD_NOW, status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    EXPECT_EQ(dlerror(), nullptr);  // the loader's error state is cleared

    const auto context = vutest::parseContext(status);
    EXPECT_EQ(vutest::rootKeys(context),
              (std::vector<std::string>{"error_constant", "file", "line", "component",
                                        "vudynlib_debug", "internal_error"}));
    EXPECT_EQ(vutest::stringAt(context, "error_constant"), "vuapalerr_invalidParameter");
    EXPECT_EQ(vutest::stringAt(context, "file"), "vudynlib/dynload");
    const auto& debug = context["vudynlib_debug"];
    EXPECT_EQ(vutest::stringAt(debug, "debug"), "failed to vudynlib_load library");
    EXPECT_EQ(vutest::stringAt(debug, "path"), path);
    const auto& internal = context["internal_error"];
    EXPECT_EQ(internal.MemberCount(), 2u);  // no "code" for the loader
    EXPECT_EQ(vutest::stringAt(internal, "api"), "dlerror");
    EXPECT_NE(vutest::stringAt(internal, "string").find("libmissing.so.1"), std::string::npos);

    // Nothing is loaded once the status holds an error.
    EXPECT_EQ(vudynlib_load("libm.so.6", RTLD_NOW, status), nullptr);
}

TEST(Vudynlib, SymbolsAreFoundOrDescribed) {
    OwnedStatus status;
    void* library = vudynlib_load("libm.so.6", RTLD_NOW, status);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(vudynlib_symbol(library, "cos", status), nullptr);
    EXPECT_EQ(status.code, 0);

    EXPECT_EQ(vudynlib_symbol(library, "no_such_symbol", status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    const auto context = vutest::parseContext(status);
    const auto& debug = context["vudynlib_debug"];
    EXPECT_EQ(vutest::stringAt(context, "file"), "vudynlib/dynload");
    EXPECT_EQ(vutest::stringAt(debug, "debug"), "failed to get symbol");
    EXPECT_EQ(vutest::stringAt(debug, "vudynlib_symbol"), "no_such_symbol");
    EXPECT_EQ(vutest::stringAt(context["internal_error"], "api"), "dlerror");
    EXPECT_EQ(vudynlib_close(library), 0);
}

}  // namespace
