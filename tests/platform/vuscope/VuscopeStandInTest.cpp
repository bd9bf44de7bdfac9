// The generic scope library stand-in: forwarding entries reach the driver's
// functions (here recording functions of this test program), the
// remote-session entries answer scripted statuses, the lacking build lacks
// exactly vuDavuv_RevokeControl and without the library on the search path
// nothing loads.
// Built only with the stand-in (VUSCOPE_PATH names it).
#ifdef VUSCOPE_PATH
#include <dlfcn.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ivi.h"
#include "platform/LoadedLibrary.h"
#include "vuscope_standin.h"

namespace {

// Calls made through the loaded scope library come back into driver functions defined in this
// program, which store their arguments in one shared record and return distinctive statuses, so a
// test can compare what it passed with what arrived. The fixture loads the library, then resets it
// and the record before each test body. Entries that reach no driver function are checked by their
// status or through the library's call log. The last two tests stand outside the fixture because
// they control loading themselves.
struct Recorded {
    int calls = 0;
    ViSession vi = 0;
    std::string channel;
    ViAttr attribute = 0;
    ViReal64 real = 0.0;
    ViReal64 timeout = 0.0;
    ViInt32 measurement = 0;
    // Addresses only, compared and never dereferenced; void* lets the ViReal64 and ViInt32 outputs
    // share one ordered list.
    std::vector<void*> pointers;
};
// The driver functions have fixed signatures with no room for a context pointer, so this global is
// how they hand their arguments to the test.
Recorded recorded;

}  // namespace

// Driver functions as the instrument driver exports them, recording their
// arguments (this program exports its symbols for the stand-in to find).
extern "C" __attribute__((visibility("default"))) ViStatus vuDavuv3710_GetAttributeViInt32(
    ViSession vi, ViConstString channel, ViAttr attribute, ViInt32* value) {
    ++recorded.calls;
    recorded.vi = vi;
    // Building a std::string from a null pointer is undefined, so a null is stored as a marker
    // that also differs from an empty channel.
    recorded.channel = channel == nullptr ? "(null)" : channel;
    recorded.attribute = attribute;
    *value = 1234;
    // A non-zero status shows that the driver's own return value travels back, which a plain 0
    // could not.
    return 7;
}

extern "C" __attribute__((visibility("default"))) ViStatus vuDavuv3710_SetAttributeViReal64(
    ViSession vi, ViConstString channel, ViAttr attribute, ViReal64 value) {
    ++recorded.calls;
    recorded.vi = vi;
    // Needs a non-null channel, unlike the getter above.
    recorded.channel = channel;
    recorded.attribute = attribute;
    recorded.real = value;
    return 0;
}

// Nine integer and pointer arguments: three of them travel on the stack.
extern "C" __attribute__((visibility("default"))) ViStatus vuDavuv3710_FetchMeasurementStats(
    ViSession vi, ViConstString channel, ViReal64 timeout, ViInt32 measurement, ViReal64* result,
    ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max, ViInt32* count) {
    ++recorded.calls;
    recorded.vi = vi;
    recorded.channel = channel;
    recorded.timeout = timeout;
    recorded.measurement = measurement;
    // Kept in parameter order, so two swapped pointers make the comparison fail.
    recorded.pointers = {result, mean, stdev, min, max, count};
    return -3;
}

namespace {

using Library = vutest::LoadedLibrary;

// A file that cannot be opened gives an empty list rather than an error, so callers must check the
// size. A final newline adds no empty name, but a blank line in between would count as one.
std::vector<std::string> readList(const char* path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

class VuscopeStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise call
        // functions looked up in a library that did not load.
        ASSERT_NE(library.handle(), nullptr) << dlerror();
        library.function<void()>("VuScopeStandIn_Reset")();
        recorded = Recorded{};
    }
    // GoogleTest builds a new fixture object for each test, so this constructor runs before every
    // SetUp.
    Library library{VUSCOPE_PATH};
};

TEST_F(VuscopeStandIn, ForwardsToTheDriverFunctionWithTheSameArguments) {
    ViInt32 value = 0;
    auto* get = library.function<ViStatus(ViSession, ViConstString, ViAttr, ViInt32*)>(
        "vuDavuv_GetAttributeViInt32");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(17, "0", 1100105, &value), 7);
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.vi, 17u);
    EXPECT_EQ(recorded.channel, "0");
    EXPECT_EQ(recorded.attribute, 1100105u);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(get(18, nullptr, 1, &value), 7);
    EXPECT_EQ(recorded.channel, "(null)");
}

TEST_F(VuscopeStandIn, KeepsFloatingPointAndStackArguments) {
    auto* set = library.function<ViStatus(ViSession, ViConstString, ViAttr, ViReal64)>(
        "vuDavuv_SetAttributeViReal64");
    EXPECT_EQ(set(3, "1", 1250001, 2.5), 0);
    EXPECT_EQ(recorded.real, 2.5);
    EXPECT_EQ(recorded.attribute, 1250001u);
    auto* stats = library.function<ViStatus(ViSession, ViConstString, ViReal64, ViInt32, ViReal64*,
                                            ViReal64*, ViReal64*, ViReal64*, ViReal64*, ViInt32*)>(
        "vuDavuv_FetchMeasurementStats");
    // Left uninitialised because the recording function stores only the addresses and writes
    // nothing through them.
    ViReal64 r[5];
    ViInt32 count = 0;
    // With the x86-64 System V convention the timeout takes a floating-point register, while vi,
    // channel, measurement and the first three pointers fill the six integer registers. That
    // leaves &r[3], &r[4] and &count on the stack.
    EXPECT_EQ(stats(4, "0", 2.0, 1003, &r[0], &r[1], &r[2], &r[3], &r[4], &count), -3);
    EXPECT_EQ(recorded.vi, 4u);
    EXPECT_EQ(recorded.timeout, 2.0);
    EXPECT_EQ(recorded.measurement, 1003);
    const std::vector<void*> expected = {&r[0], &r[1], &r[2], &r[3], &r[4], &count};
    EXPECT_EQ(recorded.pointers, expected);
}

TEST_F(VuscopeStandIn, MissingDriverFunctionAndEntriesWithoutCounterpart) {
    // This program exports no vuDavuv3710_Commit.
    EXPECT_EQ(library.function<ViStatus(ViSession)>("vuDavuv_Commit")(1),
              VUSCOPE_STANDIN_TARGET_MISSING);
    for (const char* name : {"vuDavuv_init", "InitializeSessionForServer", "vuDavuv_CancelFetch",
                             "ReleaseSessionForServer", "vuDavuv_CableSenseSignalStop"}) {
        auto* entry = library.function<ViStatus(ViSession)>(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry(1), VUSCOPE_STANDIN_NOT_SUPPORTED) << name;
    }
    // Neither the missing Commit nor the five refused entries may have ended up in one of the
    // recording functions.
    EXPECT_EQ(recorded.calls, 0);
}

TEST_F(VuscopeStandIn, RemoteSessionEntriesLogAndAnswerScriptedStatuses) {
    // decltype takes the signature from the header without referring to the symbol, so the pointer
    // type follows the declaration and nothing has to be linked.
    auto* allocate = library.function<decltype(vuDavuv_AllocateServer)>("vuDavuv_AllocateServer");
    auto* freeServer = library.function<decltype(vuDavuv_FreeServer)>("vuDavuv_FreeServer");
    auto* revoke = library.function<decltype(vuDavuv_RevokeControl)>("vuDavuv_RevokeControl");
    auto* setNext = library.function<decltype(VuScopeStandIn_SetNextResult)>(
        "VuScopeStandIn_SetNextResult");
    auto* count = library.function<decltype(VuScopeStandIn_CallCount)>("VuScopeStandIn_CallCount");
    auto* entry = library.function<decltype(VuScopeStandIn_CallLogEntry)>(
        "VuScopeStandIn_CallLogEntry");
    // A scripted status serves one call: the first allocate returns -1074118656, the second is
    // back to 0.
    setNext("vuDavuv_AllocateServer", -1074118656);
    EXPECT_EQ(allocate("PXI1Slot2", 5), -1074118656);
    EXPECT_EQ(allocate("PXI1Slot2", 5), 0);
    setNext("vuDavuv_RevokeControl", 3);
    // Starts at 9 so that the 0 checked below proves the entry wrote its output, even while
    // returning the scripted 3.
    int16_t revoked = 9;
    EXPECT_EQ(revoke(5, &revoked), 3);
    EXPECT_EQ(revoked, 0);
    EXPECT_EQ(freeServer(5), 0);
    EXPECT_EQ(count("vuDavuv_AllocateServer"), 2);
    EXPECT_EQ(count("vuDavuv_FreeServer"), 1);
    VuScopeStandInCall call{};
    ASSERT_EQ(entry(0, &call), 1);
    EXPECT_STREQ(call.function, "vuDavuv_AllocateServer");
    EXPECT_STREQ(call.resourceName, "PXI1Slot2");
    EXPECT_EQ(call.session, 5);
    // Log indexes start at 0. Two allocates, one revoke and one free fill entries 0 to 3, so index
    // 4 is past the end and answers 0.
    EXPECT_EQ(entry(4, &call), 0);
}

TEST(VuscopeStandInBuilds, PresentAndLackingExportTheListedEntries) {
    const std::vector<std::string> names = readList(VUSCOPE_FUNCTION_LIST);
    // Must be fatal: the checks below index up to 182, which a shorter or unreadable list would
    // not have.
    ASSERT_EQ(names.size(), 183u);
    EXPECT_EQ(names[0], "vuDavuv_init");
    EXPECT_EQ(names[66], "vuDavuv_GetAttributeViInt32");
    EXPECT_EQ(names[129], "vuDavuv_GetAttributeWithOptionsViReal64");
    EXPECT_EQ(names[176], "InitializeSessionForServer");
    EXPECT_EQ(names[177], "ReleaseSessionForServer");
    EXPECT_EQ(names[182], "vuDavuv_GetOpenSessionsInformation");
    Library present(VUSCOPE_PATH);
    Library lacking(VUSCOPE_LACKING_PATH);
    ASSERT_NE(present.handle(), nullptr);
    ASSERT_NE(lacking.handle(), nullptr);
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        EXPECT_NE(dlsym(present.handle(), name.c_str()), nullptr) << name;
        // Lookup by handle searches that library and its dependencies, so the complete build
        // loaded alongside does not hide a gap. Collecting the names lets one comparison catch
        // both an extra gap and an unexpectedly present entry.
        if (dlsym(lacking.handle(), name.c_str()) == nullptr) missing.push_back(name);
    }
    EXPECT_EQ(missing, std::vector<std::string>{"vuDavuv_RevokeControl"});
}

TEST(VuscopeStandInBuilds, AbsentFromTheSearchPathFailsToLoad) {
    // The stand-in lives in the build tree, outside this program's search path.
    // Asked in a fresh process (the program run again for this test alone): a
    // test before this one may have loaded it by its path, and a library still
    // loaded answers to its name, in a forked child too.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* handle = dlopen("libvuscope.so", RTLD_NOW | RTLD_GLOBAL);
            std::_Exit(handle == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag is global to the program, so later death tests would inherit the changed style.
    // EXPECT_EXIT is non-fatal, so this line is reached even when the check fails.
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
#endif  // VUSCOPE_PATH
