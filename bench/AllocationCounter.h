// Heap allocations of a benchmark program: the program replaces the global
// operator new (AllocationCounter.cpp) and counts every call.
#pragma once

namespace vubench {

// Allocations through operator new since the program started.
long allocationCount() noexcept;
// Bytes held by blocks from operator new (as malloc sized them) not yet deleted.
long bytesHeldThroughNew() noexcept;
// Bytes asked of operator new since the program started (the sizes asked,
// whatever was deleted since).
long bytesAskedThroughNew() noexcept;
// Calls observer with the size of every later allocation through operator new
// (null: none), before its memory is taken.
using AllocationObserver = void (*)(long bytes) noexcept;
void observeAllocations(AllocationObserver observer) noexcept;

}  // namespace vubench
