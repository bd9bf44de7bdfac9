// The sessions' turns.
#include "vuDavuvCommon/SessionTurns.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "support/vuapal/ForkHeldLock.h"
#include "support/vuapal/Futex.h"
#include "support/vuapal/NeverDestroyed.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/PlatformCallGate.h"

namespace vuscopecommon {

namespace {

// The holder's number shifted left by one; the low bit while the holder
// waits for the engine's lock.
constexpr uint32_t kWaitsForEngine = 1;
// A released turn handed over to the threads that slept for it before the
// release (no holder's number: numbers stay below 0x7FFFFFFF).
constexpr uint32_t kHandedOver = 0xFFFFFFFEu;
// How long a thread looks at a held turn before it sleeps: far longer than a
// call that reads or writes an attribute, far shorter than a sleep.
constexpr int64_t kSpinNanoseconds = 100'000;
constexpr unsigned kLooksPerClockRead = 4;
constexpr unsigned kLongestBackOff = 8;
// A sleeper comes back into the gate after at most this long, to look again;
// a handed-over turn that no sleeper of before the release took by then is
// taken by any.
constexpr long kWaitStepNanoseconds = 5'000'000;
// How long the first sleeper may see others take the turn before a release
// hands it over to the sleepers.
constexpr int64_t kFairnessNanoseconds = 1'000'000;
// How long a holder that waits for the engine's lock is waited for before it
// is passed by (an ordinary lock of the engine takes microseconds).
constexpr int64_t kPassByNanoseconds = 10'000'000;

struct Turn {
    std::atomic<uint32_t> state{0};  // 0: free
    std::atomic<uint32_t> sleepers{0};
    std::atomic<uint32_t> handovers{0};
    // When the longest sleeper began to sleep (or last saw the turn taken).
    std::atomic<int64_t> sleepingSince{0};
    // Changed when the turn is retired: a thread that found the turn before
    // and takes it after knows it belongs to no session any more.
    std::atomic<uint64_t> generation{0};
    int depth = 0;  // the holder's count
    Turn* nextFree = nullptr;
};

// Turns are never freed: a waiter may still look at one its session retired;
// a retired turn serves a later session.
struct Turns {
    nVUAPAL000::ForkHeldLock lock;
    std::unordered_map<ViSession, Turn*> bySession;
    Turn* free = nullptr;
    // Retired while another thread held them (one that waited for the
    // engine's lock gives them back when that lock fails): free again once
    // given back.
    std::vector<Turn*> retiredHeld;
};

Turns& turns() {
    static nVUAPAL000::NeverDestroyed<Turns> made;
    return *made;
}

// Made as the library loads, with the library's fork handlers.
[[maybe_unused]] const bool madeAtLoad = (turns(), ensureDriverForkHandlers(), true);

std::atomic<uint32_t> lastThreadNumber{0};
constinit thread_local uint32_t threadNumber __attribute__((tls_model("initial-exec"))) = 0;

// The turn the thread found last, with its generation then.
struct Remembered {
    ViSession vi;
    Turn* turn;
    uint64_t generation;
};
constinit thread_local Remembered remembered __attribute__((tls_model("initial-exec"))) = {0, nullptr,
                                                                                           0};

uint32_t holderWord() noexcept {
    if (threadNumber == 0) threadNumber = lastThreadNumber.fetch_add(1) % 0x7FFFFFFEu + 1;
    return threadNumber << 1;
}

int64_t now() noexcept {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// vi's turn and its generation; null for a handle without one.
Turn* findTurn(ViSession vi, uint64_t& generation) noexcept {
    if (remembered.turn != nullptr && remembered.vi == vi &&
        remembered.turn->generation.load(std::memory_order_acquire) == remembered.generation) {
        generation = remembered.generation;
        return remembered.turn;
    }
    Turn* turn = nullptr;
    {
        Turns& all = turns();
        all.lock.enterShared();
        const auto found = all.bySession.find(vi);
        if (found != all.bySession.end()) {
            turn = found->second;
            generation = turn->generation.load(std::memory_order_acquire);
        }
        all.lock.leave();
    }
    if (turn != nullptr) remembered = {vi, turn, generation};
    return turn;
}

void giveBack(Turn& turn) noexcept {
    turn.depth = 0;
    if (turn.sleepers.load(std::memory_order_seq_cst) == 0) {
        turn.state.store(0, std::memory_order_seq_cst);
        if (turn.sleepers.load(std::memory_order_seq_cst) != 0) nVUAPAL000::futexWakeAll(turn.state);
        return;
    }
    if (now() - turn.sleepingSince.load(std::memory_order_relaxed) >= kFairnessNanoseconds) {
        turn.handovers.fetch_add(1, std::memory_order_seq_cst);
        turn.state.store(kHandedOver, std::memory_order_seq_cst);
    } else {
        turn.state.store(0, std::memory_order_seq_cst);
    }
    nVUAPAL000::futexWakeAll(turn.state);
}

// A thread's wait for one turn: it looks, spins a while, then sleeps in
// bounded steps outside the gate.
class TurnWait {
  public:
    TurnWait(Turn& turn, uint32_t me) noexcept : turn_(turn), me_(me), since_(now()) {}
    ~TurnWait() {
        if (sleeping_) stopSleeping();
    }
    TurnWait(const TurnWait&) = delete;
    TurnWait& operator=(const TurnWait&) = delete;

    // Tries to take the turn as seen; true when taken.
    bool take(uint32_t seen) noexcept {
        const bool free = seen == 0 || (seen == kHandedOver && mayTakeHandedOver());
        if (!free) return false;
        if (!turn_.state.compare_exchange_strong(seen, me_ | kWaitsForEngine,
                                                 std::memory_order_acquire)) {
            return false;
        }
        if (sleeping_) stopSleeping();
        return true;
    }

    // Whether the holder seen has waited for the engine's lock so long that
    // it is passed by.
    bool passBy(uint32_t seen) noexcept {
        if ((seen & kWaitsForEngine) == 0 || seen == kHandedOver) {
            passBySeen_ = 0;
            return false;
        }
        const int64_t at = now();
        if (seen != passBySeen_) {
            passBySeen_ = seen;
            passBySince_ = at;
            return false;
        }
        return at - passBySince_ >= kPassByNanoseconds;
    }

    // Waits a while for the state to leave seen.
    void wait(uint32_t seen) noexcept {
        if (!sleeping_) {
            // The clock is read once every few looks.
            if (++spins_ % kLooksPerClockRead != 0 || now() - since_ < kSpinNanoseconds) {
                // Looks ever further apart: a thread that calls again and
                // again keeps the turn a few calls at a time, rather than
                // the session's memory moving to another core at each one.
                const unsigned pauses = 1u << (spins_ < kLongestBackOff ? spins_ : kLongestBackOff);
                for (unsigned i = 0; i < pauses; ++i) __builtin_ia32_pause();
                return;
            }
            startSleeping();
        }
        if (turn_.state.load(std::memory_order_seq_cst) != seen) return;
        if (seen == kHandedOver) ++handedOverSteps_;
        const OutsideDriverGate outside;
        nVUAPAL000::futexWaitFor(turn_.state, seen, kWaitStepNanoseconds);
    }

  private:
    // A handed-over turn is for the threads that slept before the release;
    // after a step that none of them took it in, for any.
    bool mayTakeHandedOver() const noexcept {
        return (sleeping_ && turn_.handovers.load(std::memory_order_seq_cst) != handoversSeen_) ||
               handedOverSteps_ > 1;
    }
    void startSleeping() noexcept {
        sleeping_ = true;
        handoversSeen_ = turn_.handovers.load(std::memory_order_seq_cst);
        if (turn_.sleepers.fetch_add(1, std::memory_order_seq_cst) == 0)
            turn_.sleepingSince.store(now(), std::memory_order_relaxed);
    }
    void stopSleeping() noexcept {
        sleeping_ = false;
        // The next sleeper's fairness counts from now.
        turn_.sleepingSince.store(now(), std::memory_order_relaxed);
        turn_.sleepers.fetch_sub(1, std::memory_order_seq_cst);
        uint32_t handedOver = kHandedOver;
        if (turn_.sleepers.load(std::memory_order_seq_cst) == 0 &&
            turn_.state.compare_exchange_strong(handedOver, 0, std::memory_order_seq_cst)) {
            nVUAPAL000::futexWakeAll(turn_.state);
        }
    }

    Turn& turn_;
    const uint32_t me_;
    const int64_t since_;
    bool sleeping_ = false;
    unsigned spins_ = 0;
    uint32_t handoversSeen_ = 0;
    int handedOverSteps_ = 0;
    uint32_t passBySeen_ = 0;
    int64_t passBySince_ = 0;
};

// Takes vi's turn; null when vi has none, or its holder waits for the
// engine's lock and is passed by.
Turn* takeTurn(ViSession vi) noexcept {
    const uint32_t me = holderWord();
    uint64_t generation = 0;
    Turn* turn = findTurn(vi, generation);
    if (turn == nullptr) return nullptr;
    uint32_t seen = turn->state.load(std::memory_order_acquire);
    if ((seen & ~kWaitsForEngine) == me) {
        ++turn->depth;
        return turn;
    }
    for (;;) {
        bool taken = seen == 0 && turn->state.compare_exchange_strong(
                                      seen, me | kWaitsForEngine, std::memory_order_acquire);
        if (!taken) {
            TurnWait wait(*turn, me);
            for (;;) {
                if (wait.take(seen)) {
                    taken = true;
                    break;
                }
                if (wait.passBy(seen)) break;
                wait.wait(seen);
                seen = turn->state.load(std::memory_order_acquire);
            }
        }
        if (!taken) return nullptr;
        if (turn->generation.load(std::memory_order_acquire) == generation) {
            turn->depth = 1;
            return turn;
        }
        // Retired since it was found: the handle's turn now, if any.
        giveBack(*turn);
        turn = findTurn(vi, generation);
        if (turn == nullptr) return nullptr;
        seen = turn->state.load(std::memory_order_acquire);
    }
}

}  // namespace

ViStatus lockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
    if (callerHasLock != nullptr && *callerHasLock != VI_FALSE) return Ivi_LockSession(vi, callerHasLock);
    Turn* turn = vi != 0 ? takeTurn(vi) : nullptr;
    const ViStatus locked = Ivi_LockSession(vi, callerHasLock);
    if (turn != nullptr) {
        if (locked < 0) {
            if (--turn->depth == 0) giveBack(*turn);
        } else if (turn->depth == 1) {
            turn->state.store(holderWord(), std::memory_order_release);
        }
    }
    return locked;
}

ViStatus unlockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
    const bool engineUnlocks = callerHasLock == nullptr || *callerHasLock != VI_FALSE;
    const ViStatus unlocked = Ivi_UnlockSession(vi, callerHasLock);
    if (!engineUnlocks || vi == 0) return unlocked;
    uint64_t generation = 0;
    Turn* turn = findTurn(vi, generation);
    if (turn != nullptr &&
        (turn->state.load(std::memory_order_relaxed) & ~kWaitsForEngine) == holderWord() &&
        --turn->depth == 0) {
        giveBack(*turn);
    }
    return unlocked;
}

void openSessionTurn(ViSession vi) noexcept {
    Turns& all = turns();
    const nVUAPAL000::ForkHeldLockEntry held(all.lock);
    try {
        for (auto held = all.retiredHeld.begin(); held != all.retiredHeld.end(); ++held) {
            if ((*held)->state.load(std::memory_order_acquire) == 0) {
                (*held)->nextFree = all.free;
                all.free = *held;
                all.retiredHeld.erase(held);
                break;
            }
        }
        Turn* turn = all.free;
        if (turn != nullptr) {
            all.free = turn->nextFree;
        } else {
            turn = new Turn();
        }
        all.bySession.insert_or_assign(vi, turn);
    } catch (...) {
        // Without a turn the session is locked by the engine alone.
    }
}

void retireSessionTurn(ViSession vi) noexcept {
    Turns& all = turns();
    const nVUAPAL000::ForkHeldLockEntry held(all.lock);
    const auto found = all.bySession.find(vi);
    if (found == all.bySession.end()) return;
    Turn* turn = found->second;
    all.bySession.erase(found);
    turn->generation.fetch_add(1, std::memory_order_acq_rel);
    // Held by the disposing thread, or free; a thread that waits for the
    // engine's lock may hold it otherwise, and gives it back when that lock
    // fails.
    const uint32_t holder = turn->state.load(std::memory_order_acquire) & ~kWaitsForEngine;
    if (holder == holderWord()) {
        giveBack(*turn);
    } else if (holder != 0) {
        try {
            all.retiredHeld.push_back(turn);
        } catch (...) {
            // Left to itself: its memory stays, as every turn's does.
        }
        return;
    }
    turn->nextFree = all.free;
    all.free = turn;
}

void holdSessionTurnsForFork() noexcept {
    turns().lock.holdForFork();
}

void releaseSessionTurnsAfterFork() noexcept {
    turns().lock.releaseAfterFork();
}

void renewSessionTurnsInChild() noexcept {
    Turns& all = turns();
    all.lock.renewInChild();
    for (const auto& [vi, turn] : all.bySession) {
        turn->depth = 0;
        turn->state.store(0, std::memory_order_relaxed);
        turn->sleepers.store(0, std::memory_order_relaxed);
    }
}

}  // namespace vuscopecommon
