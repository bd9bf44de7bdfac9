// Binding of run-time function table entries.
#include "entrypoints/SymbolBinder.h"

#include <cstdio>

#include "support/vudynlib/vudynlib.h"

namespace vuscopecommon {

namespace {
// Room for a symbol name; a longer prefix + entry + suffix is cut.
constexpr int kSymbolNameSize = 256;
}  // namespace

SymbolBinder::SymbolBinder(void* handle, vuerr::Status& status, const char* prefix,
                           const char* suffix) noexcept
    : handle_(handle),
      status_(status),
      prefix_(prefix != nullptr ? prefix : ""),
      suffix_(suffix != nullptr ? suffix : ""),
      active_(!status.isError()) {}

SymbolBinder::~SymbolBinder() {
    local_.release();
}

void* SymbolBinder::lookup(const char* entry) noexcept {
    char name[kSymbolNameSize];
    std::snprintf(name, sizeof name, "%s%s%s", prefix_, entry, suffix_);
    local_.code = 0;
    local_.resetJson(nullptr);
    void* address = vudynlib_symbol(handle_, name, local_);
    status_.mergeCopy(local_);
    return address;
}

}  // namespace vuscopecommon
