// Test helper: runs a cycle (open, acquire, close) again and again and checks
// that, after warm-up cycles, each further cycle adds less than 64 bytes to the
// heap in use. Under AddressSanitizer the heap in use is its own count of live
// bytes (the resident size there holds the quarantine of freed blocks and says
// nothing of a leak), elsewhere the C library's; without AddressSanitizer the
// resident size is held to half a kilobyte per cycle too (it settles by whole
// pages over the first few hundred cycles, so a finer bound on it would measure
// the allocator's layout rather than what a cycle keeps).
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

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
inline constexpr double kResidentBytesPerCycle = 512.0;

inline double heapInUse() {
#ifdef VU_TEST_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

inline double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs cycle kWarmUpCycles times, then kMeasuredCycles times, and checks the
// growth per measured cycle; cycle returns false when it failed.
template <typename Cycle>
void expectSteadyMemory(Cycle&& cycle) {
    for (int i = 0; i < kWarmUpCycles; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
    const double heapBefore = heapInUse();
    const double residentBefore = residentBytes();
    for (int i = 0; i < kMeasuredCycles; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
    const double heapGrowth = (heapInUse() - heapBefore) / kMeasuredCycles;
    EXPECT_LT(heapGrowth, kHeapBytesPerCycle) << "heap bytes added per cycle";
#ifndef VU_TEST_ASAN
    const double residentGrowth = (residentBytes() - residentBefore) / kMeasuredCycles;
    EXPECT_LT(residentGrowth, kResidentBytesPerCycle) << "resident bytes added per cycle";
#else
    (void)residentBefore;
#endif
}

}  // namespace vutest
