// A shared library opened by path for one test (RTLD_NOW | RTLD_LOCAL), closed
// at the end of the scope; handle() is null when it could not be opened.
#pragma once

#include <dlfcn.h>

namespace vutest {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    void* handle() const { return handle_; }
    // The library's function called name, or null.
    template <typename F>
    F* function(const char* name) const {
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

}  // namespace vutest
