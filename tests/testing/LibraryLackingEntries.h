// Test helper: a library that loads but has none of the entries our
// libraries look up, in a file of its own that nothing else holds: a copy of
// the C library's mathematics.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string>

namespace vutest {

// Copies the mathematics library to folder/name: its path, or empty when
// the copy failed.
inline std::string copyOfLibraryLackingEntries(const std::string& folder, const char* name) {
    void* mathematics = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (mathematics == nullptr || dlinfo(mathematics, RTLD_DI_LINKMAP, &map) != 0) return {};
    const std::string copy = folder + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(map->l_name, copy, error);
    return error ? std::string() : copy;
}

}  // namespace vutest
