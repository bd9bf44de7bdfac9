// Path variables of the translator scripts.
#include "support/vuxlatorlua/PathExpansion.h"

#include <cstring>

#include "support/vusysq/StandardPaths.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlatorlua {

namespace {

// Expands variables in a path by finding each '$', taking the name up to the next '/', and asking
// a fixed table of reader functions for the value. The edits go to a local copy that is swapped
// into out at the end, so out keeps its former content when a step fails.
struct PathVariable {
    const char* name;
    void (*read)(vuhtl::String& out, vuerr::Status& status);
};

constexpr PathVariable kPathVariables[] = {
    {"_vuShared32Dir", &vusysq::getShared32Dir},
    {"_multiarchlibdir", &vusysq::getMultiarchLibDir},
    {"_vuSharedDir", &vusysq::getSharedDir},
    {"_commonAppDataDir", &vusysq::getCommonAppDataDir},
    {"_tempDir", &vusysq::getTempDir},
};

}  // namespace

void lookupVariable(const char* /*translatorName*/, const char* variable, size_t length,
                    vuhtl::String& out, vuerr::Status& status) noexcept {
    if (status.isError()) return;
    out.clear();
    for (const PathVariable& candidate : kPathVariables) {
        // The name is a slice of a longer path without a terminator, so the lengths are compared
        // first; that also keeps memcmp inside both strings.
        if (std::strlen(candidate.name) == length &&
            std::memcmp(candidate.name, variable, length) == 0) {
            candidate.read(out, status);
            return;
        }
    }
}

void expandPath(const char* translatorName, const char* path, vuhtl::String& out,
                vuerr::Status& status) noexcept {
    if (status.isError()) return;
    vuhtl::String text;
    text.assignCString(path, status);
    size_t scan = 0;
    while (!status.isError()) {
        const char* dollar = std::strchr(text.c_str() + scan, '$');
        if (dollar == nullptr) break;
        const size_t start = static_cast<size_t>(dollar - text.c_str());
        const char* slash = std::strchr(dollar + 1, '/');
        if (slash == nullptr) {
            vuxlator::raiseDebug(status, vuerr::kInvalidParameter,
                                 VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
                                 {{"vuxlatordll", "plugin dll path invalid"}, {"dllPath", path}});
            return;
        }
        const size_t nameEnd = static_cast<size_t>(slash - text.c_str());
        vuhtl::String value;
        // dollar points into text, so the lookup must finish before text is edited. In
        // "/a/$_tempDir/b" start is 3 and nameEnd 12, which gives a name of 8 characters and
        // leaves the slash in place. An unknown name gives an empty value, so "$x/b" becomes "/b".
        lookupVariable(translatorName, dollar + 1, nameEnd - start - 1, value, status);
        text.erase(start, nameEnd);
        text.insert(start, value.begin(), value.end(), status);
        // Continue after the inserted value: a value holding '$' is not expanded again.
        scan = start + value.size();
    }
    if (!status.isError()) out.swap(text);
}

}  // namespace vuxlatorlua
