// The driver's shared state folders, opened through descriptors.
#include "vuslid/StateDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "support/status/Exception.h"
#include "support/vusysq/StandardPaths.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

constexpr char kStateFolderName[] = "vu-davuv";
// Folders made in a shared state folder: the group's, kept by new entries.
constexpr mode_t kSharedFolderMode = 02770;
constexpr mode_t kOwnFolderMode = 0700;

std::atomic<const char*> testStateDir{nullptr};

void raiseOsFault(vuerr::Status& status) noexcept {
    const vuerr::ErrnoInfo error;
    if (status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"))) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        vuerr::addErrnoContext(writer, error);
    }
}

bool inGroup(gid_t group) noexcept {
    if (group == getegid()) return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups;
    try {
        groups.resize(static_cast<size_t>(count));
    } catch (const std::exception&) {
        return false;
    }
    const int listed = getgroups(count, groups.data());
    for (int i = 0; i < listed; ++i)
        if (groups[static_cast<size_t>(i)] == group) return true;
    return false;
}

// Whether the calling process may use what info describes with the
// permission bits wanted (as owner bits: 07 for a folder, 06 for a file).
bool mayUse(const struct stat& info, mode_t wanted) noexcept {
    if (geteuid() == 0) return true;
    const mode_t bits = info.st_uid == geteuid() ? (info.st_mode >> 6) & 07
                        : inGroup(info.st_gid)   ? (info.st_mode >> 3) & 07
                                                 : info.st_mode & 07;
    return (bits & wanted) == wanted;
}

// Refuses a folder or file that users outside its group may write, or that
// the caller cannot use.
bool acceptable(const struct stat& info, const char* path, vuerr::Status& status) noexcept {
    const bool folder = S_ISDIR(info.st_mode);
    if ((info.st_mode & S_IWOTH) != 0) {
        refuseStatePath(status, path, &info, "users outside its group may write it",
                        "Remove their write permission (chmod o-w).");
        return false;
    }
    if (!mayUse(info, folder ? 07 : 06)) {
        refuseStatePath(status, path, &info,
                        folder ? "this program's user may not read, write and enter it"
                               : "this program's user may not read and write it",
                        folder ? "Give it to a group of the users that share the device with "
                                 "mode 2770 (chgrp <group>; chmod 2770), or to this user."
                               : "Give it to the state folder's group with mode 0660, or "
                                 "remove it while no program uses the driver.");
        return false;
    }
    return true;
}

// Makes every missing component of path, the last one included (mode 0700).
bool makePath(vuhtl::String& path) noexcept {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const char kept = i < path.size() ? path[i] : '\0';
        path[i] = '\0';
        const bool made = mkdir(path.c_str(), kOwnFolderMode) == 0 || errno == EEXIST;
        path[i] = kept;
        if (!made) return false;
    }
    return true;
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
    out.pushBack('/', status);
    out.appendCString(kStateFolderName, status);
    out.pushBack('/', status);
    out.appendCString(subdirectory ? subdirectory : "", status);
}

bool sharedStateGroup(gid_t& group) noexcept {
    LocalStatus status;
    vuhtl::String root;
    stateDirectoryPath("", root, status);
    struct stat info {};
    if (status.isError() || stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        (info.st_mode & S_IWGRP) == 0)
        return false;
    group = info.st_gid;
    return true;
}

void refuseStatePath(vuerr::Status& status, const char* path, const struct stat* info,
                     const char* problem, const char* advice) noexcept {
    char text[1536];
    if (info != nullptr)
        std::snprintf(text, sizeof text, "%s (owner uid %u, group gid %u, mode %04o): %s. %s", path,
                      static_cast<unsigned>(info->st_uid), static_cast<unsigned>(info->st_gid),
                      static_cast<unsigned>(info->st_mode & 07777), problem, advice);
    else
        std::snprintf(text, sizeof text, "%s: %s. %s", path, problem, advice);
    VUSLID_RAISE(status, kStateFolderRefused, SidlEntry::elaboration(text));
}

bool StateFolder::open(const char* subfolder, vuerr::Status& status, bool mustExist) {
    close();
    if (status.isError()) return false;
    vuhtl::String root;
    stateDirectoryPath("", root, status);
    if (status.isError()) return false;
    root.erase(root.size() - 1, root.size());  // "<sharedstatedir>/vu-davuv"
    if (!mustExist && !makePath(root)) {
        raiseOsFault(status);
        return false;
    }
    // The state folder itself may be a link an administrator made.
    const int base = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (base < 0) {
        const int error = errno;
        if (mustExist && error == ENOENT) return false;
        if (stat(root.c_str(), &info) == 0) acceptable(info, root.c_str(), status);
        errno = error;
        if (!status.isError()) raiseOsFault(status);
        return false;
    }
    if (fstat(base, &info) != 0 || !acceptable(info, root.c_str(), status)) {
        if (!status.isError()) raiseOsFault(status);
        ::close(base);
        return false;
    }
    shared_ = (info.st_mode & S_IWGRP) != 0;
    path_.assignString(root, status);
    path_.pushBack('/', status);
    path_.appendCString(subfolder, status);
    const mode_t mode = shared_ ? kSharedFolderMode : kOwnFolderMode;
    const bool made = !mustExist && mkdirat(base, subfolder, mode) == 0;
    fd_ = openat(base, subfolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    if (fd_ < 0) {
        if (fstatat(base, subfolder, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            refuseStatePath(status, path_.c_str(), &info, "it is a symbolic link",
                            "The driver follows no link in its state folder: remove the link "
                            "while no program uses the driver.");
        else if (error == ENOTDIR)
            refuseStatePath(status, path_.c_str(), &info, "it is not a folder",
                            "Remove it while no program uses the driver.");
        else if (error == EACCES && fstatat(base, subfolder, &info, AT_SYMLINK_NOFOLLOW) == 0)
            acceptable(info, path_.c_str(), status);
        ::close(base);
        if (status.isError() || (mustExist && error == ENOENT)) return false;
        errno = error;
        raiseOsFault(status);
        return false;
    }
    ::close(base);
    // The mode a new folder gets does not depend on the umask.
    if (made) fchmod(fd_, mode);
    if (fstat(fd_, &info) != 0 || !acceptable(info, path_.c_str(), status)) {
        if (!status.isError()) raiseOsFault(status);
        close();
        return false;
    }
    return true;
}

void StateFolder::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    shared_ = false;
}

int StateFolder::openFile(const char* name, int flags, mode_t groupMode, Outcome& outcome,
                          struct stat& info) const noexcept {
    const int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // What is there is looked at first: a FIFO or device is never opened
    // (one put there after the look opens without blocking and is dropped).
    if (fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            outcome = Outcome::kFailed;
            return -1;
        }
        if ((flags & O_CREAT) == 0) {
            outcome = Outcome::kMissing;
            return -1;
        }
        const mode_t mode = shared_ ? groupMode : groupMode & 0700;
        const int made = openat(fd_, name, (flags & ~O_TRUNC) | O_EXCL | kOpenFlags, mode);
        if (made >= 0) {
            // The mode does not depend on the umask.
            if (fchmod(made, mode) == 0 && fstat(made, &info) == 0) {
                outcome = Outcome::kOpened;
                return made;
            }
            const int error = errno;
            ::close(made);
            errno = error;
            outcome = Outcome::kFailed;
            return -1;
        }
        if (errno != EEXIST) {
            outcome = errno == EACCES ? Outcome::kRefused : Outcome::kFailed;
            return -1;
        }
        // Made by another process meanwhile: looked at again.
        if (fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            outcome = Outcome::kFailed;
            return -1;
        }
    }
    if (!S_ISREG(info.st_mode)) {
        outcome = Outcome::kNotRegular;
        return -1;
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        outcome = Outcome::kRefused;
        return -1;
    }
    const int fd = openat(fd_, name, (flags & ~O_CREAT) | kOpenFlags);
    if (fd < 0) {
        outcome = errno == ENOENT   ? Outcome::kMissing
                  : errno == EACCES ? Outcome::kRefused
                  : errno == ELOOP  ? Outcome::kNotRegular
                                    : Outcome::kFailed;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        outcome = S_ISREG(info.st_mode) ? Outcome::kFailed : Outcome::kNotRegular;
        return -1;
    }
    outcome = Outcome::kOpened;
    return fd;
}

int StateFolder::openFile(const char* name, int flags, mode_t groupMode, vuerr::Status& status,
                          bool* missing) const {
    if (status.isError()) return -1;
    Outcome outcome = Outcome::kFailed;
    struct stat info {};
    const int fd = openFile(name, flags, groupMode, outcome, info);
    if (outcome == Outcome::kOpened || outcome == Outcome::kFailed) return fd;
    if (outcome == Outcome::kMissing && missing != nullptr) {
        *missing = true;
        return -1;
    }
    const int error = errno;
    const vuhtl::String path = filePath(name, status);
    switch (outcome) {
        case Outcome::kMissing:
            refuseStatePath(status, path.c_str(), nullptr, "it has gone while in use",
                            "Leave the state folder's files alone while programs use the driver.");
            break;
        case Outcome::kNotRegular:
            refuseStatePath(status, path.c_str(), &info,
                            "it is not a regular file (a FIFO, device, link or folder)",
                            "Remove it while no program uses the driver.");
            break;
        default:
            if (!acceptable(info, path.c_str(), status))
                break;
            // Refused by an access control beyond the mode bits.
            refuseStatePath(status, path.c_str(), &info, "this program's user may not open it",
                            "Give it to the state folder's group with mode 0660, or remove it "
                            "while no program uses the driver.");
            break;
    }
    errno = error;
    return -1;
}

vuhtl::String StateFolder::filePath(const char* name, vuerr::Status& status) const {
    vuhtl::String path;
    path.assignString(path_, status);
    path.pushBack('/', status);
    path.appendCString(name ? name : "", status);
    return path;
}

namespace {

void removeIfSame(int folder, const char* name, int fd) noexcept {
    struct stat named {};
    struct stat opened {};
    if (folder < 0 || fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstat(fd, &opened) != 0)
        return;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) unlinkat(folder, name, 0);
}

}  // namespace

void StateFolder::removeFile(const char* name, int fd) const noexcept {
    removeIfSame(fd_, name, fd);
}

void removeStateFileAt(const char* folderPath, const char* name, int fd) noexcept {
    const int folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    removeIfSame(folder, name, fd);
    ::close(folder);
}

}  // namespace vuslid
