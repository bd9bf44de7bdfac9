/*
 * Checks translators whose work is done by Lua scripts: the environment set up for them, the
 * search path and the way failures reach the status. Each test creates its translator from a
 * registration text, mostly the one the library itself registers. It then calls the translator's
 * functions or runs small Lua chunks in its state. Script errors, status codes returned by scripts
 * and failed set-up are told apart by the code and the JSON in the status.
 */
#include "support/vuxlatorlua/ScriptXlator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "support/vuxlator/Registration.h"
#include "support/vuxlator/TranslatorTesting.h"
#include "support/vuxlatorlua/LuaTesting.h"

namespace {

using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// A translator is released through its own destroy function. unique_ptr skips the deleter for
// null, so the result of a failed creation can be held as well.
struct XlatorDeleter {
    void operator()(vuxlator::Xlator* xlator) const { xlator->destroy(xlator); }
};
using XlatorPtr = std::unique_ptr<vuxlator::Xlator, XlatorDeleter>;

// Relies on "mxlator_vu3710API" being in the local registry, as the result of find is used
// directly.
const char* libraryRegistrationInfo() {
    return vuxlator::localRegistry().find("mxlator_vu3710API")->registrationInfo();
}

// The fixed name "mxlator_test" is what scripts see as vuxlatorlua_name and what error reports
// show.
XlatorPtr create(const char* registrationInfo, OwnedStatus& status) {
    return XlatorPtr(vuxlatorlua::createScriptXlator("mxlator_test", registrationInfo, status));
}

std::string dynamicDesc(vuxlator::Xlator* xlator, const char* json, const char* format,
                        OwnedStatus& status, uint32_t langAde = 0) {
    vuxlator::XlatorText text(xlator->getDynamicDesc(
        xlator, json, langAde, format, &vuxlator::reallocWithStatus, nullptr, &status));
    // The text is copied into the returned string before the buffer is released. "<null>" keeps a
    // missing description apart from an empty one.
    return text ? text.get() : "<null>";
}

// The library's registration sets no search path, so package.path and package.cpath must be empty
// and Lua finds no modules on disk. The modules that scripts need, such as mxlator and cjson, must
// be available without it.
TEST(ScriptXlator, RecordAndEnvironment) {
    OwnedStatus status;
    XlatorPtr xlator = create(libraryRegistrationInfo(), status);
    ASSERT_TRUE(xlator) << status.json;
    EXPECT_EQ(xlator->structSize, 32u);
    lua_State* L = vuxlatorlua::scriptState(xlator.get());
    EXPECT_EQ(vutest::runLua(L, "return package.path").text, "");
    EXPECT_EQ(vutest::runLua(L, "return package.cpath").text, "");
    EXPECT_EQ(vutest::runLua(L, "return vuxlatorlua_name").text, "mxlator_test");
    EXPECT_EQ(vutest::runLua(L, "return vuxlatorlua_settings.driverName").text, "vuDavuv");
    EXPECT_EQ(vutest::runLua(L, "return vuxlatorlua_xlator == require('mxlator')").text, "true");
    // The mapped code is above 2147483647, so scripts handle it as a positive number and not as a
    // negative 32-bit one.
    EXPECT_EQ(vutest::runLua(L, "return vumxl_unmapErrorCode(3220870149)").text, "-52005");
    EXPECT_EQ(vutest::runLua(L, "return type(lfs.attributes)").text, "function");
    EXPECT_EQ(vutest::runLua(L, "return require('cjson').encode({1})").text, "[1]");
}

TEST(ScriptXlator, SearchPathFromTheRegistration) {
    // Must be set before the translator is created, as the path is built from it.
    vutest::ScopedEnv tmpdir("TMPDIR", "/scratch");
    OwnedStatus status;
    XlatorPtr xlator =
        create(R"({"vuxlatorlua_xlator":"mxlator","vuxlatorlua_path":"$_tempDir/a;C:\\b\\")"
               R"(,"vuxlatorlua_settings":{}})",
               status);
    ASSERT_TRUE(xlator) << status.json;
    // Entries are separated by semicolons and each gets "?.lua" behind exactly one slash:
    // "$_tempDir/a" has none at its end and gains one, while "C:\b\" already has one. Backslashes
    // are turned into slashes.
    EXPECT_EQ(vutest::runLua(vuxlatorlua::scriptState(xlator.get()), "return package.path").text,
              "/scratch/a/?.lua;C:/b/?.lua");
}

// A registration text that is not JSON makes the set-up fail. No translator is returned, and the
// report holds both the Lua error and the text that caused it.
TEST(ScriptXlator, FailedSetUpIsReported) {
    OwnedStatus status;
    XlatorPtr xlator = create("not json", status);
    EXPECT_FALSE(xlator);
    EXPECT_EQ(status.code, vuerr::kSoftwareFault);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["internal_error"], "api"), "lua");
    EXPECT_EQ(stringAt(context["vuxlatorlua_debug"], "debug"), "lua setupEnv failed");
    EXPECT_EQ(stringAt(context["vuxlatorlua_debug"], "name"), "mxlator_test");
    EXPECT_EQ(stringAt(context["vuxlatorlua_debug"], "registrationInfo"), "not json");

    // With a status that has already failed, nothing is created even from a good registration.
    OwnedStatus failed;
    failed.code = -1;
    EXPECT_FALSE(create(libraryRegistrationInfo(), failed));
}

TEST(ScriptXlator, ScriptErrorsBecomeSoftwareFaultsWithTheTraceback) {
    OwnedStatus status;
    XlatorPtr xlator = create(libraryRegistrationInfo(), status);
    ASSERT_TRUE(xlator) << status.json;
    // The unfinished JSON makes the script raise an error, which must end up in the status and not
    // leave the call.
    EXPECT_EQ(dynamicDesc(xlator.get(), "{", "json1", status), "<null>");
    EXPECT_EQ(status.code, vuerr::kSoftwareFault);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["internal_error"], "api"), "lua");
    EXPECT_EQ(context["internal_error"]["code"].GetInt(), LUA_ERRRUN);
    // Lua unwinds the stack before a protected call returns, so the traceback has to be taken by
    // the call's error handler.
    EXPECT_NE(stringAt(context["internal_error"], "string").find("stack traceback"),
              std::string::npos);
    EXPECT_EQ(stringAt(context["vuxlatorlua_debug"], "debug"), "failed to get dynamic desc");
    // The state stays usable.
    EXPECT_EQ(lua_gettop(vuxlatorlua::scriptState(xlator.get())), 0);
}

// Here the script finishes normally and hands back a status code, so the code reaches the status
// unchanged and is not reported as a software fault.
TEST(ScriptXlator, UnsupportedFormatIsAStatusCode) {
    OwnedStatus status;
    XlatorPtr xlator = create(libraryRegistrationInfo(), status);
    ASSERT_TRUE(xlator);
    EXPECT_EQ(dynamicDesc(xlator.get(), R"({"translator":"x"})", "xml", status), "<null>");
    EXPECT_EQ(status.code, vuerr::kTranslationFormatUnsupported);
    const auto context = parseContext(status);
    // The report names the expression the code was read from, compared letter for letter.
    EXPECT_EQ(stringAt(context, "error_constant"), "(int32_t)lua_tointeger(L, -1)");
    EXPECT_EQ(stringAt(context["vuxlatorlua_debug"], "debug"), "failed to get dynamic desc");
}

// The shared folder is left empty, so there is no description file for -52005. Both calls start
// from a failed status and return null.
TEST(ScriptXlator, StaticDescriptionRunsEvenOnAFailedStatus) {
    vutest::ShareTree share;
    OwnedStatus status;
    XlatorPtr xlator = create(libraryRegistrationInfo(), status);
    ASSERT_TRUE(xlator);
    status.code = -7;
    EXPECT_EQ(xlator->getStaticDesc(xlator.get(), -52005, 0, &vuxlator::reallocWithStatus, nullptr,
                                    &status),
              nullptr);
    // An earlier error must survive: the call may not replace it with one of its own.
    EXPECT_EQ(status.code, -7);
    EXPECT_EQ(dynamicDesc(xlator.get(), "{}", "json1", status), "<null>");
}

}  // namespace
