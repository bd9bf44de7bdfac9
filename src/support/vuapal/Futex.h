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

// Wakes every thread waiting on word.
inline void futexWakeAll(std::atomic<uint32_t>& word) noexcept {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 0x7fffffff, nullptr,
            nullptr, 0);
}

}  // namespace nVUAPAL000
