#include "vu3710API/hardware/InstalledBitfile.h"

#include <mutex>
#include <utility>

#include "support/status/Exception.h"

#ifndef VU_INSTALLED_BITFILE_DIR
#error "VU_INSTALLED_BITFILE_DIR must name the installed bitfile directory"
#endif

namespace vu3710API {

namespace {

std::mutex& directoryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& directory() {
    static std::string path = VU_INSTALLED_BITFILE_DIR;
    return path;
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::string installedBitfileDirectory() {
    std::lock_guard lock(directoryMutex());
    return directory();
}

std::string resolveInstalledBitfile(const std::string& requested) {
    const std::string base = installedBitfileDirectory() + "/";
    std::string name = requested;
    if (name.compare(0, base.size(), base) == 0) name.erase(0, base.size());
    if (!isPlainFileName(name)) {
        vuerr::throwError(vuerr::kInvalidParameter,
                          VUERR_CONTEXT_CODE("nVUAPALS100_tStatus_kInvalidParameter"));
    }
    return base + name;
}

InstalledBitfileDirectoryOverride::InstalledBitfileDirectoryOverride(std::string path) {
    std::lock_guard lock(directoryMutex());
    previous_ = std::exchange(directory(), std::move(path));
}

InstalledBitfileDirectoryOverride::~InstalledBitfileDirectoryOverride() {
    std::lock_guard lock(directoryMutex());
    directory() = std::move(previous_);
}

}  // namespace vu3710API
