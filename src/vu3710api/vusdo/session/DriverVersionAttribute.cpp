#include "vusdo/session/DriverVersionAttribute.h"

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "support/vusysq/FileUtil.h"
#include "support/vusysq/StandardPaths.h"

namespace vusdo {

namespace {

constexpr const char* kUnknownVersion = "N/A";

// Owns a status for status-reporting callees and frees its text.
struct LocalStatus : vuerr::Status {
    ~LocalStatus() { release(); }
};

}  // namespace

// The whole path is built, however long the data root: a cut path could name
// another file whose text would pass for the version.
std::string readDriverVersion(const std::string& dataRoot, const std::string& model) {
    const std::string path = dataRoot + "/vu-scope/version/" + model + ".txt";
    LocalStatus status;
    vuhtl::Vector<char> content;
    vusysq::readFile(path.c_str(), content, status);
    if (status.isError()) return kUnknownVersion;
    // Up to the first NUL (the reader appends one after the content).
    return std::string(content.data(), vusysq::textLength(content));
}

DriverVersionAttribute::DriverVersionAttribute(atat::AttributeRegistry& registry,
                                               const std::string& versionText, int32_t identifier)
    : attribute_(identifier, "", false, versionText), registration_(registry, attribute_) {}

void registerDriverVersionAttribute(std::optional<DriverVersionAttribute>& storage,
                                    atat::AttributeRegistry& registry, const std::string& model,
                                    int32_t identifier) {
    LocalStatus status;
    vuhtl::String dataRoot;
    vusysq::getDataRootDir(dataRoot, status);
    const std::string version = status.isError()
                                    ? std::string(kUnknownVersion)
                                    : readDriverVersion(std::string(dataRoot.c_str()), model);
    storage.emplace(registry, version, identifier);
}

}  // namespace vusdo
