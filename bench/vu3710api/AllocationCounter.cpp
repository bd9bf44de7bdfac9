// The replaced global operator new of this benchmark program: every form
// (the aligned ones among them) counts one allocation, the bytes asked and the bytes it holds, and takes its
// memory from malloc.
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<long> count{0};
std::atomic<long> bytes{0};
std::atomic<long> asked{0};
std::atomic<vubench::AllocationObserver> observer{nullptr};

// Counts an allocation of size bytes asked.
void countAsked(std::size_t size) noexcept {
    count.fetch_add(1, std::memory_order_relaxed);
    asked.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    if (const vubench::AllocationObserver observe = observer.load(std::memory_order_relaxed))
        observe(static_cast<long>(size));
}

void* counted(void* p) noexcept {
    if (p != nullptr) bytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

// A block of size bytes at alignment (a power of two), counted as the
// others; null without memory.
void* countedAligned(std::size_t size, std::align_val_t alignment) noexcept {
    countAsked(size);
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    void* p = nullptr;
    if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0) return nullptr;
    return counted(p);
}

void release(void* p) noexcept {
    if (p != nullptr) bytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

long vubench::allocationCount() noexcept {
    return count.load(std::memory_order_relaxed);
}

long vubench::bytesHeldThroughNew() noexcept {
    return bytes.load(std::memory_order_relaxed);
}

long vubench::bytesAskedThroughNew() noexcept {
    return asked.load(std::memory_order_relaxed);
}

void vubench::observeAllocations(AllocationObserver observe) noexcept {
    observer.store(observe, std::memory_order_relaxed);
}

// Kept out of line so that the compiler never pairs an inlined free() with
// a call of operator new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    countAsked(size);
    if (void* p = counted(std::malloc(size == 0 ? 1 : size))) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return ::operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
// The non-throwing forms must come from the same allocator as the others.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    countAsked(size);
    return counted(std::malloc(size == 0 ? 1 : size));
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
// The aligned forms (the measurement library's large arrays take them).
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = countedAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment,
                                     const std::nothrow_t&) noexcept {
    return countedAligned(size, alignment);
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment,
                                       const std::nothrow_t&) noexcept {
    return countedAligned(size, alignment);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
