// Binding the graphical environment's runtime at run time: this program does
// not link the runtime, so the process-wide lookup finds it absent; the
// stand-in opened locally serves as the present runtime.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "entrypoints/HostRuntime.h"
#include "support/PlatformTesting.h"

namespace {

// Tests the object that looks up the host runtime's handle and language functions, once with the
// runtime absent and once with it present. The process-wide instance covers the absent case; for
// the present case this class opens the library and a local HostRuntime is built over its handle.
// The language is state inside the library, so the destructor sets it back to English before
// closing, in case the library stays loaded. Tests must assert that the handle is not null before
// using it, as setLanguage does not check.
class LoadedRuntime {
  public:
    LoadedRuntime() : handle_(dlopen(WSRT_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedRuntime() {
        if (handle_ == nullptr) return;
        setLanguage("English");
        dlclose(handle_);
    }
    LoadedRuntime(const LoadedRuntime&) = delete;
    LoadedRuntime& operator=(const LoadedRuntime&) = delete;
    void* handle() const { return handle_; }
    void setLanguage(const char* name) const {
        reinterpret_cast<void (*)(const char*)>(dlsym(handle_, "WsStandIn_SetLanguage"))(name);
    }

  private:
    void* handle_;
};

// Absence shows only when handles are required: the language query still answers 0, while
// requireHandleFunctions sets -52005 and names the first missing function.
TEST(HostRuntime, AbsentRuntimeFailsHandleUsersAndAnswersEnglish) {
    const vuscopews::HostRuntime& runtime = vuscopews::hostRuntime();
    EXPECT_FALSE(runtime.hasHandleFunctions());
    EXPECT_EQ(runtime.hostLanguageIndex(), 0);
    vutest::OwnedStatus status;
    runtime.requireHandleFunctions(status);
    EXPECT_EQ(status.code, -52005);
    ASSERT_NE(status.jsonText(), nullptr);
    const std::string described = status.jsonText();
    EXPECT_NE(described.find("\"DSNewHandle\""), std::string::npos) << described;
    // The text says that the runtime is absent, not that the driver's
    // library lacks the symbol.
    EXPECT_NE(described.find("kWsRuntimeAbsent"), std::string::npos) << described;
    EXPECT_EQ(described.find("kUsageTypeLibraryName"), std::string::npos) << described;
    EXPECT_EQ(described.find("kUsageTypeLoaderMessage"), std::string::npos) << described;
}

// The runtime is absent here as well, so the call would set -52005 if it did not respect the code
// already in the status.
TEST(HostRuntime, RequireKeepsAnEarlierError) {
    vutest::OwnedStatus status;
    status.setCode(-7);
    vuscopews::hostRuntime().requireHandleFunctions(status);
    EXPECT_EQ(status.code, -7);
}

TEST(HostRuntime, PresentRuntimeServesHandles) {
    LoadedRuntime loaded;
    ASSERT_NE(loaded.handle(), nullptr) << dlerror();
    // Declared after the loader, so it is destroyed before the library is closed.
    const vuscopews::HostRuntime runtime(loaded.handle());
    ASSERT_TRUE(runtime.hasHandleFunctions());
    vutest::OwnedStatus status;
    runtime.requireHandleFunctions(status);
    EXPECT_EQ(status.code, 0);
    WsHandle handle = runtime.newHandle(8);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(runtime.setHandleSize(handle, 24), 0);
    EXPECT_EQ(runtime.getHandleSize(handle), 24u);
    EXPECT_EQ(runtime.disposeHandle(handle), 0);
}

// Names must match exactly, including case: "Korean" gives 4, but "korean" and "Korea" fall back
// to 0, the same number as English.
TEST(HostRuntime, LanguageNamesGiveTheirNumbers) {
    LoadedRuntime loaded;
    ASSERT_NE(loaded.handle(), nullptr) << dlerror();
    const vuscopews::HostRuntime runtime(loaded.handle());
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"English", 0}, {"French", 1}, {"German", 2},  {"Japanese", 3},
                 {"Korean", 4},  {"ChineseS", 5}, {"Korea", 0}, {"ChineseT", 0},
                 {"korean", 0},  {"", 0}};
    for (const auto& c : cases) {
        loaded.setLanguage(c.name);
        EXPECT_EQ(runtime.hostLanguageIndex(), c.index) << c.name;
    }
}

}  // namespace
