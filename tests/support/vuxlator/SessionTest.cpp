/*
 * Checks how a session finds a translator by name and what it reports when it can't. Names come
 * from the local registry, from a manager library loaded on demand, or from a device library that
 * is already loaded. The manager's name and the load hook are settings of the whole process, so
 * tests that change them put them back before they end. The last tests work on registries
 * directly: lookup order, unlinking and the report for an unknown name.
 */
#include "support/vuxlator/Session.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "support/vudynlib/LoadLock.h"
#include "support/vuxlator/DefaultXlator.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::standInManagerPath;
using vutest::stringAt;

// Loads the manager from name during a test.
struct ManagerLibraryScope {
    // The setter gets a pointer into the member, so the text stays valid for as long as the
    // setting is in force.
    explicit ManagerLibraryScope(std::string libraryName) : name(std::move(libraryName)) {
        vuxlator::setManagerLibraryForTesting(name.c_str());
    }
    // Sets null rather than the name that was set before, so when scopes are nested, the end of
    // the inner one also ends the effect of the outer one.
    ~ManagerLibraryScope() { vuxlator::setManagerLibraryForTesting(nullptr); }
    std::string name;
};

// The second request returns the same object and the count stays at 1, so asking for a name again
// adds no second cache entry.
TEST(TranslatorSession, DefaultTranslatorIsCreatedOnce) {
    vuxlator::Session session;
    OwnedStatus status;
    vuxlator::Xlator* first = session.getXlator("vuxlator_default", status);
    vuxlator::Xlator* second = session.getXlator("vuxlator_default", status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(first, &vuxlator::defaultXlator());
    EXPECT_EQ(second, first);
    EXPECT_EQ(session.cachedXlatorCount(), 1u);
}

// A failed load of the manager is remembered by the session. The first request fails because the
// library is absent; the second gets the same error although a loadable manager has been set in
// between.
TEST(TranslatorSession, UnknownTranslatorWithoutManagerIsNotRetried) {
    ManagerLibraryScope absent("libvuxlator-absent.so.1");
    vuxlator::Session session;
    OwnedStatus first;
    EXPECT_EQ(session.getXlator("mxlator_unknown", first), nullptr);
    EXPECT_EQ(first.code, vuerr::kInvalidParameter);
    const auto context = parseContext(first);
    EXPECT_EQ(stringAt(context["vudynlib_debug"], "path"), "libvuxlator-absent.so.1");

    // Even with a loadable manager now, the session does not try again.
    ManagerLibraryScope present(standInManagerPath());
    OwnedStatus second;
    EXPECT_EQ(session.getXlator("mxlator_unknown", second), nullptr);
    EXPECT_EQ(second.code, vuerr::kInvalidParameter);
    // The identical JSON, with the absent library's path in it, shows that the first failure is
    // repeated and no new load was tried.
    EXPECT_STREQ(second.json, first.json);
    EXPECT_FALSE(session.managerLoaded());
}

// With a manager loaded, an unknown name gives kResourceNotFound instead of the kInvalidParameter
// seen when the manager itself is absent. The failed lookup leaves no entry in the cache.
TEST(TranslatorSession, ManagerIsAskedForUnregisteredNames) {
    ManagerLibraryScope present(standInManagerPath());
    vuxlator::Session session;
    OwnedStatus status;
    // This process exports no translators, so the manager finds nothing.
    EXPECT_EQ(session.getXlator("mxlator_elsewhere", status), nullptr);
    EXPECT_TRUE(session.managerLoaded()) << status.json;
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    EXPECT_EQ(session.cachedXlatorCount(), 0u);
}

// Stands outside the test because the hook is a lambda without captures and can only reach a
// variable like this one.
int loadLockEntries = 0;

// The manager is bound inside the load lock and kept for the process: a
// session's end unloads nothing (a child forked while the loader unmapped it
// would die at its own first load).
TEST(TranslatorSession, TheManagerStaysLoadedAfterEverySessionEnded) {
    ManagerLibraryScope present(standInManagerPath());
    loadLockEntries = 0;
    // The hook holds for the whole process, so it is taken out again after the loop.
    vudynlib::setLoadHook([] { ++loadLockEntries; });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The session lives for one round only, so the second round starts after the first session
        // has ended.
        vuxlator::Session session;
        OwnedStatus status;
        EXPECT_EQ(session.getXlator("mxlator_elsewhere", status), nullptr);
        EXPECT_TRUE(session.managerLoaded()) << status.json;
    }
    vudynlib::setLoadHook(nullptr);
    // Each of the two sessions must pass the lock, even though the library is already in memory in
    // the second round. More entries are allowed.
    EXPECT_GE(loadLockEntries, 2);
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is still in the process.
    void* kept = dlopen(present.name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(kept, nullptr);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back here.
    if (kept != nullptr) dlclose(kept);
}

// Without the manager, a session asks the loaded device library for its
// exported translator, so that the device library's errors keep their texts
// (the description comes from the files the build lays out beside it). In a
// child process: the loaded library stays for the rest of the process.
TEST(TranslatorSessionDeathTest, DeviceLibraryServesItsTranslatorsWithoutTheManager) {
    const std::string device = vutest::binaryDir() + "/src/libvu3710api.so.1";
    // The child's exit code tells which step failed: 2 for loading the device library, 3 for
    // finding the translator, 4 for a wrong text. Only 0 passes. _exit ends the child at once,
    // without exit handlers or static destructors.
    EXPECT_EXIT(
        {
            ManagerLibraryScope absent("libvuxlator-absent.so.1");
            if (dlopen(device.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
                std::fprintf(stderr, "cannot load %s: %s\n", device.c_str(), dlerror());
                _exit(2);
            }
            vuxlator::Session session;
            OwnedStatus status;
            vuxlator::XlatorText text(session.getStaticDesc(
                static_cast<int32_t>(0xBFFA402Au), "mxlator_vu3710API", 0,
                &vuxlator::reallocWithStatus, nullptr, status));
            if (!text || status.code != 0 || session.managerLoaded()) {
                // Also reached when the manager was loaded after all, as the text would then not
                // prove that the device library supplied it.
                std::fprintf(stderr, "no translator: %s\n", status.json);
                _exit(3);
            }
            if (std::strncmp(text.get(), "No acquisition was initiated", 28) != 0) {
                std::fprintf(stderr, "text: %s\n", text.get());
                _exit(4);
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without a "translator" member there is no name to look up. The report carries the complete
// context so that the faulty input can be seen.
TEST(TranslatorSession, DynamicDescriptionNeedsATranslatorKey) {
    vuxlator::Session session;
    OwnedStatus status;
    const char* context = R"({"file":"x.cpp","line":3})";
    EXPECT_EQ(
        session.getDynamicDesc(context, 0, "json1", &vuxlator::reallocWithStatus, nullptr, status),
        nullptr);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto parsed = parseContext(status);
    EXPECT_EQ(stringAt(parsed["vuxlator_debug"], "debug"), "could not find translator key in json");
    EXPECT_EQ(stringAt(parsed["vuxlator_debug"], "json"), context);
}

// The translator exists but offers no dynamic descriptions. The code is the same as for a missing
// key, so only the "debug" text tells the two cases apart.
TEST(TranslatorSession, DefaultTranslatorHasNoDynamicDescriptions) {
    vuxlator::Session session;
    OwnedStatus status;
    EXPECT_EQ(session.getDynamicDesc(R"({"translator":"vuxlator_default"})", 0, "json1",
                                     &vuxlator::reallocWithStatus, nullptr, status),
              nullptr);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto parsed = parseContext(status);
    EXPECT_EQ(stringAt(parsed["vuxlator_debug"], "debug"), "xlator doesn't support getDynamicDesc");
    EXPECT_EQ(stringAt(parsed["vuxlator_debug"], "xlatorName"), "vuxlator_default");
}

TEST(TranslatorSession, CreateAndDestroy) {
    OwnedStatus status;
    vuxlator::Session* session = vuxlator::createSession(status);
    ASSERT_NE(session, nullptr);
    EXPECT_NE(session->getXlator("vuxlator_default", status), nullptr);
    vuxlator::destroySession(session);
    // Destroying a null session is allowed and does nothing.
    vuxlator::destroySession(nullptr);

    // A status that has already failed on entry makes createSession return null instead of a
    // session.
    status.code = -1;
    EXPECT_EQ(vuxlator::createSession(status), nullptr);
}

TEST(TranslatorRegistry, LibraryRegistrations) {
    EXPECT_NE(vuxlator::localRegistry().find("vuxlator_default"), nullptr);
    const vuxlator::Registration* script = vuxlator::localRegistry().find("mxlator_vu3710API");
    ASSERT_NE(script, nullptr);
    // Compares the registration text letter for letter. The $ variables are still unexpanded at
    // this point.
    EXPECT_STREQ(
        script->registrationInfo(),
        R"({"vuxlatorlua_xlator":"mxlator","vuxlatorlua_settings":{"driverName":"vuDavuv",)"
        R"("vuSharedErrorsDir":"$_vuShared32Dir/errors","MIErrorsDir":"$_vuShared32Dir/mierrors"}})");
    // One letter short of a registered name: a prefix must not match.
    EXPECT_EQ(vuxlator::localRegistry().find("vuxlator_defaul"), nullptr);
}

// Uses a registry of its own, so the process-wide one stays untouched. Of two entries with the
// same name the one registered first is found, which is why new ones must be linked at the tail.
TEST(TranslatorRegistry, RegistrationsLinkAtTheTailAndUnlink) {
    vuxlator::Registry registry;
    {
        vuxlator::Registration first(registry, "same", "1", nullptr);
        vuxlator::Registration second(registry, "same", "2", nullptr);
        EXPECT_EQ(registry.find("same"), &first);
        EXPECT_TRUE(registry.contains(second));
    }
    // Both registrations have been destroyed by now. Had they not unlinked themselves, the
    // registry would still point at dead objects.
    EXPECT_EQ(registry.find("same"), nullptr);
}

// The report repeats both the name and the registration text of the request.
TEST(TranslatorRegistry, ExportedCreateOfAnUnknownName) {
    OwnedStatus status;
    EXPECT_EQ(vuxlator::createExportedXlator("nope", "{}", status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    const auto parsed = parseContext(status);
    const auto& debug = parsed["vuxlator_debug"];
    EXPECT_EQ(stringAt(debug, "vuxlator_exported"), "could not find xlator");
    EXPECT_EQ(stringAt(debug, "name"), "nope");
    EXPECT_EQ(stringAt(debug, "registrationInfo"), "{}");
}

}  // namespace
