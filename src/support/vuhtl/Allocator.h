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

// Test seam: the calling thread's next `count` allocations fail (0 ends it).
void failNextAllocations(unsigned count) noexcept;
// True, consuming one, while failures are pending on the calling thread.
bool takePendingAllocationFailure() noexcept;

template <typename T>
struct Allocator {
    // Largest element count whose byte size, plus one spare element, fits a size_t.
    static constexpr size_t maxElements() noexcept { return SIZE_MAX / sizeof(T) - 1; }

    // Raw storage for n elements (nothing constructed), or null.
    static T* allocate(size_t n) noexcept {
        if (n > maxElements() || takePendingAllocationFailure()) return nullptr;
        return static_cast<T*>(::operator new(n * sizeof(T), std::nothrow));
    }
    static void deallocate(T* p) noexcept { ::operator delete(p); }
    static void reportMemoryFull(vuerr::Status& status) noexcept { reportMemoryFullStatus(status); }
};

}  // namespace vuhtl::err
