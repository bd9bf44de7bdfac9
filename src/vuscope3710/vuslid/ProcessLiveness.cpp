// Liveness locks of the driver's processes.
#include "vuslid/ProcessLiveness.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/status/Exception.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

constexpr char kFolder[] = "live";
constexpr size_t kDigits = 16;  // an instance as hexadecimal digits
// A lock file being made: locked first, then renamed to its name, so that the
// name only ever shows a locked file while its process lives.
constexpr char kMakingSuffix[] = ".new";
constexpr size_t kNameSize = kDigits + sizeof kMakingSuffix;

// This process's lock, all trivially destructible (usable until the process
// has gone). Guarded by stateMutex; a fork waits for it, so the child finds
// it consistent.
pthread_mutex_t stateMutex = PTHREAD_MUTEX_INITIALIZER;
uint64_t ownInstance = 0;
int ownFd = -1;
// The live folder's path and the lock file's name (the state folder may change
// between tests).
char ownFolder[4096] = {};
char ownName[kNameSize] = {};
pthread_once_t forkHandlersOnce = PTHREAD_ONCE_INIT;

void lockState() { pthread_mutex_lock(&stateMutex); }
void unlockState() { pthread_mutex_unlock(&stateMutex); }

// The child is another process: the parent's lock descriptor is closed (the
// lock stays the parent's) and the child draws its own instance when it needs
// one.
void afterForkInChild() {
    if (ownFd >= 0) close(ownFd);
    ownFd = -1;
    ownInstance = 0;
    ownFolder[0] = '\0';
    ownName[0] = '\0';
    unlockState();
}

void registerForkHandlers() {
    pthread_atfork(lockState, unlockState, afterForkInChild);
}

// Takes stateMutex, with the fork handlers registered before its first use:
// a fork never leaves a child a mutex held by a thread it does not have.
void enterState() {
    pthread_once(&forkHandlersOnce, registerForkHandlers);
    lockState();
}

void raiseOsFault(vuerr::Status& status, int error) {
    errno = error;
    const vuerr::ErrnoInfo info;
    if (status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"))) {
        auto writer = vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(),
                                                                     status);
        vuerr::addErrnoContext(writer, info);
    }
}

// "<16 hex digits><suffix>".
void lockName(uint64_t instance, const char* suffix, char (&out)[kNameSize]) {
    std::snprintf(out, sizeof out, "%016llx%s", static_cast<unsigned long long>(instance), suffix);
}

// Whether name in folder is the file fd has open.
bool sameFile(int fd, const StateFolder& folder, const char* name) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 &&
           fstatat(folder.fd(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The instance named by a lock file's name, 0 for any other name; making
// tells whether it is a lock file being made.
uint64_t instanceOfName(std::string_view name, bool& making) {
    making = name.size() == kDigits + sizeof kMakingSuffix - 1 &&
             name.substr(kDigits) == kMakingSuffix;
    if (name.size() != kDigits && !making) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
}

// With stateMutex held: takes the lock of ownInstance under name in folder.
// The lock file is made and locked under a name of its own, then renamed into
// place.
int takeLock(const StateFolder& folder, const char* name, int& error) {
    char making[kNameSize];
    std::snprintf(making, sizeof making, "%s%s", name, kMakingSuffix);
    // A process checking a half-made file holds it for a moment, and may
    // remove it: the file is then made anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        StateFolder::Outcome outcome = StateFolder::Outcome::kFailed;
        struct stat info {};
        const int fd = folder.openFile(making, O_RDWR | O_CREAT, 0660, outcome, info);
        if (fd < 0) {
            error = outcome == StateFolder::Outcome::kFailed ? errno : EPERM;
            return -1;
        }
        errno = 0;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, folder, making) &&
            renameat(folder.fd(), making, folder.fd(), name) == 0)
            return fd;
        const int failure = errno;
        close(fd);
        if (failure != 0 && failure != EWOULDBLOCK && failure != ENOENT) {
            error = failure;
            return -1;
        }
        usleep(1000);
    }
    error = EWOULDBLOCK;
    return -1;
}

uint64_t drawInstance(int& error) {
    uint64_t value = 0;
    while (value == 0) {
        if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
            if (errno == EINTR) continue;
            error = errno;
            return 0;
        }
    }
    return value;
}

}  // namespace

uint64_t currentProcessInstance(vuerr::Status& status) {
    if (status.isError()) return 0;
    StateFolder folder;
    if (!folder.open(kFolder, status)) return 0;
    char name[kNameSize];
    enterState();
    lockName(ownInstance, "", name);
    const bool held = ownFd >= 0 && std::strcmp(folder.path().c_str(), ownFolder) == 0 &&
                      std::strcmp(name, ownName) == 0 && sameFile(ownFd, folder, name);
    const uint64_t current = ownInstance;
    unlockState();
    if (held) return current;

    // First use, another state folder, or a lock file someone removed.
    if (folder.path().size() >= sizeof ownFolder) {
        raiseOsFault(status, ENAMETOOLONG);
        return 0;
    }
    enterState();
    int error = 0;
    if (ownInstance == 0) ownInstance = drawInstance(error);
    lockName(ownInstance, "", name);
    if (error == 0 && !(ownFd >= 0 && std::strcmp(folder.path().c_str(), ownFolder) == 0 &&
                        std::strcmp(name, ownName) == 0 && sameFile(ownFd, folder, name))) {
        // The old descriptor is this process's alone (a child closes its
        // copy at the fork): closing it ends that lock.
        if (ownFd >= 0) close(ownFd);
        ownFd = takeLock(folder, name, error);
        std::snprintf(ownFolder, sizeof ownFolder, "%s", folder.path().c_str());
        std::memcpy(ownName, name, sizeof ownName);
        if (ownFd < 0) ownFolder[0] = ownName[0] = '\0';
    }
    const uint64_t instance = error == 0 ? ownInstance : 0;
    unlockState();
    if (instance == 0) raiseOsFault(status, error);
    return instance;
}

namespace {

// Whether the lock file name in folder is held; true when that cannot be told.
// Anything but a regular file is left alone, unopened.
bool lockHeld(const StateFolder& folder, const char* name) {
    StateFolder::Outcome outcome = StateFolder::Outcome::kFailed;
    struct stat info {};
    const int fd = folder.openFile(name, O_RDONLY, 0, outcome, info);
    if (fd < 0) return outcome != StateFolder::Outcome::kMissing;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!held && sameFile(fd, folder, name)) unlinkat(folder.fd(), name, 0);
    close(fd);
    return held;
}

}  // namespace

bool processInstanceAlive(uint64_t instance) noexcept {
    if (instance == 0) return false;
    enterState();
    const bool own = instance == ownInstance && ownFd >= 0;
    unlockState();
    if (own) return true;
    LocalStatus status;
    StateFolder folder;
    if (!folder.open(kFolder, status, true)) return status.isError();
    char name[kNameSize];
    lockName(instance, "", name);
    // Nobody holds it: the process has ended and never takes it again.
    return lockHeld(folder, name);
}

void removeEndedProcessLocks() noexcept {
    LocalStatus status;
    StateFolder folder;
    if (!folder.open(kFolder, status, true)) return;
    const int listed = dup(folder.fd());
    DIR* directory = listed >= 0 ? fdopendir(listed) : nullptr;
    if (directory == nullptr) {
        if (listed >= 0) close(listed);
        return;
    }
    std::vector<uint64_t> ended;
    std::vector<uint64_t> unfinished;
    try {
        while (const dirent* entry = readdir(directory)) {
            bool making = false;
            const uint64_t instance = instanceOfName(entry->d_name, making);
            if (instance != 0) (making ? unfinished : ended).push_back(instance);
        }
    } catch (const std::exception&) {
        // No memory for the list: what was found is checked, the rest later.
    }
    closedir(directory);
    char name[kNameSize];
    for (uint64_t instance : ended) {
        lockName(instance, "", name);
        lockHeld(folder, name);
    }
    // The makers of these died before the rename, or are retrying and make
    // them anew.
    for (uint64_t instance : unfinished) {
        lockName(instance, kMakingSuffix, name);
        lockHeld(folder, name);
    }
}

}  // namespace vuslid
