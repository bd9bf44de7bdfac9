/*
 * Checks which translators can be reached from outside: the exported registry holds the script
 * translator, while the default one is found only in the local registry. The first test creates a
 * translator through the linked-in registries and ends it with its own destroy function. The
 * second loads the built shared library instead, looks up its C create function by name and checks
 * how that refuses an unknown name.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/PlatformTesting.h"
#include "support/vuxlator/Registration.h"

namespace {

using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

TEST(ExportedXlators, OnlyTheScriptTranslatorIsExported) {
    const vuxlator::Registration* script = vuxlator::exportedRegistry().find("mxlator_vu3710API");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(vuxlator::exportedRegistry().find("vuxlator_default"), nullptr);
    EXPECT_NE(vuxlator::localRegistry().find("vuxlator_default"), nullptr);

    OwnedStatus status;
    vuxlator::Xlator* xlator = vuxlator::createExportedXlator(
        "mxlator_vu3710API",
        vuxlator::localRegistry().find("mxlator_vu3710API")->registrationInfo(), status);
    ASSERT_NE(xlator, nullptr) << status.json;
    EXPECT_NE(xlator->getDynamicDesc, nullptr);
    xlator->destroy(xlator);
}

// The library's exported C function, looked up in the built shared library.
TEST(ExportedXlators, ExportedCreateOfTheSharedLibrary) {
    std::error_code error;
    // The library is found relative to the running test: /b/tests/t leads to
    // /b/src/libvu3710api.so.1.
    const auto tests = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    const std::string library = (tests.parent_path() / "src/libvu3710api.so.1").string();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) GTEST_SKIP() << "cannot load " << library << ": " << dlerror();
    using Create = void* (*)(const char*, const char*, vuStatus*);
    auto create = reinterpret_cast<Create>(dlsym(handle, "vuxlator_exported_create"));
    ASSERT_NE(create, nullptr);

    OwnedStatus status;
    EXPECT_EQ(create("nope", "{}", &status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "vuxlator_exported"), "could not find xlator");
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "name"), "nope");
    // A null status leaves no place for the error, so the null return alone tells of the failure.
    EXPECT_EQ(create("nope", "{}", nullptr), nullptr);
    dlclose(handle);
}

}  // namespace
