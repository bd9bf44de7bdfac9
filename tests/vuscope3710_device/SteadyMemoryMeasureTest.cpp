// What the memory tests' measure of a cycle counts: the memory a cycle keeps
// (anonymous pages, or a mapping of a file) fails it; the pages of mapped
// files that the system dropped before the measured cycles (as it does under
// memory pressure) and that the cycles read back pass it, and so do freed
// blocks that the C library's cache of the cycling thread holds more of after
// the cycles than before.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/SteadyMemory.h"

namespace vutest {
namespace {

constexpr size_t kFileBytes = size_t{4} << 20;

class SteadyMemoryMeasure : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef VU_TEST_ASAN
        GTEST_SKIP() << "under AddressSanitizer the measure is its count of live bytes alone";
#endif
        char pattern[] = "/tmp/vu-steady-memory-XXXXXX";
        fd_ = mkstemp(pattern);
        ASSERT_GE(fd_, 0);
        path_ = pattern;
        ASSERT_EQ(ftruncate(fd_, static_cast<off_t>(kFileBytes)), 0);
        ASSERT_EQ(fsync(fd_), 0);
        void* file = mmap(nullptr, kFileBytes, PROT_READ, MAP_SHARED, fd_, 0);
        ASSERT_NE(file, MAP_FAILED);
        file_ = static_cast<const volatile char*>(file);
    }
    void TearDown() override {
        for (const auto& [address, length] : kept_) munmap(address, length);
        for (void* block : kept_blocks_) std::free(block);
        std::free(held_);
        if (file_ != nullptr) munmap(const_cast<char*>(file_), kFileBytes);
        if (fd_ >= 0) close(fd_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    // Reads every page of the mapped file, as code run again reads its pages.
    void readFile() {
        for (size_t at = 0; at < kFileBytes; at += 4096) (void)file_[at];
    }
    // The failures that expectSteadyMemory reports for cycle.
    std::string failuresOf(const std::function<bool()>& cycle) {
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results);
            expectSteadyMemory(cycle);
        }
        std::string failures;
        for (int i = 0; i < results.size(); ++i) failures += results.GetTestPartResult(i).message();
        return failures;
    }

    // Bigger than the bound over the measured cycles, below the allocator's
    // threshold for a mapping of its own.
    static constexpr size_t kHeldBytes = 48 * 1024;
    char* held_ = nullptr;
    std::vector<void*> kept_blocks_;
    int fd_ = -1;
    std::string path_;
    const volatile char* file_ = nullptr;
    std::vector<std::pair<void*, size_t>> kept_;
};

TEST_F(SteadyMemoryMeasure, CountsWhatACycleKeepsNotTheFilePagesTheSystemReadsBack) {
    int cycles = 0;
    struct Case {
        const char* what;
        std::function<bool()> cycle;
        const char* failure;     // null: passes
        bool freshThread = false;  // cycled by a thread of its own (its cache empty)
    };
    const Case cases[] = {
        {"the file's pages dropped before the measured cycles",
         [&] {
             // The system drops the pages as the last warm-up cycle ends.
             if (++cycles == kWarmUpCycles)
                 return madvise(const_cast<char*>(file_), kFileBytes, MADV_PAGEOUT) == 0;
             readFile();
             return true;
         },
         nullptr},
        {"an anonymous page kept by each cycle",
         [&] {
             void* page =
                 mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             if (page == MAP_FAILED) return false;
             kept_.emplace_back(page, 4096);
             *static_cast<volatile char*>(page) = 1;
             return true;
         },
         "anonymous and shared bytes added per cycle"},
        {"a mapping of the file kept by each cycle",
         [&] {
             void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd_, 0);
             if (page == MAP_FAILED) return false;
             kept_.emplace_back(page, 4096);
             (void)*static_cast<const volatile char*>(page);
             return true;
         },
         "bytes of mapped files added per cycle"},
        {"a heap block held for a moment at the last reading",
         [&] {
             // As a thread of the library that frees its block just after.
             std::free(held_);
             held_ = nullptr;
             if (++cycles == kWarmUpCycles + kMeasuredCycles) {
                 held_ = static_cast<char*>(std::malloc(kHeldBytes));
                 if (held_ == nullptr) return false;
                 std::memset(held_, 1, kHeldBytes);
             }
             return true;
         },
         nullptr},
        {"freed blocks the cycling thread's cache holds one more of after each cycle",
         [&] {
             // Six cycles for each of the cache's 64 sizes: the k-th takes k
             // blocks of its size (k - 1 of them from the cache) and frees
             // them all into the cache. Nothing is kept.
             constexpr int kCyclesPerSize = 6;
             const int measured = ++cycles - kWarmUpCycles;
             if (measured <= 0 || measured > 64 * kCyclesPerSize) return true;
             const size_t size = 24 + 16 * static_cast<size_t>((measured - 1) / kCyclesPerSize);
             const int taken = (measured - 1) % kCyclesPerSize + 1;
             void* blocks[kCyclesPerSize];
             for (int i = 0; i < taken; ++i)
                 if ((blocks[i] = std::malloc(size)) == nullptr) return false;
             asm volatile("" : : "r"(blocks) : "memory");
             for (int i = 0; i < taken; ++i) std::free(blocks[i]);
             return true;
         },
         nullptr, true},
        {"a heap block kept by each cycle",
         [&] {
             void* block = std::malloc(128);
             if (block == nullptr) return false;
             kept_blocks_.push_back(block);
             return true;
         },
         "heap bytes added per cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        readFile();
        cycles = 0;
        std::string failures;
        if (c.freshThread)
            std::thread([&] { failures = failuresOf(c.cycle); }).join();
        else
            failures = failuresOf(c.cycle);
        if (c.failure == nullptr)
            EXPECT_EQ(failures, "");
        else
            EXPECT_NE(failures.find(c.failure), std::string::npos) << failures;
    }
}

}  // namespace
}  // namespace vutest
