#include "support/vudynlib/vudynlib.h"

#include <dlfcn.h>

#include "support/status/Exception.h"

namespace {

// The source that the loader's error contexts name.
constexpr const char* kSource = "vudynlib/dynload";

vuerr::ErrorContext invalidParameterAt(uint32_t line) noexcept {
    return vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                               "vuapalerr_invalidParameter"};
}

// Raises -52005 and describes the loader's failure; reads (and so clears) the
// loader's error state whether or not the code was taken.
void reportLoaderFailure(vuerr::Status& status, const vuerr::ErrorContext& context,
                         const char* debugText, const char* subjectKey, const char* subject) {
    const char* loaderError = dlerror();
    if (status.setCodeWithContext(vuerr::kInvalidParameter, context)) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        writer.addObject("vudynlib_debug")
            .addStringMember("debug", debugText)
            .addStringMember(subjectKey, subject != nullptr ? subject : "")
            .closeObject();
        writer.addObject("internal_error")
            .addStringMember("api", "dlerror")
            .addStringMember("string", loaderError != nullptr ? loaderError : "")
            .closeObject();
    }
    dlerror();
}

}  // namespace

void* vudynlib_load(const char* path, int flags, vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    void* handle = dlopen(path, flags);
    if (handle == nullptr) {
        reportLoaderFailure(status, invalidParameterAt(__LINE__),
                            "failed to vudynlib_load library", "path", path);
    }
    return handle;
}

void* vudynlib_symbol(void* handle, const char* name, vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    dlerror();
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        reportLoaderFailure(status, invalidParameterAt(__LINE__),
                            "failed to get symbol", "vudynlib_symbol", name);
    }
    return address;
}

int vudynlib_close(void* handle) noexcept {
    return handle != nullptr ? dlclose(handle) : 0;
}
