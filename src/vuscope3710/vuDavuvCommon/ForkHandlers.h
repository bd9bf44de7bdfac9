// The driver library's fork handlers. The thread that forks holds every
// process-wide lock of the library across the fork, taken in one order (the
// list in ForkHandlers.cpp), and the child, which has none of its parent's
// other threads, renews each one: a child never starts with a lock of the
// library that another thread of its parent held.
#pragma once

#include <cstddef>

namespace vuscopecommon {

// One process-wide lock (or set of locks) of the library.
struct ForkParticipant {
    const char* name;
    // Takes it, in the parent before the fork (waits for a thread inside).
    void (*hold)() noexcept;
    // Releases it, in the parent after the fork.
    void (*release)() noexcept;
    // In the child: makes it afresh, unheld, and puts what it guards in the
    // state the child needs.
    void (*renewInChild)() noexcept;
};

// Registers the handlers, once; done as the library loads, and by the holder
// of each lock before its first use (a program that links part of the
// library has them too).
void ensureDriverForkHandlers() noexcept;

// The library's locks in the order the handlers take them. A test seam: a
// test holds one (hold, then release on the same thread) in another thread
// across a fork.
const ForkParticipant* driverForkParticipants(std::size_t& count) noexcept;

}  // namespace vuscopecommon
