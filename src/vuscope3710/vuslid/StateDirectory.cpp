// The driver's shared state folders, opened through descriptors.
#include "vuslid/StateDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/status/Exception.h"
#include "support/vusysq/StandardPaths.h"
#include "vuslid/GroupFileNames.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

constexpr char kStateFolderName[] = "vu-davuv";
// Folders made in a shared state folder: the group's, kept by new entries.
constexpr mode_t kSharedFolderMode = 02770;
constexpr mode_t kOwnFolderMode = 0700;

std::atomic<const char*> testStateDir{nullptr};

// What kind of file mode describes, for refusals.
const char* kindOf(mode_t mode) noexcept {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return "a regular file";
        case S_IFDIR:
            return "a folder";
        case S_IFLNK:
            return "a symbolic link";
        case S_IFIFO:
            return "a FIFO";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        default:
            return "a file of an unknown kind";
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

// "<name> (gid <gid>)", or "gid <gid>" for a group the group file does not
// name (GroupFileNames.h: not the name service, which this is called where
// the driver may not use).
void describeGroup(gid_t gid, char (&out)[160]) noexcept {
    char name[128];
    if (groupNameFromFile(gid, name, sizeof name))
        std::snprintf(out, sizeof out, "%s (gid %u)", name, static_cast<unsigned>(gid));
    else
        std::snprintf(out, sizeof out, "gid %u", static_cast<unsigned>(gid));
}

// Refuses a folder prepared for a group (group-writable, setgid) that is not
// the caller's and whose group the caller is not a member of: what is missing
// is the membership, and the text names the group to join. False for any
// other folder (nothing is refused).
bool refusedOutsideItsGroup(const struct stat& info, const char* path,
                            vuerr::Status& status) noexcept {
    if (!S_ISDIR(info.st_mode) || (info.st_mode & (S_IWGRP | S_ISGID)) != (S_IWGRP | S_ISGID) ||
        geteuid() == 0 || info.st_uid == geteuid() || inGroup(info.st_gid))
        return false;
    char group[160];
    describeGroup(info.st_gid, group);
    char problem[256];
    char advice[400];
    std::snprintf(problem, sizeof problem,
                  "it is shared by the group %s, of which this program's user is not a member",
                  group);
    std::snprintf(advice, sizeof advice,
                  "Have an administrator add this user to the group %s (then log in again), or "
                  "run the program as a member of it.",
                  group);
    refuseStatePath(status, path, &info, problem, advice);
    return true;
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
        if (refusedOutsideItsGroup(info, path, status)) return false;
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

// Gives the folder name in parent mode, whatever the umask left it (its
// owner may lack read permission, so it is not opened for reading): through
// a descriptor that only names the folder (O_PATH), never through a link.
void setModeOfFolder(int parent, const char* name, mode_t mode) noexcept {
    const int folder = openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    char named[64];
    std::snprintf(named, sizeof named, "/proc/self/fd/%d", folder);
    // Without /proc, by its name: the folder just looked at.
    if (chmod(named, mode) != 0 && errno == ENOENT) (void)!fchmodat(parent, name, mode, 0);
    ::close(folder);
}

// Makes every missing component of path, the last one included (mode 0700,
// whatever the umask).
bool makePath(vuhtl::String& path) noexcept {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const char kept = i < path.size() ? path[i] : '\0';
        path[i] = '\0';
        const bool made = mkdir(path.c_str(), kOwnFolderMode) == 0;
        if (made) setModeOfFolder(AT_FDCWD, path.c_str(), kOwnFolderMode);
        const bool there = made || errno == EEXIST;
        path[i] = kept;
        if (!there) return false;
    }
    return true;
}

// The folder that holds path (its last component removed; "/" for a top one).
void parentOf(const char* path, char (&out)[4096]) noexcept {
    std::snprintf(out, sizeof out, "%s", path);
    char* slash = std::strrchr(out, '/');
    if (slash == out)
        slash[1] = '\0';
    else if (slash != nullptr)
        *slash = '\0';
}

// Whether uid is root or this program's user.
bool trusted(uid_t uid) noexcept {
    return uid == 0 || uid == geteuid();
}

// Opens the state folder root (made when missing unless mustExist) and
// confirms that it may be used: -1 with a refusal in status otherwise, or
// with status clean where it is missing and mustExist. A link there is
// followed only where the link and the folder holding it belong to root or
// this program's user and nobody else may write that folder: anyone else's
// link could lead the driver to work on another folder's files.
int openStateRoot(vuhtl::String& root, bool mustExist, struct stat& info, vuerr::Status& status) {
    const char* path = root.c_str();
    if (lstat(path, &info) != 0) {
        if (errno != ENOENT) {
            const int error = errno;
            char problem[320];
            std::snprintf(problem, sizeof problem, "it cannot be reached: %s",
                          std::strerror(error));
            refuseStatePath(status, path, nullptr, problem,
                            "Let this program's user enter the folders on its path.");
            return -1;
        }
        if (mustExist) return -1;
        if (!makePath(root) || lstat(path, &info) != 0) {
            const int error = errno;
            char problem[320];
            std::snprintf(problem, sizeof problem, "it cannot be made: %s", std::strerror(error));
            char folder[4096];
            parentOf(path, folder);
            char advice[4600];
            std::snprintf(advice, sizeof advice,
                          "Make it for this user, or for a group of users that share the device "
                          "(mkdir; chgrp <group>; chmod 2770), or let this user write %s.",
                          folder);
            refuseStatePath(status, path, nullptr, problem, advice);
            return -1;
        }
    }
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (S_ISLNK(info.st_mode)) {
        char folder[4096];
        parentOf(path, folder);
        struct stat holder {};
        const bool known = stat(folder, &holder) == 0;
        const int statError = known ? 0 : errno;
        if (!known || !trusted(info.st_uid) || !trusted(holder.st_uid) ||
            (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            char problem[4600];
            if (known)
                std::snprintf(problem, sizeof problem,
                              "it lies in %s (owner uid %u, mode %04o), and a link is followed "
                              "there only where the link and that folder belong to root or to "
                              "this program's user and nobody else may write the folder",
                              folder, static_cast<unsigned>(holder.st_uid),
                              static_cast<unsigned>(holder.st_mode & 07777));
            else
                std::snprintf(problem, sizeof problem,
                              "it lies in %s, which cannot be examined (%s)", folder,
                              std::strerror(statError));
            refuseStatePath(status, path, &info, problem,
                            "Remove the link, or have root make it in a folder only root may "
                            "write.");
            return -1;
        }
    } else if (!S_ISDIR(info.st_mode)) {
        char problem[128];
        std::snprintf(problem, sizeof problem, "it is %s, not a folder", kindOf(info.st_mode));
        refuseStatePath(status, path, &info, problem,
                        "Remove it, or move it away, while no program uses the driver.");
        return -1;
    } else {
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(path, flags);
    if (fd < 0) {
        const int error = errno;
        if (mustExist && error == ENOENT) return -1;
        // A group's folder (mode 2770) that others may not read.
        if (error == EACCES && refusedOutsideItsGroup(info, path, status)) return -1;
        char problem[320];
        if (S_ISLNK(info.st_mode))
            std::snprintf(problem, sizeof problem, "it is a symbolic link to %s",
                          error == ENOENT    ? "nothing (its target does not exist)"
                          : error == ENOTDIR ? "something that is not a folder"
                                             : std::strerror(error));
        else
            std::snprintf(problem, sizeof problem, "it cannot be opened: %s", std::strerror(error));
        refuseStatePath(status, path, &info, problem,
                        S_ISLNK(info.st_mode)
                            ? "Let the link lead to a folder, or remove it while no program "
                              "uses the driver."
                            : "Let this program's user read, write and enter it.");
        return -1;
    }
    if (fstat(fd, &info) != 0 || !acceptable(info, path, status)) {
        if (!status.isError()) raiseStateFault(status, path, errno);
        ::close(fd);
        return -1;
    }
    return fd;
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
    char text[6144];
    if (info != nullptr && S_ISLNK(info->st_mode))
        // A link's own mode says nothing of what it leads to.
        std::snprintf(text, sizeof text, "%s (a symbolic link, owner uid %u): %s. %s", path,
                      static_cast<unsigned>(info->st_uid), problem, advice);
    else if (info != nullptr)
        std::snprintf(text, sizeof text, "%s (owner uid %u, group gid %u, mode %04o): %s. %s", path,
                      static_cast<unsigned>(info->st_uid), static_cast<unsigned>(info->st_gid),
                      static_cast<unsigned>(info->st_mode & 07777), problem, advice);
    else
        std::snprintf(text, sizeof text, "%s: %s. %s", path, problem, advice);
    VUSLID_RAISE(status, kStateFolderRefused, SidlEntry::elaboration(text));
}

void refuseNotRegular(vuerr::Status& status, const char* path, const struct stat& info) noexcept {
    char problem[128];
    std::snprintf(problem, sizeof problem, "it is %s, not a regular file", kindOf(info.st_mode));
    refuseStatePath(status, path, &info, problem, "Remove it while no program uses the driver.");
}

void raiseStateFault(vuerr::Status& status, const char* path, int error) noexcept {
    errno = error;
    const vuerr::ErrnoInfo info;
    if (!status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault")))
        return;
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    vuerr::addErrnoContext(writer, info);
    auto ordered = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    if (ordered)
        ordered.addUsageString("kUsageTypeFilePath", path)
            .addInt32Usage("kSidlUsageTypeErrno", info.value);
}

bool StateFolder::open(const char* subfolder, vuerr::Status& status, bool mustExist) {
    close();
    if (status.isError()) return false;
    vuhtl::String root;
    stateDirectoryPath("", root, status);
    if (status.isError()) return false;
    root.erase(root.size() - 1, root.size());  // "<sharedstatedir>/vu-davuv"
    struct stat info {};
    const int base = openStateRoot(root, mustExist, info, status);
    if (base < 0) return false;
    shared_ = (info.st_mode & S_IWGRP) != 0;
    group_ = info.st_gid;
    path_.assignString(root, status);
    path_.pushBack('/', status);
    path_.appendCString(subfolder, status);
    const mode_t mode = shared_ ? kSharedFolderMode : kOwnFolderMode;
    // A new folder gets the state folder's group (also where that folder
    // lacks the setgid bit that would give it) and a mode that does not
    // depend on the umask, before it is opened for reading: a umask may have
    // left its owner no read permission.
    if (!mustExist && mkdirat(base, subfolder, mode) == 0) {
        if (shared_)
            (void)!fchownat(base, subfolder, static_cast<uid_t>(-1), group_, AT_SYMLINK_NOFOLLOW);
        setModeOfFolder(base, subfolder, mode);
    }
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
        raiseStateFault(status, path_.c_str(), error);
        return false;
    }
    ::close(base);
    if (fstat(fd_, &info) != 0 || !acceptable(info, path_.c_str(), status)) {
        if (!status.isError()) raiseStateFault(status, path_.c_str(), errno);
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
    const bool make = (flags & O_CREAT) != 0;
    // The files come and go with other processes' sessions. A file whose last
    // name is being removed is still found under that name for a moment,
    // with no link left: it is missing, and where it may be made the name is
    // tried again (the exclusive make waits for the removal to finish). Each
    // try that ends in another one met a make or a removal by another process
    // after its look: a name that other processes keep making and removing
    // meanwhile fails with EAGAIN after kNameChangesBorne such tries.
    for (int attempt = 0; attempt < kNameChangesBorne; ++attempt) {
        // What is there is looked at first: a FIFO or device is never opened
        // (one put there after the look opens without blocking and is
        // dropped).
        const bool named = fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!named && errno != ENOENT) {
            outcome = Outcome::kFailed;
            return -1;
        }
        if (!named || info.st_nlink == 0) {
            if (!make) {
                outcome = Outcome::kMissing;
                return -1;
            }
            const mode_t mode = shared_ ? groupMode : groupMode & 0700;
            const int made = openat(fd_, name, (flags & ~O_TRUNC) | O_EXCL | kOpenFlags, mode);
            if (made >= 0) {
                // The folder's group, and a mode that does not depend on the umask.
                if (shared_) (void)!fchown(made, static_cast<uid_t>(-1), group_);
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
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            outcome = Outcome::kNotRegular;
            return -1;
        }
        // A second name would let a change of this file (truncated, resized,
        // zeroed) reach the file of that name.
        if (info.st_nlink != 1) {
            outcome = Outcome::kLinked;
            return -1;
        }
        if ((info.st_mode & S_IWOTH) != 0) {
            outcome = Outcome::kRefused;
            return -1;
        }
        // Truncated only once the descriptor shows the file fit for it.
        const int fd = openat(fd_, name, (flags & ~(O_CREAT | O_TRUNC)) | kOpenFlags);
        if (fd < 0) {
            if (errno == ENOENT && make) continue;
            outcome = errno == ENOENT   ? Outcome::kMissing
                      : errno == EACCES ? Outcome::kRefused
                      : errno == ELOOP  ? Outcome::kNotRegular
                                        : Outcome::kFailed;
            return -1;
        }
        outcome = fstat(fd, &info) != 0                             ? Outcome::kFailed
                  : !S_ISREG(info.st_mode)                          ? Outcome::kNotRegular
                  : info.st_nlink == 0                              ? Outcome::kMissing
                  : info.st_nlink != 1                              ? Outcome::kLinked
                  : (flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0 ? Outcome::kFailed
                                                                    : Outcome::kOpened;
        if (outcome == Outcome::kOpened) return fd;
        const int error = errno;
        ::close(fd);
        if (outcome == Outcome::kMissing && make) continue;
        errno = error;
        return -1;
    }
    errno = EAGAIN;
    outcome = Outcome::kFailed;
    return -1;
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
            refuseNotRegular(status, path.c_str(), info);
            break;
        case Outcome::kLinked:
            refuseStatePath(status, path.c_str(), &info,
                            "it has another name (a hard link), whose file a change of this "
                            "one would change",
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

void removeIfSame(int folder, const char* name, dev_t device, ino_t inode) noexcept {
    struct stat named {};
    if (folder < 0 || fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (named.st_dev == device && named.st_ino == inode) unlinkat(folder, name, 0);
}

void removeIfSame(int folder, const char* name, int fd) noexcept {
    struct stat opened {};
    if (fstat(fd, &opened) == 0) removeIfSame(folder, name, opened.st_dev, opened.st_ino);
}

}  // namespace

void StateFolder::removeFile(const char* name, int fd) const noexcept {
    removeIfSame(fd_, name, fd);
}

void removeStateFileAt(const char* folderPath, const char* name, int fd) noexcept {
    struct stat opened {};
    if (fstat(fd, &opened) == 0) removeStateFileAt(folderPath, name, opened.st_dev, opened.st_ino);
}

void removeStateFileAt(const char* folderPath, const char* name, dev_t device,
                       ino_t inode) noexcept {
    const int folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    removeIfSame(folder, name, device, inode);
    ::close(folder);
}

}  // namespace vuslid
