// Binding of the run-time function tables against the IVI engine and generic
// scope library stand-ins (and their builds lacking one entry), and the
// forwards of bound and unbound entries.
#if defined(IVI_PATH) && defined(VUSCOPE_PATH)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "ivi_standin.h"

namespace {

// A library opened by path for the test's length.
class OpenLibrary {
  public:
    explicit OpenLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~OpenLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    void* handle() const { return handle_; }

  private:
    void* handle_;
};

// A status record released at the end of the test.
struct OwnedStatus : vuerr::Status {
    ~OwnedStatus() { release(); }
    std::string context() const { return jsonText() != nullptr ? jsonText() : ""; }
};

template <typename Interface, std::size_t N>
std::vector<std::string> absentEntries(const Interface& table, const char* const (&names)[N],
                                       bool (Interface::*const (&tests)[N])() const) {
    std::vector<std::string> absent;
    for (std::size_t i = 0; i < N; ++i)
        if (!(table.*tests[i])()) absent.push_back(names[i]);
    return absent;
}

std::vector<std::string> absentEntries(const ivi_wrapper::IVILibrary& table) {
    return absentEntries<ivi_wrapper::IVILibraryInterface>(table, ivi_wrapper::kEntryNames,
                                                           ivi_wrapper::kPresenceTests);
}
std::vector<std::string> absentEntries(const vuscope_wrapper::VUDavuvLibrary& table) {
    return absentEntries<vuscope_wrapper::VUDavuvLibraryInterface>(table, vuscope_wrapper::kEntryNames,
                                                                   vuscope_wrapper::kPresenceTests);
}

TEST(RuntimeTableLists, FollowTheEntryListsOfBothLibraries) {
    ASSERT_EQ(ivi_wrapper::kEntryCount, 234u);
    EXPECT_STREQ(ivi_wrapper::kEntryNames[0], "Ivi_SpecificDriverNew");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[135], "Ivi_SetAttrCoerceCallbackViAddr");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[136], "Ivi_SetAttrCoerceCallbackViSession");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[233], "IviDavuv_DisableUnusedExtensions");
    ASSERT_EQ(vuscope_wrapper::kEntryCount, 183u);
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[0], "vuDavuv_init");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[176], "InitializeSessionForServer");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[177], "ReleaseSessionForServer");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[182], "vuDavuv_GetOpenSessionsInformation");
}

TEST(RuntimeTableBinding, BindsEveryEntryOfALibraryThatHasThemAll) {
    for (const char* path : {IVI_PATH, VUSCOPE_PATH}) {
        SCOPED_TRACE(path);
        OpenLibrary library(path);
        ASSERT_NE(library.handle(), nullptr);
        OwnedStatus status;
        if (std::strcmp(path, IVI_PATH) == 0) {
            ivi_wrapper::IVILibrary table;
            ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
            EXPECT_TRUE(absentEntries(table).empty());
        } else {
            vuscope_wrapper::VUDavuvLibrary table;
            vuscope_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
            EXPECT_TRUE(absentEntries(table).empty());
        }
        EXPECT_EQ(status.code, 0);
    }
}

TEST(RuntimeTableBinding, ALibraryLackingOneEntryLeavesOnlyItUnboundAndNamesIt) {
    {
        OpenLibrary library(IVI_LACKING_PATH);
        ASSERT_NE(library.handle(), nullptr);
        OwnedStatus status;
        ivi_wrapper::IVILibrary table;
        ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
        EXPECT_EQ(absentEntries(table), std::vector<std::string>{IVI_LACKING_SYMBOL});
        EXPECT_FALSE(table.has_Ivi_GetViInt64EntryFromCmdValue());
        EXPECT_EQ(status.code, -52005);
        EXPECT_NE(status.context().find("failed to get symbol"), std::string::npos) << status.context();
        EXPECT_NE(status.context().find(IVI_LACKING_SYMBOL), std::string::npos) << status.context();
    }
    {
        OpenLibrary library(VUSCOPE_LACKING_PATH);
        ASSERT_NE(library.handle(), nullptr);
        OwnedStatus status;
        vuscope_wrapper::VUDavuvLibrary table;
        vuscope_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
        EXPECT_EQ(absentEntries(table), std::vector<std::string>{"vuDavuv_RevokeControl"});
        EXPECT_EQ(status.code, -52005);
        EXPECT_NE(status.context().find("\"vuDavuv_RevokeControl\""), std::string::npos) << status.context();
        // The unbound entry answers without calling through null.
        ViInt16 revoked = 7;
        EXPECT_EQ(table.vuDavuv_RevokeControl(1, &revoked), -52005);
        EXPECT_EQ(revoked, 7);
    }
}

TEST(RuntimeTableBinding, SeveralMissingEntriesReportTheFirstInListOrder) {
    // The generic scope library has none of the engine's entries.
    OpenLibrary library(VUSCOPE_PATH);
    OwnedStatus status;
    ivi_wrapper::IVILibrary table;
    ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_EQ(status.code, -52005);
    EXPECT_NE(status.context().find("\"Ivi_SpecificDriverNew\""), std::string::npos) << status.context();
    EXPECT_EQ(status.context().find("Ivi_ApplyDefaultSetup"), std::string::npos) << status.context();
}

TEST(RuntimeTableBinding, PrefixAndSuffixAreJoinedToEveryEntryName) {
    OpenLibrary library(IVI_PATH);
    OwnedStatus status;
    ivi_wrapper::IVILibrary table;
    ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "a", "b");
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_NE(status.context().find("\"aIvi_SpecificDriverNewb\""), std::string::npos) << status.context();
}

TEST(RuntimeTableBinding, AStatusInErrorBindsNothingAndStaysAsItWas) {
    OpenLibrary library(IVI_PATH);
    OwnedStatus status;
    status.code = -12345;
    status.resetJson("{\"before\":1}");
    ivi_wrapper::IVILibrary table;
    ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_EQ(status.code, -12345);
    EXPECT_EQ(status.context(), "{\"before\":1}");
}

TEST(RuntimeTableForwards, UnboundEntriesAnswerWithoutCallingThroughNull) {
    ivi_wrapper::IVILibrary ivi;
    EXPECT_EQ(ivi.Ivi_SetErrorInfo(1, VI_FALSE, -1, 0, nullptr), -52005);
    EXPECT_EQ(ivi.Ivi_Simulating(1), VI_FALSE);
    EXPECT_EQ(ivi.Ivi_IOSession(1), 0);
    EXPECT_EQ(ivi.Ivi_GetPtrToSpecialViReal64Value(0), nullptr);
    vuscope_wrapper::VUDavuvLibrary scope;
    EXPECT_EQ(scope.vuDavuv_LockSession(1, nullptr), -52005);
    EXPECT_EQ(scope.vuDavuv_init(nullptr, 0, 0, nullptr), -52005);
    ViInt32 size = scope.vuDavuv_GetChannelName(1, 1, 0, nullptr);
    EXPECT_EQ(size, -52005);
}

TEST(RuntimeTableForwards, BoundEntriesPassArgumentsAndResultsThrough) {
    IviStandIn_Reset();
    ViSession vi = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
    {
        OpenLibrary library(IVI_PATH);
        OwnedStatus status;
        ivi_wrapper::IVILibrary table;
        ivi_wrapper::loadSymbols(library.handle(), table.functions(), status, "", "");
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(table.Ivi_SetErrorInfo(vi, VI_FALSE, -1074003951, 0, nullptr), VI_SUCCESS);
        ViStatus primary = 0, secondary = 0;
        ViChar elaboration[256] = {};
        EXPECT_EQ(table.Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
        EXPECT_EQ(primary, -1074003951);
        EXPECT_EQ(table.Ivi_Simulating(vi), Ivi_Simulating(vi));
    }
    IviStandIn_Reset();
}

}  // namespace
#endif
