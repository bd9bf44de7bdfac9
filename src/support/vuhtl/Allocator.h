// Allocator of the vuhtl containers: allocation never throws, and a failure is
// reported once into the caller's status as "vuapalerr_memoryFull".
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "support/status/Status.h"

namespace vuhtl::err {

// Reports -52000 with the context of the allocator (shared by every element type).
void reportMemoryFullStatus(vuerr::Status& status) noexcept;

// True when the calling thread's allocation limit refuses this allocation
// (counting it when it is allowed).
bool allocationRefused() noexcept;

// Test seam: on the calling thread, lets the next `allowed` allocations of
// the containers succeed and refuses every one after, until destroyed (which
// puts back the limit it replaced).
class ScopedAllocationLimit {
  public:
    explicit ScopedAllocationLimit(int allowed) noexcept;
    ~ScopedAllocationLimit();
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

  private:
    int previous_;
};

template <typename T>
struct Allocator {
    // Largest element count whose byte size, plus one spare element, fits a size_t.
    static constexpr size_t maxElements() noexcept { return SIZE_MAX / sizeof(T) - 1; }

    // Raw storage for n elements (nothing constructed), or null.
    static T* allocate(size_t n) noexcept {
        if (n > maxElements() || allocationRefused()) return nullptr;
        return static_cast<T*>(::operator new(n * sizeof(T), std::nothrow));
    }
    static void deallocate(T* p) noexcept { ::operator delete(p); }
    static void reportMemoryFull(vuerr::Status& status) noexcept { reportMemoryFullStatus(status); }
};

}  // namespace vuhtl::err
