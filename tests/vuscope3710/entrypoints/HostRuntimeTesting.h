// The graphical runtime stand-in opened by path for the host destination
// tests: a runtime object over it, its fault switches, and array handles laid
// out as the environment lays them (all disposed of afterwards).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "entrypoints/HostArrays.h"
#include "wsrt_standin.h"

namespace vutest {

class StandInRuntime {
  public:
    StandInRuntime() : library_(dlopen(WSRT_PATH, RTLD_NOW | RTLD_LOCAL)), runtime_(library_) {
        EXPECT_NE(library_, nullptr) << dlerror();
    }
    ~StandInRuntime() {
        failNthSetHandleSize(0);
        failNthNewHandle(0);
        for (WsHandle handle : owned_) runtime_.disposeHandle(handle);
        dlclose(library_);
    }
    StandInRuntime(const StandInRuntime&) = delete;
    StandInRuntime& operator=(const StandInRuntime&) = delete;

    const vuscopews::HostRuntime& runtime() const { return runtime_; }

    // An array handle whose block holds the dimension sizes, padding up to
    // header bytes and then dataBytes zero bytes; disposed of by the fixture.
    WsHandle array(std::initializer_list<int32_t> dimensions, size_t header, size_t dataBytes) {
        WsHandle handle = runtime_.newHandle(header + dataBytes);
        std::memset(*handle, 0, header + dataBytes);
        size_t i = 0;
        for (int32_t size : dimensions) vuscopecommon::dimensionsOf(handle)[i++] = size;
        owned_.push_back(handle);
        return handle;
    }
    // A handle the fixture does not dispose of (the code under test may).
    WsHandle loose(size_t bytes) const { return runtime_.newHandle(bytes); }

    void failNthSetHandleSize(int n) const {
        control<void (*)(int)>("WsStandIn_FailNthSetHandleSize")(n);
    }
    void failNthNewHandle(int n) const { control<void (*)(int)>("WsStandIn_FailNthNewHandle")(n); }
    int liveHandles() const { return control<int (*)()>("WsStandIn_LiveHandles")(); }

    // The stand-in's control function of that name (declared in wsrt_standin.h).
#define VU_STANDIN(name) control<decltype(&WsStandIn_##name)>("WsStandIn_" #name)
    // A control function of the stand-in.
    template <typename F>
    F control(const char* name) const {
        return reinterpret_cast<F>(dlsym(library_, name));
    }

  private:
    void* library_;
    vuscopews::HostRuntime runtime_;
    std::vector<WsHandle> owned_;
};

}  // namespace vutest
