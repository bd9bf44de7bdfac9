#include "support/vudynlib/vudynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstring>

#include "support/status/Exception.h"
#include "support/status/LibraryIdentity.h"

namespace {

// The source that the loader's error contexts name.
constexpr const char* kSource = "vudynlib/dynload";

vuerr::ErrorContext invalidParameterAt(uint32_t line) noexcept {
    return vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                               "vuapalerr_invalidParameter"};
}

// The loader's own text of a failure, kept for the error's elaboration.
struct LoaderReason {
    char text[512] = "";
};

// Raises -52005 and describes the loader's failure; reads (and so clears) the
// loader's error state whether or not the code was taken, and keeps its text
// in reason.
void reportLoaderFailure(vuerr::Status& status, const vuerr::ErrorContext& context,
                         const char* debugText, const char* subjectKey, const char* subject,
                         LoaderReason& reason) {
    const char* loaderError = dlerror();
    if (loaderError != nullptr) {
        std::strncpy(reason.text, loaderError, sizeof reason.text - 1);
        reason.text[sizeof reason.text - 1] = '\0';
    }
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

// Whether file (a base name) is name or name followed by a version: "." and
// digits, any number of times.
bool namesVersionOf(const char* file, const char* name) noexcept {
    const size_t length = std::strlen(name);
    if (std::strncmp(file, name, length) != 0) return false;
    const char* rest = file + length;
    while (*rest == '.' && rest[1] >= '0' && rest[1] <= '9') {
        ++rest;
        while (*rest >= '0' && *rest <= '9') ++rest;
    }
    return *rest == '\0';
}

// The search's result is copied while the loader's list is held, so that an
// unload on another thread cannot take the text away.
struct CopySearch {
    const char* name;
    char found[PATH_MAX];
};

int visitLoadedObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<CopySearch*>(data);
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    const char* slash = std::strrchr(path, '/');
    if (!namesVersionOf(slash != nullptr ? slash + 1 : path, search->name)) return 0;
    if (std::strlen(path) >= sizeof search->found) return 0;
    std::strcpy(search->found, path);
    return 1;
}

// The loaded copy of a library given by bare name, opened once more (the
// flags may make its symbols global); null when none is loaded.
void* openLoadedCopy(const char* name, int flags) noexcept {
    try {
        const std::string path = vudynlib_loadedCopy(name);
        return path.empty() ? nullptr : dlopen(path.c_str(), flags | RTLD_NOLOAD);
    } catch (...) {
        return nullptr;
    }
}

// The elaboration of a refused load or look-up: the library's name, the
// symbol asked for (a look-up's only), then why the loader refused it.
void describeForUser(vuerr::Status& status, const char* library, const char* symbol,
                     const LoaderReason& reason) {
    if (status.code != vuerr::kInvalidParameter) return;
    auto writer =
        vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status);
    writer.addStringUsage("kUsageTypeLibraryName", library != nullptr ? library : "");
    if (symbol != nullptr) writer.addStringUsage("kUsageTypeSymbolName", symbol);
    if (reason.text[0] != '\0') writer.addStringUsage("kUsageTypeLoaderMessage", reason.text);
}

// The file the loader opened for handle; empty for the program itself.
const char* loadedFileOf(void* handle) noexcept {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return "";
    return map->l_name;
}

}  // namespace

std::string vudynlib_loadedCopy(const char* name) {
    CopySearch search{name, {}};
    if (name != nullptr && *name != '\0' && std::strchr(name, '/') == nullptr)
        dl_iterate_phdr(&visitLoadedObject, &search);
    return search.found;
}

void* vudynlib_load(const char* path, int flags, vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    void* handle = openLoadedCopy(path, flags);
    if (handle == nullptr) handle = dlopen(path, flags);
    if (handle == nullptr) {
        // The name, then why the loader refused it: a missing file, an
        // unreadable one, one of another architecture, a missing symbol.
        LoaderReason reason;
        reportLoaderFailure(status, invalidParameterAt(__LINE__), "failed to vudynlib_load library",
                            "path", path, reason);
        describeForUser(status, path, nullptr, reason);
    }
    return handle;
}

void* vudynlib_symbol(void* handle, const char* name, vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    dlerror();
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        // The library's file, the entry it lacks and the loader's reason. The
        // loader's text starts with the file's name, which the elaboration
        // (at most 256 characters in the engine's error information) names
        // once only.
        LoaderReason reason;
        reportLoaderFailure(status, invalidParameterAt(__LINE__), "failed to get symbol",
                            "vudynlib_symbol", name, reason);
        const char* file = handle != nullptr ? loadedFileOf(handle) : "";
        const size_t length = std::strlen(file);
        if (length != 0 && std::strncmp(reason.text, file, length) == 0 &&
            std::strncmp(reason.text + length, ": ", 2) == 0)
            std::memmove(reason.text, reason.text + length + 2,
                         std::strlen(reason.text + length + 2) + 1);
        describeForUser(status, file, name, reason);
    }
    return address;
}

int vudynlib_close(void* handle) noexcept {
    return handle != nullptr ? dlclose(handle) : 0;
}
