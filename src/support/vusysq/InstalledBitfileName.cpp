#include "support/vusysq/InstalledBitfileName.h"

#include "support/status/Exception.h"
#include "support/vusysq/StandardPaths.h"

namespace vusysq {

namespace {

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A plain file name, or a plain folder name (the model's) and a plain file name.
bool isInstalledName(const std::string& name) {
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return isPlainFileName(name);
    return isPlainFileName(name.substr(0, slash)) && isPlainFileName(name.substr(slash + 1));
}

}  // namespace

std::string installedBitfileFolder() {
    vuerr::Status status;
    vuhtl::String dataRoot;
    getDataRootDir(dataRoot, status);
    const bool found = !status.isError();
    status.release();
    if (!found) return "vu-scope/bitfiles";
    return std::string(dataRoot.c_str()) + "/vu-scope/bitfiles";
}

std::string resolveInstalledBitfile(const std::string& folder, const std::string& requested) {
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

}  // namespace vusysq
