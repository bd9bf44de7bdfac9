// The preloaded library's interface to the structural test (LockWatch.cpp):
// the test marks its sessions' opens and closes, arms the watch for a
// scenario, forks to learn the fork-held locks and reads what the watch
// found. Weak: a program run without the preload finds them null.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// What a finding breaks.
enum VuLockRule : int {
    // A lock that no session owns, taken by a thread holding no fork-held lock
    // (a mutex shared between processes is none of the process's).
    kVuUnheldLock = 1,
    // A lock taken in a platform library's code (or by the runtime below it)
    // by a thread holding no fork-held lock of the three libraries.
    kVuPlatformLockOutsideGate = 2,
    // A C library call whose internal lock a fork does not renew (or a call
    // into the system-configuration stand-in), made by a thread holding no
    // fork-held lock of the three libraries; any rand or random at all.
    kVuUnsafeCallOutsideGate = 3,
    // A fork-held lock of the three libraries taken while the thread holds
    // one that the fork takes after it (a library's fork gate entered inside
    // the gate of a library that the fork holds after it among them).
    kVuForkOrderBroken = 4,
    // A process-wide lock of a stand-in that no prepare handler takes.
    kVuStandInLockNotForkHeld = 5,
};

struct VuLockFinding {
    int rule;              // a VuLockRule
    const char* function;  // the interposed entry (a lock function or a C library call)
    const char* library;   // the file-name stem of the project library it counts for
    std::size_t offset;    // the project frame's return address, from that library's base
    const void* lock;      // the lock's address (null for a call)
    bool viaRuntime;       // taken by the runtime below the project frame
};

// What a session's call is doing, for the memory a session owns: blocks
// allocated while a session opens and freed while one opens or closes.
enum VuSessionPhase : int { kVuNoSessionCall = 0, kVuSessionOpening = 1, kVuSessionClosing = 2 };

// Reads the project libraries' mapped ranges, forgets earlier finds and
// watches from now on. False (why says it) when one of the three libraries
// is not loaded, or no fork has taught the fork-held locks.
__attribute__((weak)) bool vu_lock_watch_arm(char* why, std::size_t size);
// Stops judging the locks and calls; the sessions' memory is still watched.
__attribute__((weak)) void vu_lock_watch_stop_judging();
// Stops watching.
__attribute__((weak)) void vu_lock_watch_disarm();
__attribute__((weak)) void vu_lock_watch_session_phase(int phase);
// Forks a child that ends at once: the locks the prepare handlers take are
// learnt as the fork-held ones. Their number (0 when the fork failed).
__attribute__((weak)) std::size_t vu_lock_watch_learn_fork_held_locks();
// The findings since the arming, judged against the locks the last fork
// held and the sessions' memory: their number; the first capacity go to out.
__attribute__((weak)) std::size_t vu_lock_watch_findings(VuLockFinding* out, std::size_t capacity);
// A call into a platform library's entry made from caller: judged as the
// interposed C library calls are.
__attribute__((weak)) void vu_lock_watch_call(const char* function, const void* caller);
// Whether lock was taken by a prepare handler at the last fork, and by whose
// code (the stem, null for none of the project's).
__attribute__((weak)) bool vu_lock_watch_fork_held(const void* lock, const char** library);
}
