// A library preloaded into the structural test's program. It stands between
// the three libraries and the C library's calls whose internal locks a fork
// does not renew (loads, unloads, symbol look-ups, walks of the loaded
// objects, named semaphores, rand and random, group look-ups, first-use
// statics), and takes the system-configuration stand-in's entries from the
// test. Each call is attributed by its return address to the library that
// made it; while armed, a call from one of them made by a thread that holds
// no lock of that library's fork order (the library's own count, which it
// hands over as it loads) is recorded, and so is every rand and random. It
// takes no lock and allocates nothing: a record goes to a fixed table.
#include "ForkUnsafeCalls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <semaphore.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLibraries = 3;
// The SONAMEs' stems: the file's name is the stem and ".so" then a version.
constexpr const char* kStems[kLibraries] = {"libvu3710api", "libvuscope3710", "libvuscope3710_aux"};

struct Range {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};
Range ranges[kLibraries];
int (*queries[kLibraries])() = {};

// The queries handed over as the libraries load, before their ranges are known.
constexpr int kMostHandedOver = 8;
std::atomic<int (*)()> handedOver[kMostHandedOver];
std::atomic<int> handedOverCount{0};

std::atomic<bool> armed{false};

constexpr std::size_t kMostRecorded = 256;
struct Record {
    VuForkUnsafeCall call;
    std::atomic<bool> ready{false};
};
Record records[kMostRecorded];
std::atomic<std::size_t> found{0};

// The calling thread is inside the interposer's own work.
constinit thread_local bool inside = false;

int libraryOf(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < kLibraries; ++i)
        if (at >= ranges[i].low && at < ranges[i].high) return i;
    return -1;
}

void record(const char* function, int library, const void* caller) {
    const std::size_t at = found.fetch_add(1);
    if (at >= kMostRecorded) return;
    records[at].call = {function, kStems[library],
                        reinterpret_cast<std::uintptr_t>(caller) - ranges[library].low};
    records[at].ready.store(true, std::memory_order_release);
}

// Records the call when a library made it while its thread held none of
// the library's fork-order locks (any call at all when `always`).
void check(const char* function, const void* caller, bool always = false) {
    if (!armed.load(std::memory_order_acquire) || inside) return;
    const int library = libraryOf(caller);
    if (library < 0) return;
    inside = true;
    if (always || queries[library]() == 0) record(function, library, caller);
    inside = false;
}

bool hasStem(const char* path, const char* stem) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const std::size_t length = std::strlen(stem);
    return std::strncmp(name, stem, length) == 0 && std::strncmp(name + length, ".so", 3) == 0;
}

int readRange(dl_phdr_info* info, std::size_t, void*) {
    if (info->dlpi_name == nullptr) return 0;
    for (int i = 0; i < kLibraries; ++i) {
        if (!hasStem(info->dlpi_name, kStems[i])) continue;
        Range range{UINTPTR_MAX, 0};
        for (int h = 0; h < info->dlpi_phnum; ++h) {
            const ElfW(Phdr)& header = info->dlpi_phdr[h];
            if (header.p_type != PT_LOAD) continue;
            const std::uintptr_t low = info->dlpi_addr + header.p_vaddr;
            if (low < range.low) range.low = low;
            if (low + header.p_memsz > range.high) range.high = low + header.p_memsz;
        }
        ranges[i] = range;
    }
    return 0;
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
        function = reinterpret_cast<Function>(cDlsym()(RTLD_NEXT, name));
        slot.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<void* (*)(const char*, int)> realDlopen{nullptr};
std::atomic<int (*)(void*)> realDlclose{nullptr};
std::atomic<int (*)(int (*)(dl_phdr_info*, std::size_t, void*), void*)> realIteratePhdr{nullptr};
std::atomic<sem_t* (*)(const char*, int, ...)> realSemOpen{nullptr};
std::atomic<int (*)(sem_t*)> realSemClose{nullptr};
std::atomic<int (*)()> realRand{nullptr};
std::atomic<long (*)()> realRandom{nullptr};
std::atomic<int (*)(gid_t, group*, char*, std::size_t, group**)> realGetgrgidR{nullptr};
std::atomic<int (*)(std::int64_t*)> realGuardAcquire{nullptr};

}  // namespace

extern "C" {

// The libraries' test seam (support/vuapal/ForkOrderHolding.cpp).
__attribute__((visibility("default"))) void vu_test_seam_fork_order_query(int (*query)()) {
    const int at = handedOverCount.fetch_add(1);
    if (at < kMostHandedOver) handedOver[at].store(query, std::memory_order_release);
}

__attribute__((visibility("default"))) bool vu_fork_unsafe_calls_arm(char* why, std::size_t size) {
    armed.store(false);
    inside = true;
    for (Range& range : ranges) range = {};
    next(realIteratePhdr, "dl_iterate_phdr")(readRange, nullptr);
    const int handed = handedOverCount.load() < kMostHandedOver ? handedOverCount.load()
                                                                : kMostHandedOver;
    for (int i = 0; i < kLibraries; ++i) {
        queries[i] = nullptr;
        for (int h = 0; h < handed; ++h) {
            int (*query)() = handedOver[h].load(std::memory_order_acquire);
            if (libraryOf(reinterpret_cast<const void*>(query)) == i) queries[i] = query;
        }
    }
    inside = false;
    for (int i = 0; i < kLibraries; ++i) {
        if (ranges[i].high == 0 || queries[i] == nullptr) {
            std::snprintf(why, size, "%s: %s", kStems[i],
                          ranges[i].high == 0 ? "not loaded" : "no fork-order query handed over");
            return false;
        }
    }
    for (Record& r : records) r.ready.store(false);
    found.store(0);
    armed.store(true, std::memory_order_release);
    return true;
}

__attribute__((visibility("default"))) std::size_t vu_fork_unsafe_calls_disarm() {
    armed.store(false, std::memory_order_release);
    return found.load();
}

__attribute__((visibility("default"))) bool vu_fork_unsafe_call(std::size_t i, VuForkUnsafeCall* call) {
    if (i >= kMostRecorded || !records[i].ready.load(std::memory_order_acquire)) return false;
    *call = records[i].call;
    return true;
}

__attribute__((visibility("default"))) void vu_fork_unsafe_calls_check(const char* function,
                                                                        const void* caller) {
    check(function, caller);
}

// The interposed entries.

__attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    check("dlopen", __builtin_return_address(0));
    return next(realDlopen, "dlopen")(file, mode);
}

__attribute__((visibility("default"))) int dlclose(void* handle) {
    check("dlclose", __builtin_return_address(0));
    return next(realDlclose, "dlclose")(handle);
}

__attribute__((visibility("default"))) void* dlsym(void* __restrict handle,
                                                   const char* __restrict name) noexcept {
    check("dlsym", __builtin_return_address(0));
    return cDlsym()(handle, name);
}

__attribute__((visibility("default"))) int dl_iterate_phdr(
    int (*callback)(dl_phdr_info*, std::size_t, void*), void* data) {
    check("dl_iterate_phdr", __builtin_return_address(0));
    return next(realIteratePhdr, "dl_iterate_phdr")(callback, data);
}

__attribute__((visibility("default"))) sem_t* sem_open(const char* name, int flags, ...) {
    check("sem_open", __builtin_return_address(0));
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

__attribute__((visibility("default"))) int sem_close(sem_t* semaphore) {
    check("sem_close", __builtin_return_address(0));
    return next(realSemClose, "sem_close")(semaphore);
}

__attribute__((visibility("default"))) int rand() {
    check("rand", __builtin_return_address(0), true);
    return next(realRand, "rand")();
}

__attribute__((visibility("default"))) long random() {
    check("random", __builtin_return_address(0), true);
    return next(realRandom, "random")();
}

__attribute__((visibility("default"))) int getgrgid_r(gid_t gid, group* entry, char* buffer,
                                                      std::size_t size, group** result) {
    check("getgrgid_r", __builtin_return_address(0));
    return next(realGetgrgidR, "getgrgid_r")(gid, entry, buffer, size, result);
}

__attribute__((visibility("default"))) int __cxa_guard_acquire(std::int64_t* guard) {
    check("__cxa_guard_acquire", __builtin_return_address(0));
    return next(realGuardAcquire, "__cxa_guard_acquire")(guard);
}

}  // extern "C"
