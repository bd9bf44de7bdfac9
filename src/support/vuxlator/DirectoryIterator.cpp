// Directory walk of the error description search.
#include "support/vuxlator/DirectoryIterator.h"

#include <cerrno>
#include <cstring>

#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

DirectoryIterator::~DirectoryIterator() {
    if (directory_ != nullptr) closedir(directory_);
}

bool DirectoryIterator::open(const char* directory, vuerr::Status& status) noexcept {
    if (status.isError()) return false;
    // The length must stay below 4095 because a slash and a null follow the text: 4094 characters
    // put the slash at index 4094 and the null at 4095, the last element of path_.
    const size_t length = std::strlen(directory);
    if (length < kMaxPathLength) {
        directory_ = opendir(directory);
    } else {
        // Set by hand so that the shared failure branch below reports an overlong path the same
        // way as a failed opendir.
        errno = ENAMETOOLONG;
    }
    if (directory_ == nullptr) {
        const vuerr::ErrnoInfo errnoInfo;
        raiseErrnoDebug(status, vuerr::kResourceNotFound,
                        VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"), errnoInfo,
                        {{"debug", "open dir failed"}, {"path", directory}});
        return false;
    }
    // The directory and its slash stay in path_ for the whole walk; next only overwrites what
    // follows them.
    std::memcpy(path_, directory, length);
    path_[length] = '/';
    path_[length + 1] = '\0';
    directoryLength_ = length;
    directoryText_ = directory;
    return true;
}

bool DirectoryIterator::next(vuerr::Status& status) noexcept {
    if (status.isError() || directory_ == nullptr) return false;
    for (;;) {
        // readdir returns null both at the end and on failure. Only errno tells them apart, so it
        // has to be cleared before each call.
        errno = 0;
        const dirent* entry = readdir(directory_);
        if (entry == nullptr) {
            if (errno != 0) raiseInfoFailure(status);
            return false;
        }
        const size_t nameLength = std::strlen(entry->d_name);
        // Checked before the copy so that name and null fit: with a directory of 4000 characters,
        // a name may have 94.
        if (nameLength > kMaxNameLength || directoryLength_ + 1 + nameLength > kMaxPathLength) {
            errno = ENAMETOOLONG;
            raiseInfoFailure(status);
            return false;
        }
        std::memcpy(path_ + directoryLength_ + 1, entry->d_name, nameLength + 1);
        if (stat(path_, &info_) == 0) return true;
        // A symbolic link to nothing (or into a loop) names no file: one
        // stale link must not hide the entries listed after it.
        if (isBrokenLink()) continue;
        raiseInfoFailure(status);
        return false;
    }
}

bool DirectoryIterator::isBrokenLink() const noexcept {
    // ENOENT also arises when an entry was deleted after being listed; lstat then fails as well,
    // so that case is not taken for a broken link.
    if (errno != ENOENT && errno != ELOOP) return false;
    struct stat link = {};
    return lstat(path_, &link) == 0 && S_ISLNK(link.st_mode);
}

const char* DirectoryIterator::extension() const noexcept {
    // Searches the name and not the whole path, so a dot in a directory name does not count.
    // "a.txt.bak" gives "bak".
    const char* dot = std::strrchr(name(), '.');
    return dot != nullptr ? dot + 1 : "";
}

void DirectoryIterator::raiseInfoFailure(vuerr::Status& status) const noexcept {
    // Callers must come here with errno still holding the failure. The path reported is the
    // directory, not the entry.
    const vuerr::ErrnoInfo errnoInfo;
    raiseErrnoDebug(status, vuerr::kResourceNotFound,
                    VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"), errnoInfo,
                    {{"vuxlator", "get file info failed"}, {"path", directoryText_}});
}

}  // namespace vuxlator
