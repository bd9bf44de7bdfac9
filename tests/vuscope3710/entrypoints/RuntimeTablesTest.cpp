// Binding of the run-time function tables against the IVI engine and generic
// scope library stand-ins (and their builds lacking one entry), and the
// forwards of bound and unbound entries.
#if defined(IVI_PATH) && defined(VUSCOPE_PATH)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "ivi_standin.h"

namespace {

// A library opened by path for the test's length.
class OpenLibrary {
  public:
    // RTLD_NOW makes the open itself fail when a symbol the library needs cannot be resolved.
    // RTLD_LOCAL keeps its symbols out of the global lookup, so the complete and the lacking
    // builds do not fill in for each other.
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
    // A missing text becomes an empty string, so that the searches and comparisons in the tests
    // need no null check. The result is a copy and outlives later changes of the record.
    std::string context() const { return jsonText() != nullptr ? jsonText() : ""; }
};

// names and tests are parallel arrays: test i tells whether the entry called names[i] is bound.
// Both take the same N, so lists of different lengths do not compile. The names come back in list
// order.
template <typename Interface, std::size_t N>
std::vector<std::string> absentEntries(const Interface& table, const char* const (&names)[N],
                                       bool (Interface::*const (&tests)[N])() const) {
    std::vector<std::string> absent;
    for (std::size_t i = 0; i < N; ++i)
        if (!(table.*tests[i])()) absent.push_back(names[i]);
    return absent;
}

std::vector<std::string> absentEntries(const ivi_wrapper::IVILibrary& table) {
    // The interface type has to be given explicitly: the table is of a derived class while the
    // presence tests are member pointers of the interface, and deduction from both would conflict.
    return absentEntries<ivi_wrapper::IVILibraryInterface>(table, ivi_wrapper::kEntryNames,
                                                           ivi_wrapper::kPresenceTests);
}
std::vector<std::string> absentEntries(const vuscope_wrapper::VUDavuvLibrary& table) {
    return absentEntries<vuscope_wrapper::VUDavuvLibraryInterface>(
        table, vuscope_wrapper::kEntryNames, vuscope_wrapper::kPresenceTests);
}

TEST(RuntimeTableLists, FollowTheEntryListsOfBothLibraries) {
    // The count is asserted first because the indexes below, up to 233, would otherwise reach past
    // a shorter list. The first and last names and a neighbouring pair in between then pin the
    // order.
    ASSERT_EQ(ivi_wrapper::kEntryCount, 234u);
    EXPECT_STREQ(ivi_wrapper::kEntryNames[0], "Ivi_SpecificDriverNew");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[135], "Ivi_SetAttrCoerceCallbackViAddr");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[136], "Ivi_SetAttrCoerceCallbackViSession");
    EXPECT_STREQ(ivi_wrapper::kEntryNames[233], "IviDavuv_DisableUnusedExtensions");
    // As above, the last index read is 182, one below the count.
    ASSERT_EQ(vuscope_wrapper::kEntryCount, 183u);
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[0], "vuDavuv_init");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[176], "InitializeSessionForServer");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[177], "ReleaseSessionForServer");
    EXPECT_STREQ(vuscope_wrapper::kEntryNames[182], "vuDavuv_GetOpenSessionsInformation");
}

// Binds table to the library at path with prefix and suffix (the library is
// closed again; its symbols are only looked at).
template <typename Table>
void bindTo(const char* path, Table& table, OwnedStatus& status, const char* prefix = "",
            const char* suffix = "") {
    OpenLibrary library(path);
    // The assertion leaves only this helper, not the test that called it. The caller goes on with
    // an unbound table and fails on its own expectations.
    ASSERT_NE(library.handle(), nullptr) << path;
    // The library is closed on return, so a table filled here may be asked which entries are
    // present, but its bound entries may be called only if something else keeps the library
    // loaded.
    loadSymbols(library.handle(), table.functions(), status, prefix, suffix);
}

TEST(RuntimeTableBinding, BindsEveryEntryOfALibraryThatHasThemAll) {
    OwnedStatus iviStatus;
    ivi_wrapper::IVILibrary ivi;
    bindTo(IVI_PATH, ivi, iviStatus);
    // Presence is checked as well as the status, so an entry that is skipped without an error is
    // still found.
    EXPECT_TRUE(absentEntries(ivi).empty());
    EXPECT_EQ(iviStatus.code, 0);
    OwnedStatus scopeStatus;
    vuscope_wrapper::VUDavuvLibrary scope;
    bindTo(VUSCOPE_PATH, scope, scopeStatus);
    EXPECT_TRUE(absentEntries(scope).empty());
    EXPECT_EQ(scopeStatus.code, 0);
}

TEST(RuntimeTableBinding, ALibraryLackingOneEntryLeavesOnlyItUnboundAndNamesIt) {
    OwnedStatus iviStatus;
    ivi_wrapper::IVILibrary ivi;
    bindTo(IVI_LACKING_PATH, ivi, iviStatus);
    // Comparing the whole list shows two things at once: the lacking entry is absent, and the
    // entries after it were still bound instead of the loading stopping there.
    EXPECT_EQ(absentEntries(ivi), std::vector<std::string>{IVI_LACKING_SYMBOL});
    EXPECT_FALSE(ivi.has_Ivi_GetViInt64EntryFromCmdValue());
    // The failed binding reports the same code that an unbound entry later answers when it is
    // called.
    EXPECT_EQ(iviStatus.code, -52005);
    EXPECT_NE(iviStatus.context().find("failed to get symbol"), std::string::npos)
        << iviStatus.context();
    EXPECT_NE(iviStatus.context().find(IVI_LACKING_SYMBOL), std::string::npos)
        << iviStatus.context();

    OwnedStatus scopeStatus;
    vuscope_wrapper::VUDavuvLibrary scope;
    bindTo(VUSCOPE_LACKING_PATH, scope, scopeStatus);
    EXPECT_EQ(absentEntries(scope), std::vector<std::string>{"vuDavuv_RevokeControl"});
    EXPECT_EQ(scopeStatus.code, -52005);
    EXPECT_NE(scopeStatus.context().find("\"vuDavuv_RevokeControl\""), std::string::npos)
        << scopeStatus.context();
    // The unbound entry answers without calling through null.
    ViInt16 revoked = 7;
    // The call must also leave its output alone: revoked keeps the 7 it was given.
    EXPECT_EQ(scope.vuDavuv_RevokeControl(1, &revoked), -52005);
    EXPECT_EQ(revoked, 7);
}

TEST(RuntimeTableBinding, SeveralMissingEntriesReportTheFirstInListOrder) {
    // The generic scope library has none of the engine's entries.
    OwnedStatus status;
    ivi_wrapper::IVILibrary table;
    bindTo(VUSCOPE_PATH, table, status);
    // Loading goes on through the entire list after the first miss, and each entry ends up absent.
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_EQ(status.code, -52005);
    // The quotation marks are part of the searched text, so the full entry name has to match and
    // not just the beginning of a longer one.
    EXPECT_NE(status.context().find("\"Ivi_SpecificDriverNew\""), std::string::npos)
        << status.context();
    // A later miss must neither replace the first report nor be added to it.
    EXPECT_EQ(status.context().find("Ivi_ApplyDefaultSetup"), std::string::npos)
        << status.context();
}

TEST(RuntimeTableBinding, PrefixAndSuffixAreJoinedToEveryEntryName) {
    OwnedStatus status;
    ivi_wrapper::IVILibrary table;
    // The first name looked up becomes aIvi_SpecificDriverNewb. No such symbol exists in the
    // library, so the joined name shows in the error text and nothing is bound.
    bindTo(IVI_PATH, table, status, "a", "b");
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_NE(status.context().find("\"aIvi_SpecificDriverNewb\""), std::string::npos)
        << status.context();
}

TEST(RuntimeTableBinding, AStatusInErrorBindsNothingAndStaysAsItWas) {
    OwnedStatus status;
    // The library at this path has every entry, so the only reason for an empty table is the error
    // already in the status. The loader has to look at it before it binds anything.
    status.code = -12345;
    status.resetJson("{\"before\":1}");
    ivi_wrapper::IVILibrary table;
    bindTo(IVI_PATH, table, status);
    EXPECT_EQ(absentEntries(table).size(), ivi_wrapper::kEntryCount);
    EXPECT_EQ(status.code, -12345);
    // The earlier text must survive together with its code, so that the first error is the one
    // reported.
    EXPECT_EQ(status.context(), "{\"before\":1}");
}

TEST(RuntimeTableForwards, UnboundEntriesAnswerWithoutCallingThroughNull) {
    ivi_wrapper::IVILibrary ivi;
    // Entries that return a status answer -52005. Those with another kind of result answer its
    // zero value: VI_FALSE, 0 or a null pointer, as the next three lines show.
    EXPECT_EQ(ivi.Ivi_SetErrorInfo(1, VI_FALSE, -1, 0, nullptr), -52005);
    EXPECT_EQ(ivi.Ivi_Simulating(1), VI_FALSE);
    EXPECT_EQ(ivi.Ivi_IOSession(1), 0);
    EXPECT_EQ(ivi.Ivi_GetPtrToSpecialViReal64Value(0), nullptr);
    vuscope_wrapper::VUDavuvLibrary scope;
    EXPECT_EQ(scope.vuDavuv_LockSession(1, nullptr), -52005);
    EXPECT_EQ(scope.vuDavuv_init(nullptr, 0, 0, nullptr), -52005);
    // This entry's result is held as a size, yet its type is a status, so an unbound call gives
    // the negative code and not 0.
    ViInt32 size = scope.vuDavuv_GetChannelName(1, 1, 0, nullptr);
    EXPECT_EQ(size, -52005);
}

TEST(RuntimeTableForwards, BoundEntriesPassArgumentsAndResultsThrough) {
    IviStandIn_Reset();
    ViSession vi = 0;
    // The session is made by the engine linked into the process. The table can use it only because
    // opening a library that is already loaded gives the same image with the same state.
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
    {
        // The engine the process links: the library stays loaded.
        OwnedStatus status;
        ivi_wrapper::IVILibrary table;
        bindTo(IVI_PATH, table, status);
        ASSERT_EQ(status.code, 0);
        // The value is written through one bound entry and read back through another, which checks
        // arguments going in and outputs coming out.
        EXPECT_EQ(table.Ivi_SetErrorInfo(vi, VI_FALSE, -1074003951, 0, nullptr), VI_SUCCESS);
        ViStatus primary = 0, secondary = 0;
        ViChar elaboration[256] = {};
        EXPECT_EQ(table.Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
        EXPECT_EQ(primary, -1074003951);
        // The table's answer is compared with the direct call, so the expectation holds whatever
        // the engine's simulation setting is.
        EXPECT_EQ(table.Ivi_Simulating(vi), Ivi_Simulating(vi));
    }
    IviStandIn_Reset();
}

}  // namespace
#endif
