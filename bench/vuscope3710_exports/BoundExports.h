// Exports of a library loaded at run time, resolved by name: a benchmark's
// table of exports derives from it and binds each of its slots; missing lists
// the names that were not found.
#pragma once

#include <dlfcn.h>

#include <string>

struct BoundExports {
    std::string missing;

  protected:
    template <typename F>
    void bind(void* library, F*& slot, const char* name) {
        slot = library != nullptr ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
        if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
    }
};
