#include "entrypoints/HostRuntime.h"

#include <dlfcn.h>

#include <algorithm>
#include <iterator>

#include "support/status/LibraryIdentity.h"
#include "support/vudynlib/vudynlib.h"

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
    for (const auto& function : functions) {
        if (function.bound || status.isError()) continue;
        // The same lookup again, reporting the absent name.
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

const HostRuntime& hostRuntime() noexcept {
    static const HostRuntime runtime(RTLD_DEFAULT);
    return runtime;
}

}  // namespace vuscopews
