#include "entrypoints/HostRuntime.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "support/status/LibraryIdentity.h"
#include "support/vudynlib/vudynlib.h"
#include "vuDavuvCommon/PlatformCallGate.h"

namespace vuscopews {

namespace {

template <typename F>
F bind(void* handle, const char* name) noexcept {
    return reinterpret_cast<F>(dlsym(handle, name));
}

// The language names in the order of their numbers, length-prefixed.
const uint8_t* const kLanguageNames[] = {
    reinterpret_cast<const uint8_t*>("\x07" "English"),
    reinterpret_cast<const uint8_t*>("\x06" "French"),
    reinterpret_cast<const uint8_t*>("\x06" "German"),
    reinterpret_cast<const uint8_t*>("\x08" "Japanese"),
    reinterpret_cast<const uint8_t*>("\x06" "Korean"),
    reinterpret_cast<const uint8_t*>("\x08" "ChineseS"),
};

std::atomic<void (*)()> buildHook{nullptr};

// The process's runtime, once built (constant-initialised).
std::atomic<const HostRuntime*> built{nullptr};

// The runtime of every library loaded into the process.
HostRuntime buildProcessRuntime() noexcept {
    if (void (*hook)() = buildHook.load(std::memory_order_acquire)) hook();
    return HostRuntime(RTLD_DEFAULT);
}

}  // namespace

HostRuntime::HostRuntime(void* handle) noexcept
    : handle_(handle),
      newHandle_(bind<decltype(newHandle_)>(handle, "DSNewHandle")),
      setHandleSize_(bind<decltype(setHandleSize_)>(handle, "DSSetHandleSize")),
      getHandleSize_(bind<decltype(getHandleSize_)>(handle, "DSGetHandleSize")),
      disposeHandle_(bind<decltype(disposeHandle_)>(handle, "DSDisposeHandle")),
      getLangStr_(bind<decltype(getLangStr_)>(handle, "GetLangStr")),
      pStrCmp_(bind<decltype(pStrCmp_)>(handle, "PStrCmp")) {
    dlerror();
}

bool HostRuntime::hasHandleFunctions() const noexcept {
    return newHandle_ != nullptr && setHandleSize_ != nullptr && getHandleSize_ != nullptr &&
           disposeHandle_ != nullptr;
}

void HostRuntime::requireHandleFunctions(vuerr::Status& status) const noexcept {
    const struct {
        bool bound;
        const char* name;
    } functions[] = {{newHandle_ != nullptr, "DSNewHandle"},
                     {setHandleSize_ != nullptr, "DSSetHandleSize"},
                     {getHandleSize_ != nullptr, "DSGetHandleSize"},
                     {disposeHandle_ != nullptr, "DSDisposeHandle"}};
    if (status.isError() || hasHandleFunctions()) return;
    const bool noneBound = std::none_of(std::begin(functions), std::end(functions),
                                        [](const auto& function) { return function.bound; });
    if (handle_ == RTLD_DEFAULT && noneBound) {
        // Not the driver's fault: the process has no such runtime at all.
        const char* first = functions[0].name;
        if (status.setCodeWithContext(vuerr::kInvalidParameter,
                                      vuerr::ErrorContext{"entrypoints/HostRuntime", __LINE__,
                                                          vuerr::libraryComponentName(),
                                                          "vuapalerr_invalidParameter"})) {
            vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status)
                .addElaboration("kWsRuntimeAbsent")
                .addStringUsage("kUsageTypeSymbolName", first);
        }
        return;
    }
    // The same look-ups again, reporting the absent name; inside the gate,
    // so that a fork waits for them as for the build's.
    const vuscopecommon::PlatformCall inside;
    for (const auto& function : functions) {
        if (function.bound || status.isError()) continue;
        vudynlib_symbol(handle_, function.name, status);
    }
}

int32_t HostRuntime::hostLanguageIndex() const noexcept {
    if (getLangStr_ == nullptr || pStrCmp_ == nullptr) return 0;
    const uint8_t* name = getLangStr_();
    if (name == nullptr) return 0;
    for (int32_t index = 0; index < 6; ++index) {
        if (pStrCmp_(name, kLanguageNames[index]) == 0) return index;
    }
    return 0;
}

// Built at the first call inside the platform-call gate: its look-ups run
// inside the loader, and a child forked while another thread was in the
// middle of the build would wait for ever for that build at its own first
// call (the fork waits for the gate's passers instead). Later calls find it
// built and pass no gate.
const HostRuntime& hostRuntime() noexcept {
    if (const HostRuntime* runtime = built.load(std::memory_order_acquire)) return *runtime;
    const vuscopecommon::PlatformCall inside;
    static const HostRuntime runtime = buildProcessRuntime();
    built.store(&runtime, std::memory_order_release);
    return runtime;
}

void setHostRuntimeBuildHook(void (*hook)()) noexcept {
    buildHook.store(hook, std::memory_order_release);
}

}  // namespace vuscopews
