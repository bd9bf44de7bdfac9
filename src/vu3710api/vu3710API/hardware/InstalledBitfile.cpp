#include "vu3710API/hardware/InstalledBitfile.h"

#include <mutex>
#include <new>
#include <utility>

#include "support/status/Exception.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vusysq/StandardPaths.h"

namespace vu3710API {

namespace {

std::mutex& directoryMutex() {
    static std::mutex mutex;
    return mutex;
}

// "<data root>/vu-scope/bitfiles"; without a data root, a relative directory
// that names no installed file.
std::string defaultDirectory() {
    vuerr::Status status;
    vuhtl::String dataRoot;
    vusysq::getDataRootDir(dataRoot, status);
    const bool found = !status.isError();
    status.release();
    if (!found) return "vu-scope/bitfiles";
    return std::string(dataRoot.c_str()) + "/vu-scope/bitfiles";
}

std::string& directory() {
    static nVUAPAL000::NeverDestroyed<std::string> path(defaultDirectory());
    return *path;
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A plain file name, or a plain directory name (the model's) and a plain file name.
bool isInstalledName(const std::string& name) {
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return isPlainFileName(name);
    return isPlainFileName(name.substr(0, slash)) && isPlainFileName(name.substr(slash + 1));
}

}  // namespace

std::string installedBitfileDirectory() {
    std::lock_guard lock(directoryMutex());
    return directory();
}

std::string resolveInstalledBitfile(const std::string& requested) {
    const std::string folder = installedBitfileDirectory();
    const std::string base = folder + "/";
    std::string name = requested;
    if (name.compare(0, base.size(), base) == 0) name.erase(0, base.size());
    if (!isInstalledName(name)) {
        // Named with the folder it must lie in: a path the caller composed
        // from another data root is told apart from a mistyped name.
        vuerr::throwError(
            vuerr::kInvalidParameter, VUERR_CONTEXT_CODE("nVUAPALS100_tStatus_kInvalidParameter"),
            [&](vuerr::StatusContextWriter& writer) {
                const std::string comment =
                    "The bitfile is not a file of the installed bitfile folder " + folder + ".";
                writer.addElaboration(comment.c_str())
                    .addUsageString("kUsageTypeFilePath", requested.c_str());
            });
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

nVUAPAL000::tForkSteps installedBitfileForkSteps() noexcept {
    return {[]() noexcept { directoryMutex().lock(); },
            []() noexcept { directoryMutex().unlock(); },
            []() noexcept { new (&directoryMutex()) std::mutex; }};
}

}  // namespace vu3710API
