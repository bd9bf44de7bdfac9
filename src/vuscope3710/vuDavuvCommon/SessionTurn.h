// One session's turn (SessionTurns.h): a futex word naming the thread that
// holds it, with a mark that threads sleep on it and a mark that its holder
// is not running inside a call. Only the kernel's futex is waited on: a
// release that finds no sleeper is one atomic store; one that finds the mark
// clears it and wakes one sleeper, and a woken thread that finds the turn
// taken marks it again before it sleeps, so that a holder running alone
// makes no system call. A waiter that may run beside the holder (its
// affinity allows more than one core, the holder runs inside a call, and no
// other waiter asks already) naps a moment outside the driver's gate, then
// asks the holder to hand it the turn at the release and looks a few times
// (a few tens of pauses, no clock): the holder's calls meanwhile keep the
// session's data in its own cache, rather than move it to another core at
// every call. Otherwise, and after its looks, it sleeps at once, in bounded
// steps outside the driver's gate.
// Fairness: once a thread has slept for the turn for a while (the clock
// starts when a first thread goes to sleep, and again at each hand-over), a
// release hands the turn to the longest sleeper by name and wakes it: at
// most one forced switch an interval, however many threads loop. A turn
// handed over is held by a thread not yet running: the releasing thread's
// next call sleeps at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "vuDavuvCommon/SessionObjects.h"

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
    bool take(uint32_t me) noexcept {
        uint32_t seen = 0;
        if (!word_.compare_exchange_strong(seen, me << kNumberShift, std::memory_order_acquire,
                                           std::memory_order_relaxed) &&
            !takeAfterWaiting(me, seen))
            return false;
        engineWaiter_.store(me, std::memory_order_relaxed);
        return true;
    }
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
    void giveBack(bool handOver) noexcept {
        depth = 0;
        keptAt_ = 0;
        engineWaiter_.store(0, std::memory_order_relaxed);
        uint32_t seen = word_.load(std::memory_order_relaxed);
        // No thread sleeps for it or asks for it: one exchange.
        if ((seen & kSleepers) == 0 && asker_.load(std::memory_order_relaxed) == 0 &&
            word_.compare_exchange_strong(seen, 0, std::memory_order_release, std::memory_order_relaxed))
            return;
        giveBackToOthers(handOver, seen);
    }
    // Whether no thread holds it.
    bool isFree() const noexcept { return word_.load(std::memory_order_acquire) == 0; }
    // In a forked child, whose only thread is the forking one: free, with
    // no sleeper.
    void renewInChild() noexcept;

    // The holder's count; only the holder reads or writes it. On a line of
    // its own with what else only the holder writes at every call, away from
    // the word that waiters look at.
    alignas(64) int depth = 0;
    // What the session's calls found of its hidden engine pointers
    // (SessionObjects.h); forgotten whenever the turn serves a session anew.
    SessionObjects objects;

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

    [[gnu::noinline]] bool takeAfterWaiting(uint32_t me, uint32_t seen) noexcept;
    [[gnu::noinline]] void giveBackToOthers(bool handOver, uint32_t seen) noexcept;
    bool handOver(uint32_t seen) noexcept;
    bool handToAsker(uint32_t seen) noexcept;

    // The holder's number while it waits for the engine's lock.
    std::atomic<uint32_t> engineWaiter_{0};
    // The depth at which the holder keeps the turn across calls (0: none);
    // only the holder reads or writes it.
    int keptAt_ = 0;

    // What waiters look at, alone on its line: the holder writes it twice a
    // call (take and release), nothing else on it.
    alignas(64) std::atomic<uint32_t> word_{0};

    // The number of a thread that looks at the turn, running beside its
    // holder, and asks to be handed it at the release (0: none). The holder
    // reads it at each release: written only as a thread asks or is handed
    // the turn, it stays in the holder's cache.
    alignas(64) std::atomic<uint32_t> asker_{0};

  public:
    // Changed when the turn is retired: a thread that found the turn before
    // and takes it after knows it belongs to no session any more.
    alignas(64) std::atomic<uint64_t> generation{0};
    SessionTurn* nextFree = nullptr;
    // Every turn made, linked for the child's renewal.
    SessionTurn* nextMade = nullptr;

  private:
    // The sleepers' account, written only as threads go to sleep or wake.
    std::atomic<uint32_t> sleepers_{0};
    std::atomic<uint32_t> tickets_{0};
    std::atomic<uint64_t> eldest_{0};
    // When the fairness interval began.
    std::atomic<int64_t> sleepingSince_{0};
};

}  // namespace vuscopecommon
