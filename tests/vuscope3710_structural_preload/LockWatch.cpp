// A library preloaded into the structural test's program. It watches every
// lock the process takes (pthread mutexes and read-write locks), every call
// into the C library whose internal lock a fork does not renew (loads,
// unloads, symbol look-ups, walks of the loaded objects, named semaphores,
// rand and random, user and group look-ups, address look-ups, first-use
// statics, the time-zone functions, locales, the environment) and the
// memory sessions allocate, and learns at each fork the locks the prepare
// handlers take there (the three libraries' fork gates, which are no pthread
// locks, tell it of each thread's entry and exit and of a fork's hold,
// vu_fork_gate_watch): the fork-held locks, each with the library whose
// code took it and its place in the fork's order.
//
// Each lock taken and each call made is attributed by its return address to
// the project library mapped there (the three libraries and every platform
// stand-in); a lock that the runtime (the C and C++ libraries, or another
// library below) takes counts for the first project frame of the stack,
// found by a walk that runs under a per-thread guard (the locks the walk
// takes are not judged). Code of the test program is not judged. While
// armed, what a scenario breaks becomes a candidate (VuLockRule); the test
// judges them after a fork that follows the scenario: a lock that fork held,
// or one in memory that a session's open allocated and a session's close
// (or open) freed, is no finding where the rule allows it.
//
// It takes no lock of its own and allocates nothing: its records are fixed
// tables.
#include "LockWatch.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <link.h>
#include <locale.h>
#include <netdb.h>
#include <pthread.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// The project's libraries by the stem of their file names (the stem, then
// ".so" and a version): the three libraries first, then the stand-ins.
constexpr const char* kStems[] = {
    "libvu3710api",  "libvuscope3710", "libvuscope3710_aux", "libivi",
    "libvusysapi",   "libVuFpga",      "libvufpgamodel",     "libvu3710u",
    "libVuTarnSrv",  "libvuquorin",    "libvurocoapi",       "libvuscope",
    "libwsrt",       "libvuxlator",    "libvurelocations",   "libvustandinfork",
};
constexpr int kLibraries = sizeof kStems / sizeof kStems[0];
constexpr int kThree = 3;
constexpr int kNoLibrary = -1;

bool isOneOfTheThree(int library) {
    return library >= 0 && library < kThree;
}

struct Range {
    std::atomic<std::uintptr_t> low{0};
    std::atomic<std::uintptr_t> high{0};

    bool holds(std::uintptr_t at) const {
        return at >= low.load(std::memory_order_relaxed) && at < high.load(std::memory_order_relaxed);
    }
};
Range ranges[kLibraries];
Range program;

// Watching the sessions' memory; judging the locks and calls too.
std::atomic<bool> armed{false};
std::atomic<bool> judging{false};
std::atomic<int> phase{kVuNoSessionCall};

// The calling thread's part.
constexpr int kMostHeld = 64;
struct ThreadState {
    bool inside = false;   // inside the watch's own work
    bool forking = false;  // inside a fork (its handlers run)
    int heldCount = 0;
    const void* held[kMostHeld] = {};
};
constinit thread_local ThreadState self __attribute__((tls_model("initial-exec")));

// Marks the calling thread inside the watch's own work for a scope.
class Inside {
  public:
    Inside() : was_(self.inside) { self.inside = true; }
    ~Inside() { self.inside = was_; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

  private:
    bool was_;
};

void push(const void* lock) {
    if (self.heldCount < kMostHeld) self.held[self.heldCount] = lock;
    ++self.heldCount;
}

void pop(const void* lock) {
    const int kept = self.heldCount < kMostHeld ? self.heldCount : kMostHeld;
    for (int i = kept; i-- > 0;) {
        if (self.held[i] != lock) continue;
        for (int j = i; j + 1 < kept; ++j) self.held[j] = self.held[j + 1];
        --self.heldCount;
        return;
    }
    // Taken before the preload's first call, or on another thread.
}

// ---- the project's libraries ----------------------------------------------

bool hasStem(const char* path, const char* stem) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const std::size_t length = std::strlen(stem);
    return std::strncmp(name, stem, length) == 0 && std::strncmp(name + length, ".so", 3) == 0;
}

int readRange(dl_phdr_info* info, std::size_t, void*) {
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int h = 0; h < info->dlpi_phnum; ++h) {
        const ElfW(Phdr)& header = info->dlpi_phdr[h];
        if (header.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (start < low) low = start;
        if (start + header.p_memsz > high) high = start + header.p_memsz;
    }
    if (high == 0) return 0;
    Range* range = nullptr;
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        if (program.high.load() == 0) range = &program;  // the first: the program itself
    } else {
        for (int i = 0; i < kLibraries && range == nullptr; ++i)
            if (hasStem(info->dlpi_name, kStems[i])) range = &ranges[i];
    }
    if (range != nullptr) {
        range->low.store(low);
        range->high.store(high);
    }
    return 0;
}

int libraryAt(std::uintptr_t at) {
    for (int i = 0; i < kLibraries; ++i)
        if (ranges[i].holds(at)) return i;
    return kNoLibrary;
}

// The C library's own entries, looked up at their first use.
using DlsymFunction = void* (*)(void*, const char*);
std::atomic<DlsymFunction> realDlsym{nullptr};

DlsymFunction cDlsym() {
    DlsymFunction function = realDlsym.load(std::memory_order_acquire);
    if (function == nullptr) {
        void* found = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        if (found == nullptr) found = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
        function = reinterpret_cast<DlsymFunction>(found);
        realDlsym.store(function, std::memory_order_release);
    }
    return function;
}

template <typename Function>
Function next(std::atomic<Function>& slot, const char* name) {
    Function function = slot.load(std::memory_order_acquire);
    if (function == nullptr) {
        Inside inside;
        function = reinterpret_cast<Function>(cDlsym()(RTLD_NEXT, name));
        slot.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<int (*)(int (*)(dl_phdr_info*, std::size_t, void*), void*)> realIteratePhdr{nullptr};

void readRanges() {
    Inside inside;
    next(realIteratePhdr, "dl_iterate_phdr")(readRange, nullptr);
}

// Where a lock or a call counts: the project library, the project frame
// there, and whether the runtime below that frame made it.
struct Attribution {
    int library = kNoLibrary;
    std::uintptr_t frame = 0;
    bool viaRuntime = false;
};

struct Walk {
    Attribution found;
    int depth = 0;
};

_Unwind_Reason_Code walkFrame(_Unwind_Context* context, void* argument) {
    Walk& walk = *static_cast<Walk*>(argument);
    const std::uintptr_t at = _Unwind_GetIP(context);
    if (++walk.depth > 96 || at == 0) return _URC_END_OF_STACK;
    if (program.holds(at)) return _URC_END_OF_STACK;  // the test's own code
    const int library = libraryAt(at);
    if (library == kNoLibrary) return _URC_NO_REASON;
    walk.found = {library, at, true};
    return _URC_END_OF_STACK;
}

// By the return address; a caller outside the project and the program is
// the runtime, whose first project frame (if any) counts.
Attribution attribute(const void* caller, bool walkTheRuntime) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    const int library = libraryAt(at);
    if (library != kNoLibrary) return {library, at, false};
    if (!walkTheRuntime || program.holds(at)) return {};
    Inside inside;
    Walk walk;
    _Unwind_Backtrace(walkFrame, &walk);
    return walk.found;
}

// ---- the fork-held locks ----------------------------------------------------

constexpr int kMostForkHeld = 1024;
struct ForkHeld {
    const void* lock;
    int library;
};
// Learnt by the forking thread during a fork; the last fork's, in its order.
ForkHeld learning[kMostForkHeld];
std::atomic<int> learningCount{0};
ForkHeld known[kMostForkHeld];
std::atomic<int> knownCount{0};

int rankOf(const void* lock) {
    const int count = knownCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (known[i].lock == lock) return i;
    return -1;
}

void learn(const void* lock, const void* caller) {
    for (int i = 0, n = learningCount.load(); i < n; ++i)
        if (learning[i].lock == lock) return;
    const int at = learningCount.load();
    if (at >= kMostForkHeld) return;
    learning[at] = {lock, attribute(caller, true).library};
    learningCount.store(at + 1);
}

// ---- the sessions' memory -------------------------------------------------

enum BlockState : unsigned char { kLive = 0, kFreedBySession = 1, kFreedElsewhere = 2 };
constexpr std::size_t kMostBlocks = std::size_t{1} << 19;
struct Block {
    std::uintptr_t low;
    std::uintptr_t high;
    std::atomic<unsigned char> state;
};
Block blocks[kMostBlocks];
std::atomic<std::size_t> blockCount{0};

// The blocks by their address (open addressing; the latest block of an
// address wins).
constexpr std::size_t kHashSlots = std::size_t{1} << 20;
std::atomic<std::uintptr_t> slotKeys[kHashSlots];
std::atomic<std::uint32_t> slotBlocks[kHashSlots];  // block number + 1

std::size_t slotOf(std::uintptr_t key) {
    return (key >> 4) * 0x9E3779B97F4A7C15ull >> 44;
}

void noteBlock(void* memory, std::size_t size) {
    if (memory == nullptr || phase.load(std::memory_order_relaxed) != kVuSessionOpening) return;
    const std::size_t number = blockCount.fetch_add(1);
    if (number >= kMostBlocks) return;
    const auto key = reinterpret_cast<std::uintptr_t>(memory);
    blocks[number].low = key;
    blocks[number].high = key + (size == 0 ? 1 : size);
    blocks[number].state.store(kLive, std::memory_order_release);
    for (std::size_t slot = slotOf(key), tries = 0; tries < kHashSlots;
         ++tries, slot = (slot + 1) & (kHashSlots - 1)) {
        std::uintptr_t found = slotKeys[slot].load(std::memory_order_acquire);
        if (found == 0 && slotKeys[slot].compare_exchange_strong(found, key)) found = key;
        if (found == key) {
            slotBlocks[slot].store(static_cast<std::uint32_t>(number + 1), std::memory_order_release);
            return;
        }
    }
}

// Before the memory goes back (so that no new block of the address is noted first).
void forgetBlock(void* memory) {
    if (memory == nullptr || blockCount.load(std::memory_order_relaxed) == 0) return;
    const auto key = reinterpret_cast<std::uintptr_t>(memory);
    for (std::size_t slot = slotOf(key), tries = 0; tries < kHashSlots;
         ++tries, slot = (slot + 1) & (kHashSlots - 1)) {
        const std::uintptr_t found = slotKeys[slot].load(std::memory_order_acquire);
        if (found == 0) return;
        if (found != key) continue;
        const std::uint32_t number = slotBlocks[slot].exchange(0);
        if (number == 0 || number > kMostBlocks) return;
        const int now = phase.load(std::memory_order_relaxed);
        blocks[number - 1].state.store(now == kVuNoSessionCall ? kFreedElsewhere : kFreedBySession);
        return;
    }
}

// The live block noted at an open that holds address, or -1.
long blockHolding(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::size_t count = blockCount.load();
    if (count > kMostBlocks) count = kMostBlocks;
    for (std::size_t i = count; i-- > 0;) {
        if (blocks[i].state.load(std::memory_order_acquire) != kLive) continue;
        if (at >= blocks[i].low && at < blocks[i].high) return static_cast<long>(i);
    }
    return -1;
}

bool ownedByASession(long block) {
    return block >= 0 && blocks[block].state.load() == kFreedBySession;
}

// ---- the candidates ---------------------------------------------------------

constexpr std::size_t kMostCandidates = 2048;
struct Candidate {
    int rule;
    const char* function;
    int library;
    std::uintptr_t frame;
    const void* lock;
    bool viaRuntime;
    long block;
    std::atomic<bool> ready;
};
Candidate candidates[kMostCandidates];
std::atomic<std::size_t> candidateCount{0};

bool alreadyFound(int rule, const void* lock, std::uintptr_t frame, const char* function) {
    std::size_t count = candidateCount.load();
    if (count > kMostCandidates) count = kMostCandidates;
    for (std::size_t i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        if (c.ready.load(std::memory_order_acquire) && c.rule == rule && c.lock == lock &&
            c.frame == frame && c.function == function)
            return true;
    }
    return false;
}

void addCandidate(int rule, const char* function, const Attribution& where, const void* lock) {
    if (alreadyFound(rule, lock, where.frame, function)) return;
    const long block =
        lock != nullptr && (rule == kVuUnheldLock || rule == kVuStandInLockNotForkHeld)
            ? blockHolding(lock)
            : -1;
    const std::size_t at = candidateCount.fetch_add(1);
    if (at >= kMostCandidates) return;
    Candidate& c = candidates[at];
    c.rule = rule;
    c.function = function;
    c.library = where.library;
    c.frame = where.frame;
    c.lock = lock;
    c.viaRuntime = where.viaRuntime;
    c.block = block;
    c.ready.store(true, std::memory_order_release);
}

// What the calling thread holds of the fork-held locks: any, any of the
// three libraries', and the latest place in the fork's order among the
// latter.
struct Holding {
    bool any = false;
    bool ofTheThree = false;
    int latestOfTheThree = -1;
};

Holding holding() {
    Holding h;
    const int kept = self.heldCount < kMostHeld ? self.heldCount : kMostHeld;
    for (int i = 0; i < kept; ++i) {
        const int rank = rankOf(self.held[i]);
        if (rank < 0) continue;
        h.any = true;
        if (!isOneOfTheThree(known[rank].library)) continue;
        h.ofTheThree = true;
        if (rank > h.latestOfTheThree) h.latestOfTheThree = rank;
    }
    return h;
}

bool holds(const void* lock) {
    const int kept = self.heldCount < kMostHeld ? self.heldCount : kMostHeld;
    for (int i = 0; i < kept; ++i)
        if (self.held[i] == lock) return true;
    return false;
}

void judgeLock(const char* function, const void* lock, const void* caller) {
    const Attribution where = attribute(caller, true);
    if (where.library == kNoLibrary) return;
    Inside inside;
    const Holding h = holding();
    const int rank = rankOf(lock);
    const bool standIn = where.library >= kThree;
    if (rank < 0 && !h.any) addCandidate(kVuUnheldLock, function, where, lock);
    if (standIn && !h.ofTheThree) addCandidate(kVuPlatformLockOutsideGate, function, where, lock);
    if (rank >= 0 && isOneOfTheThree(known[rank].library) && h.latestOfTheThree > rank &&
        !holds(lock))
        addCandidate(kVuForkOrderBroken, function, where, lock);
    if (standIn && !where.viaRuntime && rank < 0)
        addCandidate(kVuStandInLockNotForkHeld, function, where, lock);
}

// A mutex shared between processes (the C library's kind bit for it): a
// fork waits for no such lock, and a child finds it released by its holder.
bool sharedBetweenProcesses(const pthread_mutex_t* mutex) {
    constexpr int kProcessSharedKind = 128;
    return (mutex->__data.__kind & kProcessSharedKind) != 0;
}

// A lock taken by the calling thread (called after the taking).
void taken(const char* function, const void* lock, const void* caller) {
    if (self.forking) {
        if (!self.inside) learn(lock, caller);
    } else if (judging.load(std::memory_order_acquire) && !self.inside) {
        judgeLock(function, lock, caller);
    }
    push(lock);
}

void mutexTaken(const char* function, pthread_mutex_t* mutex, const void* caller) {
    if (sharedBetweenProcesses(mutex) && !self.forking)
        push(mutex);
    else
        taken(function, mutex, caller);
}

// A call into the C library (or a platform library's entry) by caller.
void called(const char* function, const void* caller, bool always = false) {
    if (!judging.load(std::memory_order_acquire) || self.inside || self.forking) return;
    const Attribution where = attribute(caller, false);
    if (where.library == kNoLibrary) return;
    Inside inside;
    if (always || !holding().ofTheThree)
        addCandidate(kVuUnsafeCallOutsideGate, function, where, nullptr);
}

// The real lock functions, looked up as the library loads (and at a first
// call before that).
std::atomic<int (*)(pthread_mutex_t*)> realMutexLock{nullptr};
std::atomic<int (*)(pthread_mutex_t*)> realMutexTrylock{nullptr};
std::atomic<int (*)(pthread_mutex_t*, const timespec*)> realMutexTimedlock{nullptr};
std::atomic<int (*)(pthread_mutex_t*, clockid_t, const timespec*)> realMutexClocklock{nullptr};
std::atomic<int (*)(pthread_mutex_t*)> realMutexUnlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> realRdlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> realWrlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> realTryrdlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> realTrywrlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*, const timespec*)> realTimedrdlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*, const timespec*)> realTimedwrlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*, clockid_t, const timespec*)> realClockrdlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*, clockid_t, const timespec*)> realClockwrlock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> realRwUnlock{nullptr};
std::atomic<pid_t (*)()> realFork{nullptr};

__attribute__((constructor)) void lookUpTheLockFunctions() {
    next(realMutexLock, "pthread_mutex_lock");
    next(realMutexTrylock, "pthread_mutex_trylock");
    next(realMutexTimedlock, "pthread_mutex_timedlock");
    next(realMutexClocklock, "pthread_mutex_clocklock");
    next(realMutexUnlock, "pthread_mutex_unlock");
    next(realRdlock, "pthread_rwlock_rdlock");
    next(realWrlock, "pthread_rwlock_wrlock");
    next(realTryrdlock, "pthread_rwlock_tryrdlock");
    next(realTrywrlock, "pthread_rwlock_trywrlock");
    next(realTimedrdlock, "pthread_rwlock_timedrdlock");
    next(realTimedwrlock, "pthread_rwlock_timedwrlock");
    next(realClockrdlock, "pthread_rwlock_clockrdlock");
    next(realClockwrlock, "pthread_rwlock_clockwrlock");
    next(realRwUnlock, "pthread_rwlock_unlock");
    next(realFork, "fork");
    readRanges();
}

std::atomic<void* (*)(const char*, int)> realDlopen{nullptr};
std::atomic<int (*)(void*)> realDlclose{nullptr};
std::atomic<sem_t* (*)(const char*, int, ...)> realSemOpen{nullptr};
std::atomic<int (*)(sem_t*)> realSemClose{nullptr};
std::atomic<int (*)()> realRand{nullptr};
std::atomic<long (*)()> realRandom{nullptr};
std::atomic<int (*)(gid_t, group*, char*, std::size_t, group**)> realGetgrgidR{nullptr};
std::atomic<int (*)(const char*, passwd*, char*, std::size_t, passwd**)> realGetpwnamR{nullptr};
std::atomic<int (*)(std::int64_t*)> realGuardAcquire{nullptr};
std::atomic<tm* (*)(const time_t*, tm*)> realGmtimeR{nullptr};
std::atomic<tm* (*)(const time_t*, tm*)> realLocaltimeR{nullptr};
std::atomic<time_t (*)(tm*)> realMktime{nullptr};
std::atomic<void (*)()> realTzset{nullptr};
std::atomic<std::size_t (*)(char*, std::size_t, const char*, const tm*)> realStrftime{nullptr};
std::atomic<iconv_t (*)(const char*, const char*)> realIconvOpen{nullptr};
std::atomic<char* (*)(int, const char*)> realSetlocale{nullptr};
std::atomic<locale_t (*)(int, const char*, locale_t)> realNewlocale{nullptr};
std::atomic<int (*)(const char*, const char*, int)> realSetenv{nullptr};
std::atomic<int (*)(const char*, const char*, const addrinfo*, addrinfo**)> realGetaddrinfo{nullptr};

}  // namespace

extern "C" {

#define VU_EXPORT __attribute__((visibility("default")))

VU_EXPORT bool vu_lock_watch_arm(char* why, std::size_t size) {
    armed.store(false);
    readRanges();
    for (int i = 0; i < kThree; ++i) {
        if (ranges[i].high.load() == 0) {
            std::snprintf(why, size, "%s: not loaded", kStems[i]);
            return false;
        }
    }
    if (knownCount.load() == 0) {
        std::snprintf(why, size, "no fork has taught the fork-held locks");
        return false;
    }
    for (Candidate& c : candidates) c.ready.store(false);
    candidateCount.store(0);
    for (auto& key : slotKeys) key.store(0, std::memory_order_relaxed);
    for (auto& number : slotBlocks) number.store(0, std::memory_order_relaxed);
    blockCount.store(0);
    armed.store(true, std::memory_order_release);
    judging.store(true, std::memory_order_release);
    return true;
}

VU_EXPORT void vu_lock_watch_stop_judging() {
    judging.store(false, std::memory_order_release);
}

VU_EXPORT void vu_lock_watch_disarm() {
    judging.store(false, std::memory_order_release);
    armed.store(false, std::memory_order_release);
}

VU_EXPORT void vu_lock_watch_session_phase(int now) {
    phase.store(now);
}

VU_EXPORT std::size_t vu_lock_watch_learn_fork_held_locks() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    if (pid < 0) return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return static_cast<std::size_t>(knownCount.load());
}

VU_EXPORT std::size_t vu_lock_watch_findings(VuLockFinding* out, std::size_t capacity) {
    std::size_t count = candidateCount.load();
    if (count > kMostCandidates) count = kMostCandidates;
    std::size_t findings = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        if (!c.ready.load(std::memory_order_acquire)) continue;
        const bool exempt =
            (c.rule == kVuUnheldLock || c.rule == kVuStandInLockNotForkHeld) &&
            (rankOf(c.lock) >= 0 || ownedByASession(c.block));
        if (exempt) continue;
        if (findings < capacity) {
            out[findings] = {c.rule, c.function, kStems[c.library],
                             c.frame - ranges[c.library].low.load(), c.lock, c.viaRuntime};
        }
        ++findings;
    }
    return findings;
}

VU_EXPORT void vu_lock_watch_call(const char* function, const void* caller) {
    called(function, caller);
}

// The three libraries' fork gates (support/vuapal/ForkGate.h): a thread's
// entry counts as the gate taken, judged as a lock is (the fork order among
// them), its exit as the gate released; a fork's hold of a gate teaches it
// among the fork-held locks, in its place in the fork's order.
VU_EXPORT void vu_fork_gate_watch(const void* gate, int event) {
    constexpr int kEntered = 0, kLeft = 1, kHeldForFork = 2, kReleasedAfterFork = 3;
    switch (event) {
        case kEntered:
        case kHeldForFork:
            taken("the library's fork gate", gate, __builtin_return_address(0));
            break;
        case kLeft:
        case kReleasedAfterFork:
            pop(gate);
            break;
        default:
            break;
    }
}

VU_EXPORT bool vu_lock_watch_fork_held(const void* lock, const char** library) {
    const int rank = rankOf(lock);
    if (library != nullptr)
        *library = rank >= 0 && known[rank].library >= 0 ? kStems[known[rank].library] : nullptr;
    return rank >= 0;
}

// ---- the interposed entries -------------------------------------------------

VU_EXPORT pid_t fork() {
    self.forking = true;
    learningCount.store(0);
    const pid_t pid = next(realFork, "fork")();
    self.forking = false;
    if (pid > 0) {
        const int count = learningCount.load();
        for (int i = 0; i < count; ++i) known[i] = learning[i];
        knownCount.store(count, std::memory_order_release);
    }
    return pid;
}

VU_EXPORT int pthread_mutex_lock(pthread_mutex_t* mutex) {
    const int result = next(realMutexLock, "pthread_mutex_lock")(mutex);
    if (result == 0) mutexTaken("pthread_mutex_lock", mutex, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    const int result = next(realMutexTrylock, "pthread_mutex_trylock")(mutex);
    if (result == 0) mutexTaken("pthread_mutex_trylock", mutex, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* until) {
    const int result = next(realMutexTimedlock, "pthread_mutex_timedlock")(mutex, until);
    if (result == 0) mutexTaken("pthread_mutex_timedlock", mutex, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                      const timespec* until) {
    const int result = next(realMutexClocklock, "pthread_mutex_clocklock")(mutex, clock, until);
    if (result == 0) mutexTaken("pthread_mutex_clocklock", mutex, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_mutex_unlock(pthread_mutex_t* mutex) {
    pop(mutex);
    return next(realMutexUnlock, "pthread_mutex_unlock")(mutex);
}

VU_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    const int result = next(realRdlock, "pthread_rwlock_rdlock")(lock);
    if (result == 0) taken("pthread_rwlock_rdlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    const int result = next(realWrlock, "pthread_rwlock_wrlock")(lock);
    if (result == 0) taken("pthread_rwlock_wrlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) {
    const int result = next(realTryrdlock, "pthread_rwlock_tryrdlock")(lock);
    if (result == 0) taken("pthread_rwlock_tryrdlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) {
    const int result = next(realTrywrlock, "pthread_rwlock_trywrlock")(lock);
    if (result == 0) taken("pthread_rwlock_trywrlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_timedrdlock(pthread_rwlock_t* lock, const timespec* until) {
    const int result = next(realTimedrdlock, "pthread_rwlock_timedrdlock")(lock, until);
    if (result == 0) taken("pthread_rwlock_timedrdlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_timedwrlock(pthread_rwlock_t* lock, const timespec* until) {
    const int result = next(realTimedwrlock, "pthread_rwlock_timedwrlock")(lock, until);
    if (result == 0) taken("pthread_rwlock_timedwrlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_clockrdlock(pthread_rwlock_t* lock, clockid_t clock,
                                         const timespec* until) {
    const int result = next(realClockrdlock, "pthread_rwlock_clockrdlock")(lock, clock, until);
    if (result == 0) taken("pthread_rwlock_clockrdlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_clockwrlock(pthread_rwlock_t* lock, clockid_t clock,
                                         const timespec* until) {
    const int result = next(realClockwrlock, "pthread_rwlock_clockwrlock")(lock, clock, until);
    if (result == 0) taken("pthread_rwlock_clockwrlock", lock, __builtin_return_address(0));
    return result;
}

VU_EXPORT int pthread_rwlock_unlock(pthread_rwlock_t* lock) {
    pop(lock);
    return next(realRwUnlock, "pthread_rwlock_unlock")(lock);
}

// The memory: the C library's own entries, named so that no look-up is needed.

VU_EXPORT void* malloc(std::size_t size) {
    void* memory = __libc_malloc(size);
    if (armed.load(std::memory_order_relaxed)) noteBlock(memory, size);
    return memory;
}

VU_EXPORT void* calloc(std::size_t count, std::size_t size) {
    void* memory = __libc_calloc(count, size);
    if (armed.load(std::memory_order_relaxed)) noteBlock(memory, count * size);
    return memory;
}

VU_EXPORT void* realloc(void* old, std::size_t size) {
    if (armed.load(std::memory_order_relaxed)) forgetBlock(old);
    void* memory = __libc_realloc(old, size);
    if (armed.load(std::memory_order_relaxed)) noteBlock(memory, size);
    return memory;
}

VU_EXPORT void free(void* memory) {
    if (armed.load(std::memory_order_relaxed)) forgetBlock(memory);
    __libc_free(memory);
}

VU_EXPORT void* memalign(std::size_t alignment, std::size_t size) {
    void* memory = __libc_memalign(alignment, size);
    if (armed.load(std::memory_order_relaxed)) noteBlock(memory, size);
    return memory;
}

VU_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

VU_EXPORT int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* memory = memalign(alignment, size);
    if (memory == nullptr) return ENOMEM;
    *out = memory;
    return 0;
}

// The C library's calls whose internal locks a fork does not renew.

VU_EXPORT void* dlopen(const char* file, int mode) {
    called("dlopen", __builtin_return_address(0));
    void* handle = next(realDlopen, "dlopen")(file, mode);
    readRanges();
    return handle;
}

VU_EXPORT int dlclose(void* handle) {
    called("dlclose", __builtin_return_address(0));
    return next(realDlclose, "dlclose")(handle);
}

VU_EXPORT void* dlsym(void* __restrict handle, const char* __restrict name) noexcept {
    called("dlsym", __builtin_return_address(0));
    return cDlsym()(handle, name);
}

VU_EXPORT int dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*), void* data) {
    called("dl_iterate_phdr", __builtin_return_address(0));
    return next(realIteratePhdr, "dl_iterate_phdr")(callback, data);
}

VU_EXPORT sem_t* sem_open(const char* name, int flags, ...) {
    called("sem_open", __builtin_return_address(0));
    mode_t mode = 0;
    unsigned value = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        value = va_arg(arguments, unsigned);
        va_end(arguments);
    }
    return next(realSemOpen, "sem_open")(name, flags, mode, value);
}

VU_EXPORT int sem_close(sem_t* semaphore) {
    called("sem_close", __builtin_return_address(0));
    return next(realSemClose, "sem_close")(semaphore);
}

VU_EXPORT int rand() {
    called("rand", __builtin_return_address(0), true);
    return next(realRand, "rand")();
}

VU_EXPORT long random() {
    called("random", __builtin_return_address(0), true);
    return next(realRandom, "random")();
}

VU_EXPORT int getgrgid_r(gid_t gid, group* entry, char* buffer, std::size_t size, group** result) {
    called("getgrgid_r", __builtin_return_address(0));
    return next(realGetgrgidR, "getgrgid_r")(gid, entry, buffer, size, result);
}

VU_EXPORT int getpwnam_r(const char* name, passwd* entry, char* buffer, std::size_t size,
                         passwd** result) {
    called("getpwnam_r", __builtin_return_address(0));
    return next(realGetpwnamR, "getpwnam_r")(name, entry, buffer, size, result);
}

VU_EXPORT int __cxa_guard_acquire(std::int64_t* guard) {
    called("__cxa_guard_acquire", __builtin_return_address(0));
    return next(realGuardAcquire, "__cxa_guard_acquire")(guard);
}

VU_EXPORT tm* gmtime_r(const time_t* time, tm* out) {
    called("gmtime_r", __builtin_return_address(0));
    return next(realGmtimeR, "gmtime_r")(time, out);
}

VU_EXPORT tm* localtime_r(const time_t* time, tm* out) {
    called("localtime_r", __builtin_return_address(0));
    return next(realLocaltimeR, "localtime_r")(time, out);
}

VU_EXPORT time_t mktime(tm* broken) {
    called("mktime", __builtin_return_address(0));
    return next(realMktime, "mktime")(broken);
}

VU_EXPORT void tzset() {
    called("tzset", __builtin_return_address(0));
    next(realTzset, "tzset")();
}

VU_EXPORT std::size_t strftime(char* out, std::size_t size, const char* format, const tm* broken) {
    called("strftime", __builtin_return_address(0));
    return next(realStrftime, "strftime")(out, size, format, broken);
}

VU_EXPORT iconv_t iconv_open(const char* to, const char* from) {
    called("iconv_open", __builtin_return_address(0));
    return next(realIconvOpen, "iconv_open")(to, from);
}

VU_EXPORT char* setlocale(int category, const char* name) noexcept {
    called("setlocale", __builtin_return_address(0));
    return next(realSetlocale, "setlocale")(category, name);
}

VU_EXPORT locale_t newlocale(int mask, const char* name, locale_t base) noexcept {
    called("newlocale", __builtin_return_address(0));
    return next(realNewlocale, "newlocale")(mask, name, base);
}

VU_EXPORT int setenv(const char* name, const char* value, int overwrite) noexcept {
    called("setenv", __builtin_return_address(0));
    return next(realSetenv, "setenv")(name, value, overwrite);
}

VU_EXPORT int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                          addrinfo** result) {
    called("getaddrinfo", __builtin_return_address(0));
    return next(realGetaddrinfo, "getaddrinfo")(node, service, hints, result);
}

}  // extern "C"
