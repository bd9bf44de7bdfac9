// Every name of the engine function table is exported, under the versioned
// and the unversioned file name; the lacking build lacks exactly one.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "IviTestSession.h"
#include "platform/LoadedLibrary.h"

namespace {

// The engine's function list is expanded into strings, and each string is looked up with dlsym in
// libraries opened at run time. The expected names therefore follow the list by themselves, while
// the order test pins its size and some positions. The plain tests have no fixture, so the one
// that opens a session resets the engine before and after itself.
#define IVI_TEST_NAME_(kind, result, name, parameters) #name,
// Each row of the list becomes its name in quotes and a comma; an initialiser list allows the last
// comma.
const std::vector<std::string> kNames = {IVI_ENGINE_FUNCTIONS(IVI_TEST_NAME_)};
#undef IVI_TEST_NAME_

using Library = vutest::LoadedLibrary;

TEST(IviFunctionTable, HoldsTheEngineFunctionsInTheirOrder) {
    // "/libivi.so" has 10 characters, so this compares just the end of the path.
    EXPECT_STREQ(IVI_UNVERSIONED_PATH + std::strlen(IVI_UNVERSIONED_PATH) - 10, "/libivi.so");
    ASSERT_EQ(kNames.size(), static_cast<std::size_t>(IVI_ENGINE_FUNCTION_COUNT));
    EXPECT_EQ(kNames.front(), "Ivi_SpecificDriverNew");
    // Positions count from zero. A row inserted, removed or moved before one of these shifts it
    // and fails the check.
    EXPECT_EQ(kNames[32], "Ivi_LockSession");
    EXPECT_EQ(kNames[135], "Ivi_SetAttrCoerceCallbackViAddr");
    EXPECT_EQ(kNames[136], "Ivi_SetAttrCoerceCallbackViSession");
    EXPECT_EQ(kNames[164], "Ivi_SetErrorInfo");
    EXPECT_EQ(kNames[222], "Ivi_ParamPositionError");
    EXPECT_EQ(kNames.back(), "IviDavuv_DisableUnusedExtensions");
}

TEST(IviFunctionTable, EveryNameResolvesInTheUnversionedLibrary) {
    Library library(IVI_UNVERSIONED_PATH);
    ASSERT_NE(library.handle(), nullptr) << dlerror();
    for (const auto& name : kNames) EXPECT_NE(dlsym(library.handle(), name.c_str()), nullptr) << name;
    EXPECT_NE(dlsym(library.handle(), "IviStandIn_LoadCount"), nullptr);
}

TEST(IviFunctionTable, TheLackingBuildLacksOnlyItsSymbol) {
    Library library(IVI_LACKING_PATH);
    ASSERT_NE(library.handle(), nullptr) << dlerror();
    for (const auto& name : kNames) {
        const bool present = dlsym(library.handle(), name.c_str()) != nullptr;
        // Checks both directions: the lacking symbol must be absent, and every other name must be
        // present.
        EXPECT_EQ(present, name != IVI_LACKING_SYMBOL) << name;
    }
}

TEST(IviFunctionTable, LoadingCountsOnce) {
    // At least 1, because the engine linked into this program is loaded already.
    const int before = IviStandIn_LoadCount();
    EXPECT_GE(before, 1);
    {
        Library again(IVI_UNVERSIONED_PATH);  // the same file: already loaded
        ASSERT_NE(again.handle(), nullptr);
    }
    EXPECT_EQ(IviStandIn_LoadCount(), before);
}

// The synchronisation layer loads the engine under its unversioned name and
// locks sessions through it: the same engine the driver links.
TEST(IviFunctionTable, TheUnversionedNameLocksTheLinkedEngine) {
    IviStandIn_Reset();
    // Calls are not counted after a reset, so without this the count below would be 0.
    IviStandIn_SetRecording(VI_TRUE);
    ViSession vi = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
    Library library(IVI_UNVERSIONED_PATH);
    ASSERT_NE(library.handle(), nullptr) << dlerror();
    using LockFunction = ViStatus (*)(ViSession, ViBoolean*);
    // Both functions take a session and a ViBoolean pointer, so one pointer type serves for the
    // two.
    const auto lock = reinterpret_cast<LockFunction>(dlsym(library.handle(), "Ivi_LockSession"));
    const auto unlock = reinterpret_cast<LockFunction>(dlsym(library.handle(), "Ivi_UnlockSession"));
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(lock(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(unlock(vi, nullptr), VI_SUCCESS);
    // The lock was called through the looked-up pointer and the count is read through the linked
    // engine, so 1 shows that both share one state. The refused lock comes later and does not
    // disturb the count.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), 1);
    EXPECT_EQ(lock(0, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
    IviStandIn_Reset();
}

class IviStubTest : public ivitest::IviEngineTest {};

TEST_F(IviStubTest, StubsAnswerNotSupportedAndAreLogged) {
    const ViSession vi = open();
    EXPECT_EQ(Ivi_WriteInstrData(vi, "*RST"), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(Ivi_PerformInterchangeCheck(vi), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    // This function returns a session and not a status, so its refusal is 0.
    EXPECT_EQ(Ivi_SpecificDriverSession(vi), 0u);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_WriteInstrData"), 1);
    // The forced result answers one call; the one after it gets the stub's own answer again.
    IviStandIn_SetNextResult("Ivi_WriteInstrData", 5);
    EXPECT_EQ(Ivi_WriteInstrData(vi, "*RST"), 5);
    EXPECT_EQ(Ivi_WriteInstrData(vi, "*RST"), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(IviDavuv_InterchangeCheck(vi, "vuDavuv_InitiateAcquisition"), VI_SUCCESS);
}

}  // namespace
