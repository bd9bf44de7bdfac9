#include "impexp/file/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/ExaminedPath.h"

namespace impexp {

namespace {

// Temporary names: a fixed prefix and suffix around 16 random hexadecimal
// digits, so that their length never depends on the target's name.
constexpr char kPrefix[] = ".vuDavuv3710_aux-";
constexpr char kSuffix[] = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr int kNameAttempts = 100;

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kUserAttributes[] = "user.";

std::atomic<void (*)(ReplacementStage)> stageHook{nullptr};
std::atomic<int (*)(ReplacementCall)> failureHook{nullptr};
std::atomic<bool> unnamedFilesTried{true};

void reached(ReplacementStage stage) {
    if (auto* hook = stageHook.load()) hook(stage);
}

// Makes a system call, unless the test hook fails it with an error number.
template <typename SystemCall>
auto attempt(ReplacementCall call, SystemCall&& systemCall) -> decltype(systemCall()) {
    if (auto* hook = failureHook.load()) {
        if (const int error = hook(call); error != 0) {
            errno = error;
            return -1;
        }
    }
    return systemCall();
}

// The failure of the system call that just failed (its error number taken
// before anything else may change it).
ReplacementFailure failed(const char* reason = "") {
    const int error = errno;
    return ReplacementFailure{reason, error};
}

// The failure of the system call that just failed to read or set the
// attribute name (empty: to list them), naming it as the user is told.
ReplacementFailure attributeFailure(const std::string& name) {
    const int error = errno;
    const std::string what = name.empty()         ? std::string("extended attributes")
                             : name == kAccessAcl ? std::string("access ACL")
                                                  : "extended attribute " + name;
    return ReplacementFailure{auxcodes::attributeNotKept(what), error};
}

bool temporaryName(const std::string& name) {
    const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    if (name.size() != prefix + kRandomDigits + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(prefix + kRandomDigits, suffix, kSuffix) != 0) {
        return false;
    }
    for (size_t i = prefix; i < prefix + kRandomDigits; ++i) {
        if (std::strchr("0123456789abcdef", name[i]) == nullptr || name[i] == '\0') return false;
    }
    return true;
}

std::string randomTemporaryName() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        // Without the kernel's generator: the clock and the address of a
        // local, which differ between processes and calls.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
               reinterpret_cast<uintptr_t>(&now) ^ (static_cast<uint64_t>(::getpid()) << 40);
    }
    char digits[kRandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return std::string(kPrefix) + digits + kSuffix;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder is still the file open as descriptor.
bool stillNames(int folder, const std::string& name, int descriptor) {
    struct stat named {};
    struct stat held {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(descriptor, &held) == 0 && sameFile(named, held);
}

// Whether name in folder is the root of a mount (a file mounted over it).
bool isMountPoint(int folder, const std::string& name) {
    struct statx info {};
    return ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &info) == 0 &&
           (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Opens this user's leftover name in folder as its mode allows (one left
// over a write-only file is write-only): the very regular file looked at,
// whatever the name names by then; -1 for anything else, which is not opened
// at all.
int openLeftover(int folder, const std::string& name, uid_t self) {
    const ExaminedPath leftover(folder, name);
    if (leftover.outcome() != ExaminedPath::Outcome::found || !S_ISREG(leftover.info().st_mode) ||
        leftover.info().st_uid != self) {
        return -1;
    }
    constexpr auto kept = ExaminedPath::ByName::examinedFileOnly;
    int descriptor = leftover.reopen(O_RDONLY, kept);
    if (descriptor < 0 && errno == EACCES) descriptor = leftover.reopen(O_WRONLY, kept);
    return descriptor;
}

// Removes the temporary files in folder whose writer is gone: a live writer
// holds its file's lock until the file is renamed or removed. Only regular
// files of this process's user count; files that cannot be opened or locked
// stay.
void removeLeftovers(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!temporaryName(name)) continue;
        const int descriptor = openLeftover(listed, name, self);
        if (descriptor < 0) continue;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillNames(listed, name, descriptor)) {
            ::unlinkat(listed, name.c_str(), 0);
        }
        ::close(descriptor);
    }
    ::closedir(entries);
}

// The temporary file of one replacement, removed again unless it was renamed
// over the target.
class TemporaryFile {
  public:
    TemporaryFile(int folder, const ReplacedFileLooks& looks) : folder_(folder), looks_(looks) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { discard(); }

    // An unnamed file; false where the filesystem or kernel has none.
    bool createUnnamed() {
        descriptor_ = ::openat(folder_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, creationMode());
        if (descriptor_ < 0) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
            throw failed();
        }
        // Taken before the file has a name, so that no one removes it while
        // it has one.
        ::flock(descriptor_, LOCK_EX);
        return true;
    }

    void createNamed() {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = randomTemporaryName();
            descriptor_ = ::openat(folder_, name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                   creationMode());
            if (descriptor_ < 0) {
                if (errno == EEXIST) continue;
                throw failed();
            }
            // A remover that opened the file before its lock was taken holds
            // the lock or has removed the name: the file is left to it. A
            // filesystem without locks keeps the file unlocked (and never
            // removed by another writer).
            const bool contended =
                ::flock(descriptor_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (!contended && stillNames(folder_, name, descriptor_)) {
                name_ = name;
                return;
            }
            ::close(descriptor_);
            descriptor_ = -1;
        }
        throw ReplacementFailure{{}, EEXIST};
    }

    // Writes the content, gives the file the old file's looks and brings it
    // to the disk.
    void fill(const void* data, size_t length) {
        const auto* bytes = static_cast<const char*>(data);
        while (length > 0) {
            const ssize_t written = attempt(ReplacementCall::write,
                                            [&] { return ::write(descriptor_, bytes, length); });
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) throw failed();
            if (written == 0) throw ReplacementFailure{{}, ENOSPC};
            bytes += written;
            length -= static_cast<size_t>(written);
        }
        reached(ReplacementStage::written);
        if (looks_.replaces) takeLooks();
        if (attempt(ReplacementCall::sync, [&] { return ::fsync(descriptor_); }) != 0) {
            throw failed();
        }
        reached(ReplacementStage::synced);
    }

    // Gives the unnamed file a temporary name; false where that cannot be
    // done through /proc (not mounted, or a hard link the kernel refuses), or
    // where the name made is not this file's. The descriptor is named in the
    // calling thread's own table: a thread with a file table of its own
    // (unshare) finds another file under its number in the process's.
    bool link() {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/thread-self/fd/%d", descriptor_);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = randomTemporaryName();
            if (hardLink(AT_FDCWD, proc, name, AT_SYMLINK_FOLLOW) == 0) {
                if (stillNames(folder_, name, descriptor_)) {
                    name_ = name;
                    return true;
                }
                // Another file: its name made here goes again.
                ::unlinkat(folder_, name.c_str(), 0);
                return false;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // Renames the file over target once target is found to name still the
    // file replaced, or to a target that was absent without replacing what
    // may have come meanwhile.
    void renameOver(const std::string& target) {
        reached(ReplacementStage::linked);
        if (looks_.replaces && !namesReplacedFile(target)) {
            throw ReplacementFailure{auxcodes::kFileChangedMeanwhile, 0};
        }
        if (attempt(ReplacementCall::rename, [&] { return renameOnto(target); }) != 0) {
            const int error = errno;
            if (!looks_.replaces && error == EEXIST) {
                throw ReplacementFailure{auxcodes::kFileChangedMeanwhile, 0};
            }
            throw ReplacementFailure{
                isMountPoint(folder_, target) ? auxcodes::kMountPointNotReplaced : "", error};
        }
        name_.clear();
        // The rename itself reaches the disk with the folder.
        const int synced = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (synced >= 0) {
            ::fsync(synced);
            ::close(synced);
        }
    }

  private:
    bool namesReplacedFile(const std::string& target) const {
        struct stat named {};
        return ::fstatat(folder_, target.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               named.st_dev == looks_.device && named.st_ino == looks_.inode;
    }

    int hardLink(int from, const char* path, const std::string& name, int flags) {
        return attempt(ReplacementCall::link,
                       [&] { return ::linkat(from, path, folder_, name.c_str(), flags); });
    }

    // The rename itself: over the file replaced, or onto a name that must
    // still be free. Where the filesystem has no such rename, a hard link
    // under the name, which fails as well where the name is taken; where it
    // has no hard links either, a plain rename once the name is found free
    // once more (a name made between that look and the rename is replaced,
    // as a file renamed over the target between renameOver's look and the
    // rename is).
    int renameOnto(const std::string& target) {
        if (looks_.replaces) return ::renameat(folder_, name_.c_str(), folder_, target.c_str());
        const int renamed = attempt(ReplacementCall::renameNoReplace, [&] {
            return ::renameat2(folder_, name_.c_str(), folder_, target.c_str(), RENAME_NOREPLACE);
        });
        if (renamed == 0 || (errno != EINVAL && errno != ENOSYS)) return renamed;
        if (hardLink(folder_, name_.c_str(), target, 0) == 0) {
            ::unlinkat(folder_, name_.c_str(), 0);
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return -1;
        struct stat named {};
        if (::fstatat(folder_, target.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        if (errno != ENOENT) return -1;
        return ::renameat(folder_, name_.c_str(), folder_, target.c_str());
    }

    // Nobody but this process's user may open a file that will replace
    // another (its mode comes later); a new file gets 0666 less the umask.
    mode_t creationMode() const { return looks_.replaces ? 0600 : 0666; }

    // The attributes and the mode first, while the file is still this
    // process's and writable (a file given away could no longer be changed
    // or, in a sticky folder, removed), then the owner and group, then the
    // mode again if the owner's change cleared its set-user-ID or
    // set-group-ID bit.
    void takeLooks() {
        takeAttributes();
        const auto changeMode = [&] {
            return attempt(ReplacementCall::mode,
                           [&] { return ::fchmod(descriptor_, looks_.mode); });
        };
        if (changeMode() != 0) throw failed();
        struct stat info {};
        if (::fstat(descriptor_, &info) != 0) throw failed();
        if (info.st_uid != looks_.owner || info.st_gid != looks_.group) {
            if (attempt(ReplacementCall::owner,
                        [&] { return ::fchown(descriptor_, looks_.owner, looks_.group); }) != 0) {
                throw failed(errno == EPERM ? auxcodes::kOwnerNotKept : "");
            }
            givenAway_ = info.st_uid != looks_.owner;
            if (::fstat(descriptor_, &info) != 0) throw failed();
            if ((info.st_mode & 07777) != looks_.mode && changeMode() != 0) throw failed();
        }
    }

    // The old file's attributes in their order (the access ACL last: it may
    // take this user's right to write the others). A file that had no access
    // ACL gives one without, though the folder's default ACL gave it one.
    void takeAttributes() {
        bool acl = false;
        for (const CarriedAttribute& attribute : looks_.attributes) {
            acl = acl || attribute.name == kAccessAcl;
            if (attempt(ReplacementCall::attributes, [&] {
                    return ::fsetxattr(descriptor_, attribute.name.c_str(), attribute.value.data(),
                                       attribute.value.size(), 0);
                }) != 0) {
                throw attributeFailure(attribute.name);
            }
        }
        if (!acl &&
            attempt(ReplacementCall::attributes,
                    [&] { return ::fremovexattr(descriptor_, kAccessAcl); }) != 0 &&
            errno != ENODATA && errno != EOPNOTSUPP) {
            throw failed(auxcodes::kDefaultAclNotRemoved);
        }
    }

    void discard() {
        if (!name_.empty() && ::unlinkat(folder_, name_.c_str(), 0) != 0 && givenAway_) {
            // In a sticky folder only the owner removes it: take it back.
            if (::fchown(descriptor_, ::geteuid(), static_cast<gid_t>(-1)) == 0) {
                ::unlinkat(folder_, name_.c_str(), 0);
            }
        }
        name_.clear();
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

    int folder_;
    ReplacedFileLooks looks_;
    int descriptor_ = -1;
    std::string name_;  // the file's name while it has one
    bool givenAway_ = false;
};

}  // namespace

std::vector<CarriedAttribute> carriedAttributes(int descriptor, const std::string& path) {
    const auto list = [&](char* names, size_t size) {
        return attempt(ReplacementCall::attributesRead, [&] {
            return descriptor >= 0 ? ::flistxattr(descriptor, names, size)
                                   : ::listxattr(path.c_str(), names, size);
        });
    };
    const auto get = [&](const char* name, void* value, size_t size) {
        return attempt(ReplacementCall::attributesRead, [&] {
            return descriptor >= 0 ? ::fgetxattr(descriptor, name, value, size)
                                   : ::getxattr(path.c_str(), name, value, size);
        });
    };
    std::string names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0 && errno == EOPNOTSUPP) return {};
        if (size < 0) throw attributeFailure({});
        names.resize(static_cast<size_t>(size));
        const ssize_t listed = list(names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<size_t>(listed));
            break;
        }
        if (errno != ERANGE) throw attributeFailure({});
    }
    std::vector<CarriedAttribute> attributes;
    bool acl = false;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const std::string name = names.c_str() + at;
        if (name == kAccessAcl) {
            acl = true;
            continue;
        }
        if (name.rfind(kUserAttributes, 0) == 0) attributes.push_back({name, {}});
    }
    if (acl) attributes.push_back({kAccessAcl, {}});
    for (auto attribute = attributes.begin(); attribute != attributes.end();) {
        const char* name = attribute->name.c_str();
        ssize_t got = -1;
        for (;;) {
            const ssize_t size = get(name, nullptr, 0);
            if (size < 0) break;
            attribute->value.resize(static_cast<size_t>(size));
            got = get(name, attribute->value.data(), attribute->value.size());
            if (got >= 0 || errno != ERANGE) break;
        }
        if (got < 0 && errno == ENODATA) {  // removed meanwhile
            attribute = attributes.erase(attribute);
            continue;
        }
        if (got < 0) throw attributeFailure(attribute->name);
        attribute->value.resize(static_cast<size_t>(got));
        ++attribute;
    }
    return attributes;
}

void replaceFile(int folder, const std::string& name, const ReplacedFileLooks& looks,
                 const void* data, size_t length) {
    removeLeftovers(folder);
    if (unnamedFilesTried.load()) {
        TemporaryFile file(folder, looks);
        if (file.createUnnamed()) {
            file.fill(data, length);
            if (file.link()) {
                file.renameOver(name);
                return;
            }
        }
    }
    TemporaryFile file(folder, looks);
    file.createNamed();
    file.fill(data, length);
    file.renameOver(name);
}

namespace replacementtesting {

void setStageHook(void (*hook)(ReplacementStage)) {
    stageHook.store(hook);
}

void setFailureHook(int (*hook)(ReplacementCall)) {
    failureHook.store(hook);
}

void setUnnamedFilesTried(bool tried) {
    unnamedFilesTried.store(tried);
}

bool isTemporaryName(const std::string& name) {
    return temporaryName(name);
}

}  // namespace replacementtesting

}  // namespace impexp
