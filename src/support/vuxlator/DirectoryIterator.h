// Visits the entries of one directory in the order the system lists them, with
// each entry's full path, extension and file status (symbolic links followed).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include "support/status/Status.h"

namespace vuxlator {

class DirectoryIterator {
  public:
    static constexpr size_t kMaxPathLength = 4095;
    static constexpr size_t kMaxNameLength = 255;

    DirectoryIterator() noexcept = default;
    ~DirectoryIterator();
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    // directory must outlive the walk. Failure: -52006 with "internal_error" and
    // {"debug":"open dir failed","path"}.
    bool open(const char* directory, vuerr::Status& status) noexcept;
    // Moves to the next entry; false at the end. Symbolic links that lead to no
    // file are passed over. An entry whose path or status cannot be read gives
    // -52006 with {"vuxlator":"get file info failed","path"}.
    bool next(vuerr::Status& status) noexcept;

    const char* path() const noexcept { return path_; }
    const char* name() const noexcept { return path_ + directoryLength_ + 1; }
    // The text after the entry's last '.', or "".
    const char* extension() const noexcept;
    bool isRegularFile() const noexcept { return S_ISREG(info_.st_mode); }

  private:
    // After a failed stat of the entry (errno kept): it is a symbolic link
    // whose target is missing or loops.
    bool isBrokenLink() const noexcept;
    void raiseInfoFailure(vuerr::Status& status) const noexcept;

    DIR* directory_ = nullptr;
    const char* directoryText_ = "";
    size_t directoryLength_ = 0;
    char path_[kMaxPathLength + 1] = {};
    struct stat info_ = {};
};

}  // namespace vuxlator
