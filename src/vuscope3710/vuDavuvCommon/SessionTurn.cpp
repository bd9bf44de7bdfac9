// One session's turn.
#include "vuDavuvCommon/SessionTurn.h"

#include <sched.h>
#include <time.h>

#include "support/vuapal/Futex.h"
#include "vuDavuvCommon/PlatformCallGate.h"

namespace vuscopecommon {

namespace sessionturn {

// How many times a waiter looks at a turn held by a running holder before it
// sleeps: far shorter than a sleep and a wake-up, about as long as a call
// that reads or writes an attribute takes to end.
constexpr unsigned kLooks = 64;
// How long a waiter that may run beside the holder naps before it asks the
// holder to hand it the turn (the system adds its timer slack).
constexpr long kNapNanoseconds = 20'000;
// A sleeper comes back into the gate after at most this long, to look again.
constexpr int64_t kWaitStepNanoseconds = 5'000'000;
// How long threads may sleep for a turn that others take before a release
// hands it to the longest sleeper.
constexpr int64_t kFairnessNanoseconds = 1'000'000;
// How long a holder that waits for the engine's lock is waited for before it
// is passed by (an ordinary lock of the engine takes microseconds).
constexpr int64_t kPassByNanoseconds = 10'000'000;
// How many waits of a thread use what its affinity said before it is asked
// again.
constexpr unsigned kWaitsPerAffinityRead = 64;

int64_t now() noexcept {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Whether the calling thread may run on more than one core (its affinity,
// the process's unless set for the thread), asked again every few waits.
bool mayRunBesideOthers() noexcept {
    constinit thread_local unsigned waitsLeft __attribute__((tls_model("initial-exec"))) = 0;
    constinit thread_local bool several __attribute__((tls_model("initial-exec"))) = false;
    if (waitsLeft == 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        several = sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1;
        waitsLeft = kWaitsPerAffinityRead;
    }
    --waitsLeft;
    return several;
}

// The futex bit a sleeper numbered number waits as: a hand-over wakes the
// sleepers of the recipient's bit only.
uint32_t sleeperBit(uint32_t number) noexcept {
    return 1u << (number % 32);
}

std::atomic<void (*)()> sleepHook{nullptr};

}  // namespace sessionturn

// A thread's wait for one turn: it looks while the holder runs beside it,
// then sleeps in bounded steps outside the gate, counted among the turn's
// sleepers and in the race for its longest sleeper.
class TurnWait {
  public:
    TurnWait(SessionTurn& turn, uint32_t me) noexcept : turn_(turn), me_(me) {}
    ~TurnWait() {
        if (sleeping_) stopSleeping();
    }
    TurnWait(const TurnWait&) = delete;
    TurnWait& operator=(const TurnWait&) = delete;

    // Waits from the word seen until the turn is taken (true) or its holder
    // is passed by (false).
    bool until(uint32_t seen) noexcept {
        for (;;) {
            const uint32_t holder = seen >> SessionTurn::kNumberShift;
            if (holder == 0) {
                if (asked_) dropAsk();
                // Taken with the mark when others still sleep, so that its
                // release wakes the next.
                const uint32_t mine =
                    (me_ << SessionTurn::kNumberShift) |
                    (sleeping_ && turn_.sleepers_.load(std::memory_order_relaxed) > 1
                         ? SessionTurn::kSleepers
                         : 0);
                if (turn_.word_.compare_exchange_weak(seen, mine, std::memory_order_acquire,
                                                      std::memory_order_relaxed))
                    return true;
                continue;
            }
            if (holder == me_) {
                // Handed over to this thread.
                if (asked_) dropAsk();
                if (turn_.word_.compare_exchange_weak(seen, seen & ~SessionTurn::kNotRunning,
                                                      std::memory_order_acquire,
                                                      std::memory_order_relaxed))
                    return true;
                continue;
            }
            if (sleeping_ && passBy(holder)) {
                if (asked_ && !dropAsk()) {
                    seen = handedToMe();
                    continue;
                }
                return leaveForPassBy();
            }
            // One thread at a time asks: another that already asks is
            // handed the turn first.
            if (looks_ < sessionturn::kLooks && (seen & SessionTurn::kNotRunning) == 0 &&
                (asked_ || turn_.asker_.load(std::memory_order_relaxed) == 0) && mayLook()) {
                if (!asked_ && !napped_) {
                    // Lets the running holder make its calls a while, its
                    // session's data in its own cache, before it asks.
                    napped_ = true;
                    nap();
                    seen = turn_.word_.load(std::memory_order_acquire);
                    continue;
                }
                // Asks the running holder to hand it the turn as it releases
                // it, unless another thread asked first.
                if (!asked_) {
                    uint32_t none = 0;
                    asked_ = turn_.asker_.compare_exchange_strong(none, me_, std::memory_order_relaxed);
                }
                if (asked_) {
                    ++looks_;
                    __builtin_ia32_pause();
                    seen = turn_.word_.load(std::memory_order_relaxed);
                    continue;
                }
            }
            if (asked_ && !dropAsk()) {
                // A release took the request: the turn is being handed over.
                seen = handedToMe();
                continue;
            }
            sleep(seen);
            // Woken (or its step ended): a few looks again before it sleeps.
            looks_ = 0;
            napped_ = false;
            seen = turn_.word_.load(std::memory_order_acquire);
        }
    }

  private:
    // Withdraws the request to be handed the turn; false when a release took
    // it first (it then hands the turn over to this thread).
    bool dropAsk() noexcept {
        asked_ = false;
        uint32_t mine = me_;
        return turn_.asker_.compare_exchange_strong(mine, 0, std::memory_order_relaxed);
    }

    // The word once a release that took this thread's request has named it
    // (between the two, the releasing thread runs a few instructions).
    uint32_t handedToMe() noexcept {
        for (unsigned looked = 0;; ++looked) {
            const uint32_t seen = turn_.word_.load(std::memory_order_acquire);
            if (seen >> SessionTurn::kNumberShift == me_) return seen;
            if (looked < sessionturn::kLooks) {
                __builtin_ia32_pause();
            } else {
                sched_yield();
            }
        }
    }

    // A short sleep that no release ends, outside the gate.
    void nap() noexcept {
        const OutsideDriverGate outside;
        nVUAPAL000::futexWaitFor(turn_.asker_, 0, sessionturn::kNapNanoseconds);
    }

    bool mayLook() noexcept {
        if (mayLook_ < 0) mayLook_ = sessionturn::mayRunBesideOthers() ? 1 : 0;
        return mayLook_ != 0;
    }

    // Whether the holder, numbered holder, has waited for the engine's lock
    // so long that it is passed by.
    bool passBy(uint32_t holder) noexcept {
        if (turn_.engineWaiter_.load(std::memory_order_relaxed) != holder) {
            passBySeen_ = 0;
            return false;
        }
        const int64_t at = sessionturn::now();
        if (holder != passBySeen_) {
            passBySeen_ = holder;
            passBySince_ = at;
            return false;
        }
        return at - passBySince_ >= sessionturn::kPassByNanoseconds;
    }

    // Leaves the wait to pass the holder by; true when the turn was handed
    // to this thread meanwhile (it is then taken).
    bool leaveForPassBy() noexcept {
        const bool claimed = stopSleeping();
        for (;;) {
            uint32_t seen = turn_.word_.load(std::memory_order_acquire);
            if (seen >> SessionTurn::kNumberShift == me_) {
                while (!turn_.word_.compare_exchange_weak(seen, seen & ~SessionTurn::kNotRunning,
                                                          std::memory_order_acquire,
                                                          std::memory_order_relaxed)) {
                }
                return true;
            }
            if (!claimed) return false;
            // A release is handing the turn over to this thread.
            sched_yield();
        }
    }

    // Sleeps while the word stays seen, marked.
    void sleep(uint32_t seen) noexcept {
        if (!sleeping_) {
            startSleeping();
        } else {
            claimEldest();
        }
        if ((seen & SessionTurn::kSleepers) == 0) {
            if (!turn_.word_.compare_exchange_strong(seen, seen | SessionTurn::kSleepers,
                                                     std::memory_order_relaxed))
                return;
            seen |= SessionTurn::kSleepers;
        }
        const int64_t deadline = sessionturn::now() + sessionturn::kWaitStepNanoseconds;
        const OutsideDriverGate outside;
        if (void (*hook)() = sessionturn::sleepHook.load(std::memory_order_acquire)) hook();
        nVUAPAL000::futexWaitUntil(turn_.word_, seen, deadline, sessionturn::sleeperBit(me_));
    }

    void startSleeping() noexcept {
        sleeping_ = true;
        if (turn_.sleepers_.fetch_add(1, std::memory_order_seq_cst) == 0)
            turn_.sleepingSince_.store(sessionturn::now(), std::memory_order_relaxed);
        const uint32_t ticket = turn_.tickets_.fetch_add(1, std::memory_order_relaxed);
        entry_ = (uint64_t{ticket} << 32) | (uint64_t{me_} << 1);
        claimEldest();
    }

    // Becomes the longest sleeper unless an older one is, or one is being
    // handed the turn.
    void claimEldest() noexcept {
        uint64_t eldest = turn_.eldest_.load(std::memory_order_relaxed);
        while (eldest != entry_) {
            if (eldest != 0 &&
                ((eldest & SessionTurn::kClaimed) != 0 ||
                 static_cast<int32_t>(static_cast<uint32_t>(eldest >> 32) -
                                      static_cast<uint32_t>(entry_ >> 32)) < 0))
                return;
            if (turn_.eldest_.compare_exchange_weak(eldest, entry_, std::memory_order_relaxed)) return;
        }
    }

    // Ends the thread's sleeps; true when a release had claimed it as the
    // longest sleeper to hand it the turn.
    bool stopSleeping() noexcept {
        sleeping_ = false;
        turn_.sleepers_.fetch_sub(1, std::memory_order_seq_cst);
        uint64_t mine = entry_;
        if (turn_.eldest_.compare_exchange_strong(mine, 0, std::memory_order_relaxed)) return false;
        mine = entry_ | SessionTurn::kClaimed;
        return turn_.eldest_.compare_exchange_strong(mine, 0, std::memory_order_relaxed);
    }

    SessionTurn& turn_;
    const uint32_t me_;
    bool sleeping_ = false;
    // This thread's number is the turn's asker.
    bool asked_ = false;
    // This thread napped since it came or was woken.
    bool napped_ = false;
    int mayLook_ = -1;
    unsigned looks_ = 0;
    uint64_t entry_ = 0;
    uint32_t passBySeen_ = 0;
    int64_t passBySince_ = 0;
};

bool SessionTurn::takeAfterWaiting(uint32_t me, uint32_t seen) noexcept {
    return TurnWait(*this, me).until(seen);
}

void SessionTurn::keptAcrossCalls() noexcept {
    if (keptAt_ == 0) keptAt_ = depth;
    if (depth == keptAt_) word_.fetch_or(kNotRunning, std::memory_order_relaxed);
}

void SessionTurn::countedUp() noexcept {
    if (keptAt_ != 0 && depth == keptAt_ + 1) word_.fetch_and(~kNotRunning, std::memory_order_relaxed);
}

void SessionTurn::countedDown() noexcept {
    if (depth == keptAt_) {
        word_.fetch_or(kNotRunning, std::memory_order_relaxed);
    } else if (depth < keptAt_) {
        // The count that kept it has ended: its holder runs in this call.
        keptAt_ = 0;
        word_.fetch_and(~kNotRunning, std::memory_order_relaxed);
    }
}

void SessionTurn::giveBackToOthers(bool mayHandOver, uint32_t seen) noexcept {
    for (;;) {
        if ((seen & kSleepers) == 0) {
            if (mayHandOver && asker_.load(std::memory_order_relaxed) != 0 && handToAsker(seen)) return;
            if (word_.compare_exchange_weak(seen, 0, std::memory_order_release, std::memory_order_relaxed))
                return;
            continue;
        }
        if (mayHandOver && sleepers_.load(std::memory_order_relaxed) != 0 &&
            sessionturn::now() - sleepingSince_.load(std::memory_order_relaxed) >= sessionturn::kFairnessNanoseconds &&
            handOver(seen))
            return;
        if (mayHandOver && handToAsker(seen)) return;
        if (word_.compare_exchange_weak(seen, 0, std::memory_order_release, std::memory_order_relaxed)) {
            nVUAPAL000::futexWakeOne(word_);
            return;
        }
    }
}

// Hands the turn, seen, to the thread that looks at it and asked for it,
// keeping the sleepers' mark; false when none asks. Until that thread takes
// it (at once, unless it was preempted) it is held by a thread not running.
bool SessionTurn::handToAsker(uint32_t seen) noexcept {
    uint32_t asker = asker_.load(std::memory_order_relaxed);
    if (asker == 0 || !asker_.compare_exchange_strong(asker, 0, std::memory_order_relaxed)) return false;
    // Only the sleepers' mark changes under the holder.
    while (!word_.compare_exchange_weak(seen, (asker << kNumberShift) | kNotRunning | (seen & kSleepers),
                                        std::memory_order_release, std::memory_order_relaxed)) {
    }
    return true;
}

// Hands the turn, marked seen, to the longest sleeper; false when there is
// none to name.
bool SessionTurn::handOver(uint32_t seen) noexcept {
    uint64_t eldest = eldest_.load(std::memory_order_relaxed);
    if (eldest == 0 || (eldest & kClaimed) != 0 ||
        !eldest_.compare_exchange_strong(eldest, eldest | kClaimed, std::memory_order_relaxed))
        return false;
    const uint32_t recipient = static_cast<uint32_t>(eldest) >> 1;
    // Only the sleepers' mark, set already, changes under the holder.
    while (!word_.compare_exchange_weak(seen, (recipient << kNumberShift) | kNotRunning | kSleepers,
                                        std::memory_order_release, std::memory_order_relaxed)) {
    }
    uint64_t claimed = eldest | kClaimed;
    eldest_.compare_exchange_strong(claimed, 0, std::memory_order_relaxed);
    sleepingSince_.store(sessionturn::now(), std::memory_order_relaxed);
    nVUAPAL000::futexWakeBits(word_, sessionturn::sleeperBit(recipient));
    return true;
}

void SessionTurn::renewInChild() noexcept {
    depth = 0;
    objects.forgetAll();
    keptAt_ = 0;
    word_.store(0, std::memory_order_relaxed);
    asker_.store(0, std::memory_order_relaxed);
    engineWaiter_.store(0, std::memory_order_relaxed);
    sleepers_.store(0, std::memory_order_relaxed);
    eldest_.store(0, std::memory_order_relaxed);
    sleepingSince_.store(0, std::memory_order_relaxed);
}

void SessionTurn::setSleepHook(void (*hook)()) noexcept {
    sessionturn::sleepHook.store(hook, std::memory_order_release);
}

}  // namespace vuscopecommon
