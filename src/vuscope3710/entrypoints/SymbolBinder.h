// Binds the entries of a run-time function table one by one: looks up the
// symbol prefix + entry + suffix in a loaded library and keeps the first
// failure (and its context) in the caller's status.
#pragma once

#include "support/status/Status.h"

namespace vuscopecommon {

class SymbolBinder {
  public:
    // Binds nothing (active() false) when status already holds an error.
    SymbolBinder(void* handle, vuerr::Status& status, const char* prefix,
                 const char* suffix) noexcept;
    ~SymbolBinder();
    SymbolBinder(const SymbolBinder&) = delete;
    SymbolBinder& operator=(const SymbolBinder&) = delete;

    bool active() const noexcept { return active_; }
    // The symbol's address, null when the library lacks it; a failure is
    // merged into the caller's status (the first error wins).
    void* lookup(const char* entry) noexcept;
    template <typename Pointer>
    void bind(Pointer& slot, const char* entry) noexcept {
        slot = reinterpret_cast<Pointer>(lookup(entry));
    }

  private:
    void* handle_;
    vuerr::Status& status_;
    const char* prefix_;
    const char* suffix_;
    bool active_;
    vuerr::Status local_;
};

}  // namespace vuscopecommon
