// Directory searches for static descriptions.
#include "support/vuxlator/ErrorDescriptionSearch.h"

#include <cstring>
#include <memory>
#include <new>

#include "support/vusysq/StandardPaths.h"
#include "support/vuxlator/DirectoryIterator.h"
#include "support/vuxlator/ErrorDescriptionFile.h"
#include "support/vuxlator/Languages.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

namespace {

bool isDescriptionFile(const DirectoryIterator& entry) noexcept {
    // Tested first so that a directory or device named like a description file is never opened.
    if (!entry.isRegularFile()) return false;
    const char* extension = entry.extension();
    // Case matters here: "codes.err" is accepted, "codes.ERR" is not.
    return std::strcmp(extension, "txt") == 0 || std::strcmp(extension, "err") == 0;
}

}  // namespace

void findErrorDescriptionFromDir(const char* directory, int32_t code, vuhtl::String& out,
                                 vuerr::Status& status) noexcept {
    if (status.isError()) return;
    out.clear();
    // The iterator carries a path buffer of 4096 bytes, which is kept off the stack. A throwing
    // new would end the process in this noexcept function, hence nothrow and the null test.
    std::unique_ptr<DirectoryIterator> entry(new (std::nothrow) DirectoryIterator());
    if (!entry) {
        raiseDebug(status, vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"),
                   {{"vuxlator", "failed to allocate memory"}});
        return;
    }
    if (!entry->open(directory, status)) return;
    // False means either the end of the directory or a failure. Both end the search, and status
    // tells the caller which it was.
    while (entry->next(status)) {
        if (!isDescriptionFile(*entry)) continue;
        findErrorDescriptionInFile(entry->path(), code, out, status);
        // Empty text counts as not found, so an entry with an empty body lets the search go on to
        // the next file.
        if (status.isError() || !out.empty()) return;
    }
}

void findErrorDescriptionFromErrorsDir(const char* errorsDirectory, int32_t code, int32_t language,
                                       vuhtl::String& out, vuerr::Status& status) noexcept {
    if (status.isError()) return;
    out.clear();
    // For an unknown language this is "" with an error in status, and findErrorDescriptionFromDir
    // then returns before opening anything. With "/x/errors" and language 0 the path is
    // "/x/errors/English".
    const char* languageDir = languageDirName(language, status);
    vuhtl::String directory;
    directory.assignCString(errorsDirectory, status)
        .appendCString("/", status)
        .appendCString(languageDir, status);
    findErrorDescriptionFromDir(directory.c_str(), code, out, status);
    // The parent directory is searched only after a clean miss; a language directory that cannot
    // be opened already ends the search.
    if (status.isError() || !out.empty()) return;
    findErrorDescriptionFromDir(errorsDirectory, code, out, status);
}

void getStandardErrorsDir(vuhtl::String& out, vuerr::Status& status) noexcept {
    vusysq::getShared32Dir(out, status);
    out.appendCString("/errors", status);
}

}  // namespace vuxlator
