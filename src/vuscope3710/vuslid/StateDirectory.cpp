// Creation of the driver's shared state folders.
#include "vuslid/StateDirectory.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "support/status/Exception.h"
#include "support/vusysq/StandardPaths.h"

namespace vuslid {

namespace {

std::atomic<const char*> testStateDir{nullptr};

// Creates path with mode 0700 unless it exists; false with errno on failure.
bool makeDirectory(const char* path) noexcept {
    if (mkdir(path, 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info {};
    if (stat(path, &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

void raiseOsFault(vuerr::Status& status) noexcept {
    const vuerr::ErrnoInfo error;
    if (status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"))) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        vuerr::addErrnoContext(writer, error);
    }
}

}  // namespace

void setSharedStateDirForTesting(const char* directory) noexcept {
    testStateDir.store(directory);
}

void stateDirectoryPath(const char* subdirectory, vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
    if (const char* override = testStateDir.load())
        out.assignCString(override, status);
    else
        vusysq::getSharedStateDir(out, status);
    out.appendCString("/vu-davuv/", status);
    out.appendCString(subdirectory ? subdirectory : "", status);
}

void makeStateDirectory(const char* subdirectory, vuhtl::String& out, vuerr::Status& status) {
    stateDirectoryPath(subdirectory, out, status);
    if (status.isError()) return;
    // Every component from the root on, each created when missing.
    for (size_t i = 1; i <= out.size(); ++i) {
        if (i < out.size() && out[i] != '/') continue;
        const char kept = i < out.size() ? out[i] : '\0';
        out[i] = '\0';
        const bool made = makeDirectory(out.c_str());
        out[i] = kept;
        if (!made) {
            raiseOsFault(status);
            return;
        }
    }
}

}  // namespace vuslid
