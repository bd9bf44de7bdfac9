// The driver getter stand-in, opened by the test to script it; the reader
// under test loads it once for the process and keeps it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vuscope3710_aux_stub/DriverGetterStub.h"

namespace auxtest {

// Opens the library and looks up its control functions by name, so a test can script results and
// read back what the last call passed. The state is reset on both construction and destruction,
// which keeps one test's script out of the next.
class DriverGetterStub {
  public:
    static constexpr const char* kPath = VU_DRIVER_GETTER_STUB_PATH;

    // Opening a library that is already loaded returns the same instance and adds a reference. The
    // test therefore scripts the very copy the reader calls, provided both use this path.
    DriverGetterStub() : handle_(dlopen(kPath, RTLD_NOW)) {
        EXPECT_NE(handle_, nullptr) << dlerror();
        reset = symbol<decltype(&GetterStub_Reset)>("GetterStub_Reset");
        setResult = symbol<decltype(&GetterStub_SetResult)>("GetterStub_SetResult");
        setText = symbol<decltype(&GetterStub_SetText)>("GetterStub_SetText");
        block = symbol<decltype(&GetterStub_Block)>("GetterStub_Block");
        release = symbol<decltype(&GetterStub_Release)>("GetterStub_Release");
        callCount = symbol<decltype(&GetterStub_CallCount)>("GetterStub_CallCount");
        lastTextBufferSize =
            symbol<decltype(&GetterStub_LastTextBufferSize)>("GetterStub_LastTextBufferSize");
        lastOptions = symbol<decltype(&GetterStub_LastOptions)>("GetterStub_LastOptions");
        lastChannel = symbol<decltype(&GetterStub_LastChannel)>("GetterStub_LastChannel");
        reset();
    }
    ~DriverGetterStub() {
        // The reset must come before the close: the reader may keep the library loaded, and its
        // state would live on.
        reset();
        dlclose(handle_);
    }
    // A copy would close the same handle twice.
    DriverGetterStub(const DriverGetterStub&) = delete;
    DriverGetterStub& operator=(const DriverGetterStub&) = delete;

    // Whether the library is loaded (whoever holds it).
    static bool stillLoaded() {
        // RTLD_NOLOAD finds the library without loading it but still adds a reference, which is
        // given back at once.
        void* handle = dlopen(kPath, RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }

    decltype(&GetterStub_Reset) reset;
    decltype(&GetterStub_SetResult) setResult;
    decltype(&GetterStub_SetText) setText;
    decltype(&GetterStub_Block) block;
    decltype(&GetterStub_Release) release;
    decltype(&GetterStub_CallCount) callCount;
    decltype(&GetterStub_LastTextBufferSize) lastTextBufferSize;
    decltype(&GetterStub_LastOptions) lastOptions;
    decltype(&GetterStub_LastChannel) lastChannel;

  private:
    template <typename F>
    F symbol(const char* name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    void* handle_;
};

}  // namespace auxtest
