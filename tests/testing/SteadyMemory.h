// Test helper: runs a cycle (open, acquire, close) again and again and checks
// that, after warm-up cycles, each further cycle adds less than 64 bytes to the
// heap in use. Under AddressSanitizer the heap in use is its own count of live
// bytes (the resident size there holds the quarantine of freed blocks and says
// nothing of a leak), elsewhere the C library's. Without AddressSanitizer the
// memory the process holds of its own (its anonymous and shared pages, in
// memory or swapped out) and the bytes of the files it maps are held to half a
// kilobyte per cycle too (they settle by whole pages over the first few hundred
// cycles, so a finer bound would measure the allocator's layout rather than
// what a cycle keeps). The pages of mapped files that are in memory are not
// counted: under memory pressure (a build beside the tests) the system drops
// them and reads them back as the code runs again, megabytes either way
// between two looks, which says nothing of what a cycle keeps.
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "testing/AddressSanitizer.h"

#ifdef VU_TEST_ASAN
// The sanitizer runtime's count of the bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vutest {

// Under AddressSanitizer, whose count of live bytes is exact, fewer cycles
// show the same bound in a fraction of the time.
#ifdef VU_TEST_ASAN
inline constexpr int kWarmUpCycles = 20;
inline constexpr int kMeasuredCycles = 80;
#else
inline constexpr int kWarmUpCycles = 100;
inline constexpr int kMeasuredCycles = 400;
#endif
inline constexpr double kHeapBytesPerCycle = 64.0;
inline constexpr double kProcessBytesPerCycle = 512.0;

#ifndef VU_TEST_ASAN
// The C library keeps blocks of up to 1032 bytes that a thread frees in a
// cache of that thread (up to 7 of each of 64 sizes, some 230 kilobytes),
// which mallinfo2 counts as in use. How full the cycling thread's cache is
// after a cycle depends on the heap's history: after other tests have left
// the heap in pieces, cycles that keep nothing fill it over hundreds of cycles
// (tens of kilobytes, counted as 100 bytes a cycle and more). Before each
// reading the calling thread's cache is filled: a block of each size taken
// and freed more often than the cache holds leaves it full, the same bytes at
// every reading.
inline void fillThreadCache() {
    constexpr size_t kSizes = 64;
    constexpr size_t kEachSize = 16;
    void* blocks[kSizes * kEachSize];
    for (size_t i = 0; i < kSizes * kEachSize; ++i) blocks[i] = std::malloc(24 + 16 * (i / kEachSize));
    // (the blocks are used: the compiler may not drop the pairs)
    asm volatile("" : : "r"(blocks) : "memory");
    for (void* block : blocks) std::free(block);
}
#endif

inline double heapInUse() {
#ifdef VU_TEST_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    fillThreadCache();
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

// The process's anonymous and shared pages, in memory or swapped out.
inline double ownMemoryBytes() {
    std::ifstream status("/proc/self/status");
    double kilobytes = 0;
    for (std::string line; std::getline(status, line);) {
        for (const char* field : {"RssAnon:", "RssShmem:", "VmSwap:"})
            if (line.rfind(field, 0) == 0) kilobytes += std::stod(line.substr(std::strlen(field)));
    }
    return kilobytes * 1024;
}

// The sizes of the process's mappings of files, in memory or not.
inline double mappedFileBytes() {
    std::ifstream maps("/proc/self/maps");
    double bytes = 0;
    for (std::string line; std::getline(maps, line);) {
        unsigned long long start = 0, end = 0, offset = 0, inode = 0;
        char permissions[8];
        char device[32];
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %31s %llu", &start, &end, permissions,
                        &offset, device, &inode) == 6 &&
            inode != 0)
            bytes += static_cast<double>(end - start);
    }
    return bytes;
}

// The heap is read after each of this many cycles at either end of the
// measured ones, and the least reading counts: a block that a thread of the
// library holds for a moment (a watcher or a close ending beside the cycle)
// is in one reading, what the cycles keep is in every one.
inline constexpr int kHeapReadings = 10;

// Runs cycle kHeapReadings times and gives the least heap in use after one of
// them (negative when a cycle failed).
template <typename Cycle>
double leastHeapInUseOver(Cycle& cycle) {
    double least = -1;
    for (int i = 0; i < kHeapReadings; ++i) {
        if (!cycle()) return -1;
        const double heap = heapInUse();
        if (least < 0 || heap < least) least = heap;
    }
    return least;
}

// Runs cycle kWarmUpCycles times, then kMeasuredCycles times, and checks the
// growth per measured cycle; cycle returns false when it failed.
template <typename Cycle>
void expectSteadyMemory(Cycle&& cycle) {
    for (int i = 0; i < kWarmUpCycles - kHeapReadings; ++i)
        ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
    const double heapBefore = leastHeapInUseOver(cycle);
    ASSERT_GE(heapBefore, 0) << "a warm-up cycle failed";
#ifndef VU_TEST_ASAN
    const double ownBefore = ownMemoryBytes();
    const double mappedBefore = mappedFileBytes();
#endif
    for (int i = 0; i < kMeasuredCycles - kHeapReadings; ++i)
        ASSERT_TRUE(cycle()) << "cycle " << i;
    const double heapAfter = leastHeapInUseOver(cycle);
    ASSERT_GE(heapAfter, 0) << "a measured cycle failed";
    const double heapGrowth = (heapAfter - heapBefore) / kMeasuredCycles;
    EXPECT_LT(heapGrowth, kHeapBytesPerCycle) << "heap bytes added per cycle";
#ifndef VU_TEST_ASAN
    const double ownGrowth = (ownMemoryBytes() - ownBefore) / kMeasuredCycles;
    EXPECT_LT(ownGrowth, kProcessBytesPerCycle) << "anonymous and shared bytes added per cycle";
    const double mappedGrowth = (mappedFileBytes() - mappedBefore) / kMeasuredCycles;
    EXPECT_LT(mappedGrowth, kProcessBytesPerCycle) << "bytes of mapped files added per cycle";
#endif
}

}  // namespace vutest
