#include "support/vusysq/StandardPaths.h"

#include <cstdlib>
#include <cstring>

#include "support/vuhtl/Vector.h"
#include "support/vusysq/FileUtil.h"
#include "support/vusysq/RelocationDirs.h"
#include "support/vusysq/SystemLocations.h"

namespace vusysq {

namespace {

constexpr const char* kDefaultSharedDir = "/usr/local/morvane/share";

bool isBlank(char c) {
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

void lookUpRelocationDir(const char* name, vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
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
    vuerr::Status fileStatus;
    vuhtl::Vector<char> content;
    readFile(SystemLocations::shareDirFile(), content, fileStatus);
    const bool unreadable = fileStatus.isError();
    fileStatus.release();
    if (unreadable) {
        out.assignCString(kDefaultSharedDir, status);
        return;
    }
    size_t end = textLength(content);
    while (end > 0 && (content[end - 1] == '/' || isBlank(content[end - 1]))) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && isBlank(content[begin])) ++begin;
    out.assign(content.data() + begin, end - begin, status);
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
