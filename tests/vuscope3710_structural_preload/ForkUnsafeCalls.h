// The preloaded library's interface to the structural test (ForkUnsafeCalls.cpp):
// the test arms it for a scenario, reads what it found, and hands it the
// system-configuration stand-in's entries. Weak: a program run without the
// preload finds them null.
#pragma once

#include <cstddef>

extern "C" {

// One call made from one of the libraries while the calling thread held no
// lock of that library's fork order (or any rand/random at all).
struct VuForkUnsafeCall {
    const char* function;  // the C library's (or platform library's) entry
    const char* library;   // the SONAME prefix of the calling library
    std::size_t offset;    // the return address, from the library's base
};

// Reads the three libraries' mapped ranges (once), forgets earlier finds and
// records from now on. False when a library is not loaded or has not handed
// over its query.
__attribute__((weak)) bool vu_fork_unsafe_calls_arm(char* why, std::size_t size);
// Stops recording; the number of calls found since the arming.
__attribute__((weak)) std::size_t vu_fork_unsafe_calls_disarm();
// The i-th call found (i below the number recorded, at most 256).
__attribute__((weak)) bool vu_fork_unsafe_call(std::size_t i, VuForkUnsafeCall* call);
// A call into a platform library made from `caller`: recorded as the
// interposed calls are.
__attribute__((weak)) void vu_fork_unsafe_calls_check(const char* function, const void* caller);
}
