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
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

constexpr char kFolder[] = "live";
constexpr size_t kDigits = 16;  // an instance as hexadecimal digits
// A lock file being made: locked first, then renamed to its name, so that the
// name only ever shows a locked file while its process lives.
constexpr char kMakingSuffix[] = ".new";

// This process's lock, all trivially destructible (usable until the process
// has gone). Guarded by stateMutex; a fork waits for it, so the child finds
// it consistent.
pthread_mutex_t stateMutex = PTHREAD_MUTEX_INITIALIZER;
uint64_t ownInstance = 0;
int ownFd = -1;
char ownPath[4096] = {};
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
    ownPath[0] = '\0';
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

// "<folder>/<16 hex digits><suffix>".
bool lockPath(const vuhtl::String& folder, uint64_t instance, const char* suffix, char* out,
              size_t size) {
    const int length =
        std::snprintf(out, size, "%s/%016llx%s", folder.c_str(),
                      static_cast<unsigned long long>(instance), suffix);
    return length > 0 && static_cast<size_t>(length) < size;
}

bool sameFile(int fd, const char* path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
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

// With stateMutex held: takes the lock of ownInstance under path. The lock
// file is made and locked under a name of its own, then renamed into place.
int takeLock(const char* path, int& error) {
    char making[sizeof ownPath];
    if (std::snprintf(making, sizeof making, "%s%s", path, kMakingSuffix) >=
        static_cast<int>(sizeof making)) {
        error = ENAMETOOLONG;
        return -1;
    }
    // A process checking a half-made file holds it for a moment, and may
    // remove it: the file is then made anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(making, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        errno = 0;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, making) && rename(making, path) == 0)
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
    vuhtl::String folder;
    stateDirectoryPath(kFolder, folder, status);
    if (status.isError()) return 0;
    char path[sizeof ownPath];
    enterState();
    const bool held = ownFd >= 0 &&
                      lockPath(folder, ownInstance, "", path, sizeof path) &&
                      std::strcmp(path, ownPath) == 0 && sameFile(ownFd, path);
    const uint64_t current = ownInstance;
    unlockState();
    if (held) return current;

    // First use, another state folder, or a lock file someone removed.
    makeStateDirectory(kFolder, folder, status);
    if (status.isError()) return 0;
    enterState();
    int error = 0;
    if (ownInstance == 0) ownInstance = drawInstance(error);
    if (ownInstance != 0 && !lockPath(folder, ownInstance, "", path, sizeof path))
        error = ENAMETOOLONG;
    if (error == 0 && !(ownFd >= 0 && std::strcmp(path, ownPath) == 0 && sameFile(ownFd, path))) {
        // The old descriptor is this process's alone (a child closes its
        // copy at the fork): closing it ends that lock.
        if (ownFd >= 0) close(ownFd);
        ownFd = takeLock(path, error);
        std::memcpy(ownPath, path, sizeof ownPath);
        if (ownFd < 0) ownPath[0] = '\0';
    }
    const uint64_t instance = error == 0 ? ownInstance : 0;
    unlockState();
    if (instance == 0) raiseOsFault(status, error);
    return instance;
}

bool processInstanceAlive(uint64_t instance) noexcept {
    if (instance == 0) return false;
    enterState();
    const bool own = instance == ownInstance && ownFd >= 0;
    unlockState();
    if (own) return true;
    vuerr::Status status;
    vuhtl::String folder;
    stateDirectoryPath(kFolder, folder, status);
    const bool failed = status.isError();
    status.release();
    char path[sizeof ownPath];
    if (failed || !lockPath(folder, instance, "", path, sizeof path)) return true;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    bool alive = true;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: the process has ended and never takes it again.
        alive = false;
        if (sameFile(fd, path)) unlink(path);
    }
    close(fd);
    return alive;
}

void removeEndedProcessLocks() noexcept {
    vuerr::Status status;
    vuhtl::String folder;
    stateDirectoryPath(kFolder, folder, status);
    const bool failed = status.isError();
    status.release();
    if (failed) return;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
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
    for (uint64_t instance : ended) processInstanceAlive(instance);
    for (uint64_t instance : unfinished) {
        char path[sizeof ownPath];
        if (!lockPath(folder, instance, kMakingSuffix, path, sizeof path)) continue;
        const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Its maker died before the rename, or is retrying and makes it anew.
        if (flock(fd, LOCK_SH | LOCK_NB) == 0 && sameFile(fd, path)) unlink(path);
        close(fd);
    }
}

}  // namespace vuslid
