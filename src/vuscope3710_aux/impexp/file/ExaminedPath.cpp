#include "impexp/file/ExaminedPath.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace impexp {

namespace {

// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaximumLinks = 40;

std::atomic<void (*)(examinedpathtesting::Stage)> stageHook{nullptr};
std::atomic<int (*)(examinedpathtesting::Stage)> failureHook{nullptr};

void reached(examinedpathtesting::Stage stage) {
    if (auto* hook = stageHook.load()) hook(stage);
}

// Whether the test hook fails the opening after stage (errno then set).
bool failedAt(examinedpathtesting::Stage stage) {
    auto* hook = failureHook.load();
    const int error = hook != nullptr ? hook(stage) : 0;
    if (error != 0) errno = error;
    return error != 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last component of path; "." for a path that ends in a slash (it names
// a folder).
std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "." : name;
}

// Whether the kernel's guard of links in shared folders lets this process
// follow link in folder: a link in a sticky folder that everyone may write
// to is followed only when it belongs to the follower (effective user) or to
// the folder's owner, so that no user makes another read or write where a
// link of theirs points.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string procPathOf(int descriptor) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/thread-self/fd/%d", descriptor);
    return proc;
}

// Whether folder lies in the kernel's process folders (/proc).
bool inProcessFolders(int folder) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

ExaminedPath::ExaminedPath(const std::string& path) {
    follow(path);
    closeUnused();
}

ExaminedPath::ExaminedPath(int folder, const std::string& name) : name_(name) {
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        error_ = errno;
    } else if (lookAtName()) {
        outcome_ = Outcome::found;
    }
    closeUnused();
}

void ExaminedPath::closeUnused() {
    if (outcome_ != Outcome::found) closeDescriptor(file_);
    if (outcome_ == Outcome::unusable || outcome_ == Outcome::foundThenGone ||
        outcome_ == Outcome::refusedLink) {
        closeDescriptor(folder_);
    }
}

bool ExaminedPath::lookAtName() {
    reached(examinedpathtesting::Stage::folderOpened);
    file_ = failedAt(examinedpathtesting::Stage::folderOpened)
                ? -1
                : ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (file_ < 0) {
        error_ = errno;
        outcome_ = error_ == ENOENT ? Outcome::missing : Outcome::unusable;
        return false;
    }
    if (failedAt(examinedpathtesting::Stage::nameOpened) || ::fstat(file_, &info_) != 0) {
        error_ = errno;
        if (error_ == ENOENT || error_ == ESTALE) outcome_ = Outcome::foundThenGone;
        return false;
    }
    if (!S_ISLNK(info_.st_mode)) outcome_ = Outcome::found;
    return S_ISLNK(info_.st_mode);
}

void ExaminedPath::lookThroughProcessLink(const std::string& text) {
    closeDescriptor(file_);
    // The link itself leads to the file, as the kernel follows it, whatever
    // its text says: "…/doc.json (deleted)" for a removed file, "/memfd:doc
    // (deleted)" for a file made without a name, "pipe:[N]" for a pipe.
    file_ = ::openat(folder_, name_.c_str(), O_PATH | O_CLOEXEC);
    if (file_ < 0 || ::fstat(file_, &info_) != 0) {
        error_ = errno;
        // A link whose file is gone names nothing that could be made there.
        outcome_ = Outcome::unusable;
        return;
    }
    outcome_ = Outcome::found;
    // The text only tells which name leads to the file: where the file has a
    // name and the text names that very file, the name is the file's path
    // from here on, as for a path that named it.
    if (info_.st_nlink > 0 && text.front() == '/') {
        const int textFolder = ::open(folderOf(text).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const std::string textName = nameOf(text);
        const int named = textFolder < 0 ? -1
                                         : ::openat(textFolder, textName.c_str(),
                                                    O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat namedInfo {};
        if (named >= 0 && ::fstat(named, &namedInfo) == 0 && namedInfo.st_dev == info_.st_dev &&
            namedInfo.st_ino == info_.st_ino) {
            ::close(folder_);
            ::close(file_);
            folder_ = textFolder;
            file_ = named;
            name_ = textName;
            info_ = namedInfo;
            return;
        }
        if (named >= 0) ::close(named);
        if (textFolder >= 0) ::close(textFolder);
    }
    // No name leads to the file (or not the one the text gives): it is
    // reached through the link alone.
    throughLink_ = true;
}

void ExaminedPath::follow(const std::string& path) {
    // An empty path names nothing (not the current folder), as for the kernel.
    if (path.empty()) {
        error_ = ENOENT;
        return;
    }
    folder_ = ::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string hop = path;
    for (int links = 0;; ++links) {
        if (folder_ < 0) {
            error_ = errno;
            return;
        }
        name_ = nameOf(hop);
        if (!lookAtName()) {
            // Nothing can be made in the kernel's process folders: a name
            // missing there names nothing to write either.
            if (outcome_ == Outcome::missing && inProcessFolders(folder_)) {
                outcome_ = Outcome::unusable;
            }
            return;
        }
        struct stat folderInfo {};
        if (::fstat(folder_, &folderInfo) != 0) {
            error_ = errno;
            return;
        }
        if (!mayFollow(folderInfo, info_)) {
            outcome_ = Outcome::refusedLink;
            return;
        }
        if (links == kMaximumLinks) {
            error_ = ELOOP;
            return;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(file_, "", link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) {
            error_ = length < 0 ? errno : ENAMETOOLONG;
            return;
        }
        link.resize(static_cast<size_t>(length));
        // A link of the kernel's process folders leads to a file the process
        // has open, which may have no name at all: its text is never
        // followed on its own.
        if (inProcessFolders(folder_)) {
            lookThroughProcessLink(link);
            return;
        }
        closeDescriptor(file_);
        // The link's own folder holds a relative link's first component; an
        // absolute one starts at the root whatever the folder.
        const int linkFolder = folder_;
        folder_ = ::openat(linkFolder, folderOf(link).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int opened = errno;
        ::close(linkFolder);
        errno = opened;
        hop = link;
    }
}

ExaminedPath::~ExaminedPath() {
    closeDescriptor(file_);
    closeDescriptor(folder_);
}

std::string ExaminedPath::procPath() const {
    if (file_ < 0) return {};
    const std::string proc = procPathOf(file_);
    struct stat named {};
    // Where /proc is mounted, the name leads to the file itself.
    if (::stat(proc.c_str(), &named) != 0 || named.st_dev != info_.st_dev ||
        named.st_ino != info_.st_ino) {
        return {};
    }
    return proc;
}

ExaminedPath::WriteAccess ExaminedPath::writeAccess() const {
    using examinedpathtesting::Stage;
    reached(Stage::accessChecking);
    if (!failedAt(Stage::accessChecking) &&
        ::faccessat(file_, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) {
        return WriteAccess::granted;
    }
    const int error = errno;
    if (error == ESTALE) return WriteAccess::gone;
    if (error != EINVAL && error != ENOENT && error != ENOSYS) return WriteAccess::refused;
    // A kernel that checks no descriptor's access: through /proc.
    const std::string proc = procPath();
    if (!proc.empty()) {
        if (!failedAt(Stage::accessCheckingByProc) &&
            ::faccessat(AT_FDCWD, proc.c_str(), W_OK, AT_EACCESS) == 0) {
            return WriteAccess::granted;
        }
        return errno == ENOENT || errno == ESTALE ? WriteAccess::gone : WriteAccess::refused;
    }
    // No name there leads to the file: the file is found no more (as FUSE
    // finds it no more once another file was renamed over its name, which
    // then names that file), or /proc is missing.
    if (!namesExaminedFile()) return WriteAccess::gone;
    errno = error;
    return WriteAccess::refused;
}

bool ExaminedPath::namesExaminedFile() const {
    struct stat named {};
    return ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == info_.st_dev && named.st_ino == info_.st_ino;
}

int ExaminedPath::reopen(int flags, ByName kept) const {
    reached(examinedpathtesting::Stage::reopening);
    // Only a regular file is opened at all: opening a FIFO waits for its other
    // end (or releases a writer that waits), opening a device runs its driver.
    if (file_ < 0 || !S_ISREG(info_.st_mode)) {
        errno = file_ < 0 ? EBADF : EINVAL;
        return -1;
    }
    const std::string proc = procPath();
    const bool failed = failedAt(examinedpathtesting::Stage::reopening);
    if (!proc.empty()) return failed ? -1 : ::open(proc.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    // By its name the file opened is whatever the name names by now.
    const int descriptor = failed
                               ? -1
                               : ::openat(folder_, name_.c_str(),
                                          flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // Refused for what came in the file's place (a link, a socket) or
        // because nothing did.
        if (!namesExaminedFile()) errno = ESTALE;
        return -1;
    }
    struct stat opened {};
    int error = 0;
    if (::fstat(descriptor, &opened) != 0) {
        error = errno;
    } else if (kept == ByName::anyRegularFile) {
        if (!S_ISREG(opened.st_mode)) error = EINVAL;
    } else if (opened.st_dev != info_.st_dev || opened.st_ino != info_.st_ino) {
        error = ESTALE;
    }
    if (error != 0) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

namespace examinedpathtesting {

void setStageHook(void (*hook)(Stage)) {
    stageHook.store(hook);
}

void setFailureHook(int (*hook)(Stage)) {
    failureHook.store(hook);
}

}  // namespace examinedpathtesting

}  // namespace impexp
