#include "impexp/file/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codes/AuxStatusCodes.h"

namespace impexp {

namespace {

// Temporary names: a fixed prefix and suffix around 16 random hexadecimal
// digits, so that their length never depends on the target's name.
constexpr char kPrefix[] = ".vuDavuv3710_aux-";
constexpr char kSuffix[] = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr int kNameAttempts = 100;

std::atomic<void (*)(ReplacementStage)> stageHook{nullptr};
std::atomic<bool> unnamedFilesTried{true};

void reached(ReplacementStage stage) {
    if (auto* hook = stageHook.load()) hook(stage);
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

// Removes the temporary files in folder whose writer is gone: a live writer
// holds its file's lock until the file is renamed or removed. Files that
// cannot be opened or locked stay.
void removeLeftovers(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!temporaryName(name)) continue;
        const int descriptor = ::openat(listed, name.c_str(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat held {};
        if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillNames(listed, name, descriptor)) {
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
            throw ReplacementFailure{};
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
                throw ReplacementFailure{};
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
        throw ReplacementFailure{};
    }

    // Writes the content, gives the file the old file's mode and owner and
    // brings it to the disk.
    void fill(const void* data, size_t length) {
        const auto* bytes = static_cast<const char*>(data);
        while (length > 0) {
            const ssize_t written = ::write(descriptor_, bytes, length);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) throw ReplacementFailure{};
            bytes += written;
            length -= static_cast<size_t>(written);
        }
        reached(ReplacementStage::written);
        if (looks_.replaces) takeLooks();
        if (::fsync(descriptor_) != 0) throw ReplacementFailure{};
        reached(ReplacementStage::synced);
    }

    // Gives the unnamed file a temporary name; false where that cannot be
    // done through /proc (not mounted, or a hard link the kernel refuses).
    bool link() {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", descriptor_);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = randomTemporaryName();
            if (::linkat(AT_FDCWD, proc, folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    void renameOver(const std::string& target) {
        reached(ReplacementStage::linked);
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            throw ReplacementFailure{};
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
    // Nobody but this process's user may open a file that will replace
    // another (its mode comes later); a new file gets 0666 less the umask.
    mode_t creationMode() const { return looks_.replaces ? 0600 : 0666; }

    // The mode first, while the file is still this process's (a file given
    // away could no longer be changed or, in a sticky folder, removed), then
    // the owner and group, then the mode again if the owner's change cleared
    // its set-user-ID or set-group-ID bit.
    void takeLooks() {
        if (::fchmod(descriptor_, looks_.mode) != 0) throw ReplacementFailure{};
        struct stat info {};
        if (::fstat(descriptor_, &info) != 0) throw ReplacementFailure{};
        if (info.st_uid != looks_.owner || info.st_gid != looks_.group) {
            if (::fchown(descriptor_, looks_.owner, looks_.group) != 0) {
                throw ReplacementFailure{errno == EPERM ? auxcodes::kOwnerNotKept : nullptr};
            }
            givenAway_ = info.st_uid != looks_.owner;
            if (::fstat(descriptor_, &info) != 0) throw ReplacementFailure{};
            if ((info.st_mode & 07777) != looks_.mode && ::fchmod(descriptor_, looks_.mode) != 0) {
                throw ReplacementFailure{};
            }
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

void setUnnamedFilesTried(bool tried) {
    unnamedFilesTried.store(tried);
}

bool isTemporaryName(const std::string& name) {
    return temporaryName(name);
}

}  // namespace replacementtesting

}  // namespace impexp
