// One session's turn (SessionTurns.h): a futex word naming the thread that
// holds it, with a mark that threads sleep on it and a mark that its holder
// is not running inside a call. Only the kernel's futex is waited on: a
// release that finds no sleeper is one atomic store; one that finds the mark
// clears it and wakes one sleeper, and a woken thread that finds the turn
// taken marks it again before it sleeps, so that a holder running alone
// makes no system call. A waiter looks a few times (a few tens of pauses, no
// clock) only when it may run beside the holder (its affinity allows more
// than one core) and the holder runs inside a call; otherwise, and after its
// looks, it sleeps at once, in bounded steps outside the driver's gate.
// Fairness: once a thread has slept for the turn for a while (the clock
// starts when a first thread goes to sleep, and again at each hand-over), a
// release hands the turn to the longest sleeper by name and wakes it: at
// most one forced switch an interval, however many threads loop. A turn
// handed over is held by a thread not yet running: the releasing thread's
// next call sleeps at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace vuscopecommon {

class SessionTurn {
  public:
    SessionTurn() noexcept = default;
    SessionTurn(const SessionTurn&) = delete;
    SessionTurn& operator=(const SessionTurn&) = delete;

    // Thread numbers run from 1 to kLastThreadNumber.
    static constexpr uint32_t kLastThreadNumber = (1u << 30) - 1;

    // Takes the turn for the thread numbered me, which does not hold it;
    // false when its holder, waiting for the engine's lock itself, is passed
    // by. The taker counts as waiting for the engine's lock until
    // engineAnswered().
    bool take(uint32_t me) noexcept;
    // Whether the thread numbered me holds the turn.
    bool heldBy(uint32_t me) const noexcept {
        return word_.load(std::memory_order_relaxed) >> kNumberShift == me;
    }
    // The holder's lock of the engine returned.
    void engineAnswered() noexcept { engineWaiter_.store(0, std::memory_order_relaxed); }
    // The holder keeps the turn after the call that took it (it locked the
    // session for its caller): from now on, whenever its count is back at
    // depth, waiters sleep at once.
    void keptAcrossCalls() noexcept;
    // The holder counted up or down by one (depth is the count now).
    void countedUp() noexcept;
    void countedDown() noexcept;
    // Gives the turn up (the holder's count has ended), handing it over to
    // the longest sleeper when fairness is due and handOver allows.
    void giveBack(bool handOver) noexcept;
    // Whether no thread holds it.
    bool isFree() const noexcept { return word_.load(std::memory_order_acquire) == 0; }
    // In a forked child, whose only thread is the forking one: free, with
    // no sleeper.
    void renewInChild() noexcept;

    // The holder's count; only the holder reads or writes it.
    int depth = 0;
    // Changed when the turn is retired: a thread that found the turn before
    // and takes it after knows it belongs to no session any more.
    std::atomic<uint64_t> generation{0};
    SessionTurn* nextFree = nullptr;
    // Every turn made, linked for the child's renewal.
    SessionTurn* nextMade = nullptr;

    // A test seam: called by each thread about to sleep for a turn, outside
    // the driver's gate, none when null.
    static void setSleepHook(void (*hook)()) noexcept;

  private:
    friend class TurnWait;

    // The word: the holder's number above two marks.
    static constexpr uint32_t kSleepers = 1;
    static constexpr uint32_t kNotRunning = 2;
    static constexpr unsigned kNumberShift = 2;
    // The longest sleeper: its ticket (the order it began to sleep in) in the
    // upper half, its number shifted left by one below, the low bit while a
    // release hands it the turn.
    static constexpr uint64_t kClaimed = 1;

    bool handOver(uint32_t seen) noexcept;

    std::atomic<uint32_t> word_{0};
    // The holder's number while it waits for the engine's lock.
    std::atomic<uint32_t> engineWaiter_{0};
    // The depth at which the holder keeps the turn across calls (0: none);
    // only the holder reads or writes it.
    int keptAt_ = 0;
    std::atomic<uint32_t> sleepers_{0};
    std::atomic<uint32_t> tickets_{0};
    std::atomic<uint64_t> eldest_{0};
    // When the fairness interval began.
    std::atomic<int64_t> sleepingSince_{0};
};

}  // namespace vuscopecommon
