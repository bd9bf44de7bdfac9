#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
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
                                        "vudynlib_debug", "internal_error", "translator",
                                        "translator_info"}));
    EXPECT_EQ(vutest::stringAt(context, "error_constant"), "vuapalerr_invalidParameter");
    EXPECT_EQ(vutest::stringAt(context, "file"), "vudynlib/dynload");
    const auto& debug = context["vudynlib_debug"];
    EXPECT_EQ(vutest::stringAt(debug, "debug"), "failed to vudynlib_load library");
    EXPECT_EQ(vutest::stringAt(debug, "path"), path);
    const auto& internal = context["internal_error"];
    EXPECT_EQ(internal.MemberCount(), 2u);  // no "code" for the loader
    EXPECT_EQ(vutest::stringAt(internal, "api"), "dlerror");
    EXPECT_NE(vutest::stringAt(internal, "string").find("libmissing.so.1"), std::string::npos);

    // The elaboration names the library, then the loader's reason.
    const auto& ordered = context["translator_info"]["ordered_data"];
    ASSERT_TRUE(ordered.IsArray());
    ASSERT_EQ(ordered.Size(), 2u);
    EXPECT_EQ(vutest::stringAt(ordered[0], "usage"), "kUsageTypeLibraryName");
    EXPECT_EQ(vutest::stringAt(ordered[0], "value"), path);
    EXPECT_EQ(vutest::stringAt(ordered[1], "usage"), "kUsageTypeLoaderMessage");
    EXPECT_EQ(vutest::stringAt(ordered[1], "value"), vutest::stringAt(internal, "string"));

    // Nothing is loaded once the status holds an error.
    EXPECT_EQ(vudynlib_load("libm.so.6", RTLD_NOW, status), nullptr);
}

// The loader's reason tells a missing file from one that is no library.
TEST(Vudynlib, TheLoadersReasonTellsWhyALibraryIsRefused) {
    vutest::TempDirectory dir;
    const std::string missing = dir.file("libmissing.so.1");
    const std::string notALibrary = dir.file("libtext.so.1");
    std::FILE* file = std::fopen(notALibrary.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a shared object\n", file);
    std::fclose(file);
    std::vector<std::string> reasons;
    for (const std::string& path : {missing, notALibrary}) {
        SCOPED_TRACE(path);
        OwnedStatus status;
        EXPECT_EQ(vudynlib_load(path.c_str(), RTLD_NOW, status), nullptr);
        const auto context = vutest::parseContext(status);
        const auto& ordered = context["translator_info"]["ordered_data"];
        ASSERT_TRUE(ordered.IsArray());
        ASSERT_EQ(ordered.Size(), 2u);
        reasons.push_back(vutest::stringAt(ordered[1], "value"));
        EXPECT_NE(reasons.back().find(path), std::string::npos) << reasons.back();
    }
    EXPECT_NE(reasons[0].find("No such file"), std::string::npos) << reasons[0];
    EXPECT_EQ(reasons[1].find("No such file"), std::string::npos) << reasons[1];
}

// A bare name takes the copy of the library already in the process, whose
// file carries a version after the name (the C library's mathematics, which
// every test program has loaded: "libm.so" is a development link, if anything,
// never the versioned file itself).
TEST(Vudynlib, BareNameTakesTheLoadedVersionedCopy) {
    const std::string copy = vudynlib_loadedCopy("libm.so");
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy.find("libm.so."), std::string::npos) << copy;
    OwnedStatus status;
    void* library = vudynlib_load("libm.so", RTLD_NOW, status);
    ASSERT_NE(library, nullptr) << status.code;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(library, dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD));
    dlclose(library);  // the one just taken from the test
    dlclose(library);

    // Only a version may follow the name; a path is opened as it stands.
    for (const char* name : {"libm", "libm.so.6x", "libm.s", "/libm.so", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vudynlib_loadedCopy(name), "");
    }
    EXPECT_EQ(vudynlib_loadedCopy("libm.so.6"), copy);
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

    // The elaboration names the library's file, the entry it lacks, then the
    // loader's reason (as a refused load does).
    ASSERT_TRUE(context.HasMember("translator_info"));
    const auto& ordered = context["translator_info"]["ordered_data"];
    ASSERT_TRUE(ordered.IsArray());
    ASSERT_EQ(ordered.Size(), 3u);
    EXPECT_EQ(vutest::stringAt(ordered[0], "usage"), "kUsageTypeLibraryName");
    const std::string file = vutest::stringAt(ordered[0], "value");
    EXPECT_EQ(file, vudynlib_loadedCopy("libm.so.6"));
    EXPECT_EQ(vutest::stringAt(ordered[1], "usage"), "kUsageTypeSymbolName");
    EXPECT_EQ(vutest::stringAt(ordered[1], "value"), "no_such_symbol");
    // The loader's text without the file's name it starts with (the first
    // line gives it).
    EXPECT_EQ(vutest::stringAt(ordered[2], "usage"), "kUsageTypeLoaderMessage");
    EXPECT_EQ(vutest::stringAt(ordered[2], "value"), "undefined symbol: no_such_symbol");
    EXPECT_EQ(vutest::stringAt(context["internal_error"], "string"),
              file + ": undefined symbol: no_such_symbol");
    EXPECT_EQ(dlerror(), nullptr);  // the loader's error state is cleared
    EXPECT_EQ(vudynlib_close(library), 0);
}

}  // namespace
