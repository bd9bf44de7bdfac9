// The graphical environment's runtime functions, bound at run time: the driver
// loads and runs without the runtime, and only the entry points that need a
// handle function fail (-52005 naming it); the language query then answers 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/status/Status.h"
#include "wsrt.h"

namespace vuscopews {

class HostRuntime {
  public:
    // Binds the runtime's functions found through handle (a dlopen handle, or
    // RTLD_DEFAULT for every library loaded into the process).
    explicit HostRuntime(void* handle) noexcept;

    // -52005 in status naming the first of the four handle functions that is
    // absent (where the process has none of them, saying that the
    // environment's runtime is not loaded in it); nothing when all are bound
    // or status already holds an error.
    void requireHandleFunctions(vuerr::Status& status) const noexcept;
    bool hasHandleFunctions() const noexcept;

    // The handle functions; call only after requireHandleFunctions succeeded.
    WsHandle newHandle(size_t size) const noexcept { return newHandle_(size); }
    int32_t setHandleSize(WsHandle handle, size_t size) const noexcept {
        return setHandleSize_(handle, size);
    }
    size_t getHandleSize(WsHandle handle) const noexcept { return getHandleSize_(handle); }
    int32_t disposeHandle(WsHandle handle) const noexcept { return disposeHandle_(handle); }

    // The environment's language: 0 English, 1 French, 2 German, 3 Japanese,
    // 4 Korean, 5 Simplified Chinese; 0 for any other name or without the
    // runtime's language functions.
    int32_t hostLanguageIndex() const noexcept;

  private:
    void* handle_;
    decltype(&DSNewHandle) newHandle_;
    decltype(&DSSetHandleSize) setHandleSize_;
    decltype(&DSGetHandleSize) getHandleSize_;
    decltype(&DSDisposeHandle) disposeHandle_;
    decltype(&GetLangStr) getLangStr_;
    decltype(&PStrCmp) pStrCmp_;
};

// The process's runtime (every loaded library searched), bound at the first
// call, inside the platform-call gate (vuDavuvCommon/PlatformCallGate.h): a
// fork waits for a build under way. Call it holding no lock of the driver's
// fork order.
const HostRuntime& hostRuntime() noexcept;

// A test seam: called by the thread that builds the process's runtime, inside
// the build and before its look-ups (none when null).
void setHostRuntimeBuildHook(void (*hook)()) noexcept;

}  // namespace vuscopews
