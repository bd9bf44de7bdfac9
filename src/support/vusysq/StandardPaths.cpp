/*
 * Works out folder paths from fixed text, the environment, a one-path configuration file and the
 * process's relocation table. The shared folder has a cascade: the file's text, else a folder
 * found relative to the loaded library, else a fixed default. The installation directories are
 * looked up by name in the relocation table, which is built on first use, so the first such call
 * may load a library.
 */
#include "support/vusysq/StandardPaths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "support/vuhtl/Vector.h"
#include "support/vusysq/FileUtil.h"
#include "support/vusysq/RelocationDirs.h"
#include "support/vusysq/SystemLocations.h"

namespace vusysq {

namespace {

constexpr const char* kDefaultSharedDir = "/usr/local/morvane/share";
// From the installed library folder to the installation prefix, and from the
// prefix to the shared-files folder (set by the build to match the install).
#ifndef VU_LIBDIR_TO_PREFIX
#define VU_LIBDIR_TO_PREFIX ".."
#endif
#ifndef VU_PREFIX_TO_SHARED_DIR
#define VU_PREFIX_TO_SHARED_DIR "morvane/share"
#endif

// strchr also finds the terminating NUL of the set, so without the first test a NUL would count as
// blank.
bool isBlank(char c) {
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

void lookUpRelocationDir(const char* name, vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
    // Cleared first because getRelocationDirs may merge a build error of the table into status;
    // getDir then returns without touching out, which must not keep the caller's old text.
    out.clear();
    getRelocationDirs(status).getDir(name, out, status);
}

}  // namespace

void getCommonAppDataDir(vuhtl::String& out, vuerr::Status& status) {
    out.assignCString("/var/local/morvane", status);
}

void getTempDir(vuhtl::String& out, vuerr::Status& status) {
    const char* dir = std::getenv("TMPDIR");
    out.assignCString(dir != nullptr ? dir : "/tmp", status);
}

void getSharedDir(vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
    // A separate status: an unreadable file only selects the fallback and is no error for the
    // caller.
    vuerr::Status fileStatus;
    vuhtl::Vector<char> content;
    readFile(SystemLocations::shareDirFile(), content, fileStatus);
    const bool unreadable = fileStatus.isError();
    fileStatus.release();
    if (unreadable) {
        Dl_info self{};
        // dladdr names the loaded object that contains this function's address, which is how the
        // library learns its own path.
        if (dladdr(reinterpret_cast<void*>(&getSharedDir), &self) != 0) {
            installedSharedDir(self.dli_fname, out, status);
            // Empty without an error means that no such folder exists, and the default below is
            // used.
            if (status.isError() || !out.empty()) return;
        }
        out.assignCString(kDefaultSharedDir, status);
        return;
    }
    // Blanks and slashes are dropped in any mix: "/opt/x/ " with a newline loses the newline, the
    // space and the slash, leaving "/opt/x". A file of blanks alone gives an empty result, not the
    // default.
    size_t end = textLength(content);
    while (end > 0 && (content[end - 1] == '/' || isBlank(content[end - 1]))) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && isBlank(content[begin])) ++begin;
    out.assign(content.data() + begin, end - begin, status);
}

// Replaces the file name by the two relative steps. With the default macros
// "/usr/local/lib/libx.so" gives "/usr/local/lib/../morvane/share"; the ".." stays in the result,
// as the path is not normalized.
void installedSharedDir(const char* libraryPath, vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
    out.clear();
    if (libraryPath == nullptr) return;
    const char* slash = std::strrchr(libraryPath, '/');
    if (slash == nullptr) return;
    std::string folder;
    // std::string reports lack of memory by throwing, which is turned into an empty result here.
    try {
        folder.assign(libraryPath, static_cast<size_t>(slash - libraryPath))
            .append("/" VU_LIBDIR_TO_PREFIX "/" VU_PREFIX_TO_SHARED_DIR);
    } catch (const std::bad_alloc&) {
        return;  // the caller falls back to the default folder
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    out.assign(folder.data(), folder.size(), status);
}

void getShared32Dir(vuhtl::String& out, vuerr::Status& status) {
    getSharedDir(out, status);
}

void getDataRootDir(vuhtl::String& out, vuerr::Status& status) {
    lookUpRelocationDir("datarootdir", out, status);
}

void getSharedStateDir(vuhtl::String& out, vuerr::Status& status) {
    lookUpRelocationDir("sharedstatedir", out, status);
}

void getMultiarchLibDir(vuhtl::String& out, vuerr::Status& status) {
    lookUpRelocationDir("multiarchlibdir", out, status);
}

}  // namespace vusysq
