// Liveness locks of the driver's processes.
#include "vuslid/ProcessLiveness.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/status/Exception.h"
#include "support/vuapal/ForkOrderHolding.h"
#include "vuDavuvCommon/ForkHandlers.h"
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
// Lock files are readable by the state folder's group where it is shared:
// its users check them, only their owner writes (and locks) them.
constexpr mode_t kLockFileMode = 0640;

// This process's lock, all trivially destructible (usable until the process
// has gone). Guarded by stateMutex; a fork waits for it, so the child finds
// it consistent.
pthread_mutex_t stateMutex = PTHREAD_MUTEX_INITIALIZER;
uint64_t ownInstance = 0;
uint32_t ownNamespace = 0;
uint32_t ownStartTicks = 0;
int ownFd = -1;
// Whether this process may have records in the session table.
bool ownRecords = false;
// The end handler, registered once: a child inherits it, and it acts on the
// lock of the process it runs in (a child closes its parent's at the fork).
bool endHandlerRegistered = false;
// The live folder's path and the lock file's name (the state folder may change
// between tests).
char ownFolder[4096] = {};
char ownName[kNameSize] = {};

void lockState() {
    pthread_mutex_lock(&stateMutex);
}
void unlockState() {
    pthread_mutex_unlock(&stateMutex);
}

// Takes stateMutex, with the fork handlers registered before its first use:
// a fork never leaves a child a mutex held by a thread it does not have.
void enterState() {
    vuscopecommon::ensureDriverForkHandlers();
    lockState();
    nVUAPAL000::countForkOrderLockTaken();
}
void leaveState() {
    nVUAPAL000::countForkOrderLockReleased();
    unlockState();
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
    making =
        name.size() == kDigits + sizeof kMakingSuffix - 1 && name.substr(kDigits) == kMakingSuffix;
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

// The write lock on the whole file, held by its open file description: only
// a descriptor opened for writing takes it, and closing a copy of it (a
// child's) does not drop it.
bool takeWriteLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

enum class LockState { kHeld, kFree, kUnknown };

// Whether another open file description holds the write lock of fd's file.
LockState lockStateOf(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return LockState::kUnknown;
    return lock.l_type == F_UNLCK ? LockState::kFree : LockState::kHeld;
}

// With stateMutex held: takes the lock of ownInstance under name in folder.
// The lock file is made and locked under a name of its own, then renamed into
// place. Anything but a regular file in either place is refused by name
// (0xBFFA40C0), another failure gives -52008 with the path and errno.
int takeLock(const StateFolder& folder, const char* name, vuerr::Status& status) {
    char making[kNameSize];
    std::snprintf(making, sizeof making, "%.*s%s", static_cast<int>(kDigits), name, kMakingSuffix);
    struct stat info {};
    if (fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        refuseNotRegular(status, folder.filePath(name, status).c_str(), info);
        return -1;
    }
    int failure = EWOULDBLOCK;
    const char* failed = making;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = folder.openFile(making, O_RDWR | O_CREAT, kLockFileMode, status);
        if (fd < 0) {
            failure = errno;
            if (!status.isError())
                raiseStateFault(status, folder.filePath(making, status).c_str(), failure);
            return -1;
        }
        errno = 0;
        failed = making;
        if (takeWriteLock(fd) && sameFile(fd, folder, making)) {
            if (renameat(folder.fd(), making, folder.fd(), name) == 0) return fd;
            failed = name;
        }
        failure = errno;
        close(fd);
        if (failure != 0 && failure != EAGAIN && failure != EACCES && failure != ENOENT) break;
        failure = EWOULDBLOCK;
        usleep(1000);
    }
    raiseStateFault(status, folder.filePath(failed, status).c_str(), failure);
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

// What "/proc/<pid>/stat" tells of a process.
struct ProcessStat {
    int64_t processId = 0;
    char state = '?';
    uint64_t startTime = 0;  // clock ticks after boot
};

enum class Found { kYes, kGone, kUnknown };

Found readStat(const char* path, ProcessStat& out) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ESRCH ? Found::kGone : Found::kUnknown;
    char text[1024];
    const ssize_t length = read(fd, text, sizeof text - 1);
    const int error = errno;
    close(fd);
    if (length <= 0) return length < 0 && error == ESRCH ? Found::kGone : Found::kUnknown;
    text[length] = '\0';
    // "<pid> (<name>) <state> <fields 4 to 52>": the name may hold anything,
    // its last ')' ends it.
    char* nameEnd = std::strrchr(text, ')');
    if (nameEnd == nullptr || nameEnd[1] != ' ') return Found::kUnknown;
    out.processId = std::strtoll(text, nullptr, 10);
    char* field = nameEnd + 2;
    out.state = *field;
    // The start time is field 22, the 19th after the state.
    for (int skipped = 0; skipped < 19; ++skipped) {
        field = std::strchr(field, ' ');
        if (field == nullptr) return Found::kUnknown;
        ++field;
    }
    out.startTime = std::strtoull(field, nullptr, 10);
    return Found::kYes;
}

// This process's pid namespace and the low 32 bits of its start time, where
// /proc shows this process's namespace; zeros otherwise.
void ownProof(uint32_t& pidNamespace, uint32_t& startTicks) {
    pidNamespace = startTicks = 0;
    ProcessStat self;
    struct stat info {};
    if (readStat("/proc/self/stat", self) != Found::kYes || self.processId != getpid() ||
        stat("/proc/self/ns/pid", &info) != 0)
        return;
    pidNamespace = static_cast<uint32_t>(info.st_ino);
    startTicks = static_cast<uint32_t>(self.startTime);
}

enum class End { kEnded, kRunning, kUnknown };

// What this process can prove of process's end: only in the pid namespace it
// recorded, by its process id and start time.
End provenEnd(const ProcessIdentity& process) {
    if (process.pidNamespace == 0 || process.processId <= 0 || process.processId > INT32_MAX)
        return End::kUnknown;
    uint32_t pidNamespace = 0;
    uint32_t startTicks = 0;
    ownProof(pidNamespace, startTicks);
    if (pidNamespace == 0 || pidNamespace != process.pidNamespace) return End::kUnknown;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(process.processId));
    ProcessStat found;
    switch (readStat(path, found)) {
        case Found::kGone:
            // /proc may hide other users' processes (hidepid): only the
            // system's own answer proves the id unused; one it refuses
            // to signal runs.
            if (kill(static_cast<pid_t>(process.processId), 0) == 0 || errno == EPERM)
                return End::kRunning;
            return errno == ESRCH ? End::kEnded : End::kUnknown;
        case Found::kUnknown:
            return End::kUnknown;
        case Found::kYes:
            break;
    }
    const bool ended = found.state == 'Z' || found.state == 'X' ||
                       static_cast<uint32_t>(found.startTime) != process.startTicks;
    return ended ? End::kEnded : End::kRunning;
}

// The state of the lock file name in folder; anything but a regular file is
// left alone, unopened. With remove, a file whose lock is free is removed.
LockState lockFileState(const StateFolder& folder, const char* name, bool remove) {
    StateFolder::Outcome outcome = StateFolder::Outcome::kFailed;
    struct stat info {};
    const int fd = folder.openFile(name, O_RDONLY, 0, outcome, info);
    if (fd < 0) return LockState::kUnknown;
    const LockState state = lockStateOf(fd);
    if (remove && state == LockState::kFree) folder.removeFile(name, fd);
    close(fd);
    return state;
}

// At the end of the process (exit() or a return from main): a process without
// records removes its own lock file; the lock ends with the process.
void endOwnLock() {
    enterState();
    if (ownFd >= 0 && !ownRecords) {
        removeStateFileAt(ownFolder, ownName, ownFd);
        close(ownFd);
        ownFd = -1;
        ownFolder[0] = ownName[0] = '\0';
    }
    leaveState();
}

ProcessIdentity ownIdentity() {
    return {getpid(), ownInstance, ownNamespace, ownStartTicks};
}

}  // namespace

ProcessIdentity currentProcessIdentity(vuerr::Status& status) {
    if (status.isError()) return {};
    StateFolder folder;
    if (!folder.open(kFolder, status)) return {};
    char name[kNameSize];
    enterState();
    lockName(ownInstance, "", name);
    const bool held = ownFd >= 0 && std::strcmp(folder.path().c_str(), ownFolder) == 0 &&
                      std::strcmp(name, ownName) == 0 && sameFile(ownFd, folder, name);
    const ProcessIdentity current = ownIdentity();
    leaveState();
    if (held) return current;

    // First use, another state folder, or a lock file someone removed.
    if (folder.path().size() >= sizeof ownFolder) {
        raiseStateFault(status, folder.path().c_str(), ENAMETOOLONG);
        return {};
    }
    LocalStatus failure;
    enterState();
    int error = 0;
    if (ownInstance == 0) {
        ownInstance = drawInstance(error);
        ownProof(ownNamespace, ownStartTicks);
    }
    lockName(ownInstance, "", name);
    if (error == 0 && !(ownFd >= 0 && std::strcmp(folder.path().c_str(), ownFolder) == 0 &&
                        std::strcmp(name, ownName) == 0 && sameFile(ownFd, folder, name))) {
        // The old descriptor is this process's alone (a child closes its
        // copy at the fork): closing it ends that lock.
        if (ownFd >= 0) close(ownFd);
        ownFd = takeLock(folder, name, failure);
        std::snprintf(ownFolder, sizeof ownFolder, "%s", folder.path().c_str());
        std::memcpy(ownName, name, sizeof ownName);
        if (ownFd < 0) ownFolder[0] = ownName[0] = '\0';
        if (ownFd >= 0 && !endHandlerRegistered)
            endHandlerRegistered = std::atexit(endOwnLock) == 0;
    }
    const bool made = error == 0 && !failure.isError();
    const ProcessIdentity identity = made ? ownIdentity() : ProcessIdentity{};
    leaveState();
    if (failure.isError())
        status.mergeCopy(failure);
    else if (error != 0)
        raiseStateFault(status, "getrandom (the instance number of this process)", error);
    return identity;
}

ProcessIdentity recordedProcessIdentity() noexcept {
    enterState();
    const ProcessIdentity identity = ownInstance != 0 ? ownIdentity() : ProcessIdentity{};
    leaveState();
    return identity;
}

void noteOwnRecords(bool present) noexcept {
    enterState();
    ownRecords = present;
    leaveState();
}

bool processAlive(const ProcessIdentity& process) noexcept {
    if (process.instance == 0) return false;
    enterState();
    const bool own = process.instance == ownInstance && ownFd >= 0;
    leaveState();
    if (own) return true;
    LockState state = LockState::kUnknown;
    {
        LocalStatus status;
        StateFolder folder;
        if (folder.open(kFolder, status, true)) {
            char name[kNameSize];
            lockName(process.instance, "", name);
            state = lockFileState(folder, name, false);
        }
    }
    // A free lock is an ended process's: one that exited or was killed, or
    // whose process replaced its image by exec(), which keeps its id and
    // start time but closes the lock's descriptor. Without a lock file only
    // a certain end counts.
    if (state != LockState::kUnknown) return state == LockState::kHeld;
    return provenEnd(process) != End::kEnded;
}

void removeEndedProcessLocks(const std::vector<uint64_t>& kept) noexcept {
    LocalStatus status;
    StateFolder folder;
    if (!folder.open(kFolder, status, true)) return;
    const int listed = dup(folder.fd());
    DIR* directory = listed >= 0 ? fdopendir(listed) : nullptr;
    if (directory == nullptr) {
        if (listed >= 0) close(listed);
        return;
    }
    std::vector<std::pair<uint64_t, bool>> found;
    try {
        while (const dirent* entry = readdir(directory)) {
            bool making = false;
            const uint64_t instance = instanceOfName(entry->d_name, making);
            if (instance != 0) found.emplace_back(instance, making);
        }
    } catch (const std::exception&) {
        // No memory for the list: what was found is checked, the rest later.
    }
    closedir(directory);
    // A lock file being made whose lock is free: its maker died before the
    // rename, or is retrying and makes it anew.
    char name[kNameSize];
    for (const auto& [instance, making] : found) {
        if (std::find(kept.begin(), kept.end(), instance) != kept.end()) continue;
        lockName(instance, making ? kMakingSuffix : "", name);
        lockFileState(folder, name, true);
    }
}

void holdLivenessForFork() noexcept {
    lockState();
}

void releaseLivenessAfterFork() noexcept {
    unlockState();
}

// The child is another process: the parent's lock descriptor is closed (the
// lock stays the parent's) and the child draws its own instance when it needs
// one.
void renewLivenessInChild() noexcept {
    if (ownFd >= 0) close(ownFd);
    ownFd = -1;
    ownInstance = 0;
    ownNamespace = ownStartTicks = 0;
    ownFolder[0] = '\0';
    ownName[0] = '\0';
    ownRecords = false;
    unlockState();
}

}  // namespace vuslid
