// A 32-bit word waited for and woken through the kernel, every wait bounded.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace nVUAPAL000 {

// Waits while word holds seen, at most nanoseconds (below one second); a
// wake-up, a change before the wait or the time's end returns.
inline void futexWaitFor(std::atomic<uint32_t>& word, uint32_t seen, long nanoseconds) noexcept {
    const timespec step{0, nanoseconds};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &step, nullptr,
            0);
}

// Waits while word holds seen, until the monotonic clock reads deadline (in
// nanoseconds), as a waiter of the bits of mask: a wake-up for any of them, a
// change before the wait or the deadline returns.
inline void futexWaitUntil(std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline,
                           uint32_t mask) noexcept {
    const timespec until{static_cast<time_t>(deadline / 1'000'000'000),
                         static_cast<long>(deadline % 1'000'000'000)};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, seen, &until,
            nullptr, mask);
}

// Wakes one thread waiting on word (the one that has waited longest, among
// threads of the same priority).
inline void futexWakeOne(std::atomic<uint32_t>& word) noexcept {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

// Wakes every thread waiting on word as a waiter of a bit of mask.
inline void futexWakeBits(std::atomic<uint32_t>& word, uint32_t mask) noexcept {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_BITSET_PRIVATE, 0x7fffffff,
            nullptr, nullptr, mask);
}

// Wakes every thread waiting on word.
inline void futexWakeAll(std::atomic<uint32_t>& word) noexcept {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 0x7fffffff, nullptr,
            nullptr, 0);
}

}  // namespace nVUAPAL000
