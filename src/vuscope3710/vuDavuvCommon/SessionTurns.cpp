// The sessions' turns.
#include "vuDavuvCommon/SessionTurns.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "support/vuapal/ForkHeldLock.h"
#include "support/vuapal/NeverDestroyed.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/SessionTurn.h"

namespace vuscopecommon {

namespace {

// Turns are never freed: a waiter may still look at one its session retired;
// a retired turn serves a later session.
struct Turns {
    nVUAPAL000::ForkHeldLock lock;
    std::unordered_map<ViSession, SessionTurn*> bySession;
    SessionTurn* free = nullptr;
    // Retired while another thread held them (one that waited for the
    // engine's lock gives them back when that lock fails): free again once
    // given back.
    std::vector<SessionTurn*> retiredHeld;
    // Every turn made (SessionTurn::nextMade).
    SessionTurn* made = nullptr;
};

Turns& turns() {
    static nVUAPAL000::NeverDestroyed<Turns> made;
    return *made;
}

// Made as the library loads, with the library's fork handlers.
[[maybe_unused]] const bool madeAtLoad = (turns(), ensureDriverForkHandlers(), true);

std::atomic<uint32_t> lastThreadNumber{0};
constinit thread_local uint32_t threadNumber __attribute__((tls_model("initial-exec"))) = 0;

uint32_t threadNumberOfCaller() noexcept {
    if (threadNumber == 0)
        threadNumber = lastThreadNumber.fetch_add(1) % SessionTurn::kLastThreadNumber + 1;
    return threadNumber;
}

// The turns the thread found last, with their generations then: a thread
// calling on a few sessions in turn looks none of them up again.
struct Remembered {
    ViSession vi;
    SessionTurn* turn;
    uint64_t generation;
};
constexpr unsigned kRememberedTurns = 4;
constinit thread_local Remembered remembered[kRememberedTurns] __attribute__((tls_model("initial-exec"))) =
    {};
constinit thread_local unsigned nextRemembered __attribute__((tls_model("initial-exec"))) = 0;

// The turn the thread took last, for which session and at which generation:
// while the thread still holds it at that generation, the session's reads of
// its hidden pointers find the turn's copy, without a search or a lock (a
// call holding the engine's lock must take none that a fork takes before it).
struct LastTaken {
    ViSession vi;
    SessionTurn* turn;
    uint64_t generation;
};
constinit thread_local LastTaken lastTaken __attribute__((tls_model("initial-exec"))) = {};

// vi's turn and its generation; null for a handle without one.
SessionTurn* findTurn(ViSession vi, uint64_t& generation) noexcept {
    for (const Remembered& r : remembered) {
        if (r.turn != nullptr && r.vi == vi &&
            r.turn->generation.load(std::memory_order_acquire) == r.generation) {
            generation = r.generation;
            return r.turn;
        }
    }
    SessionTurn* turn = nullptr;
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
    if (turn != nullptr) {
        remembered[nextRemembered] = {vi, turn, generation};
        nextRemembered = (nextRemembered + 1) % kRememberedTurns;
    }
    return turn;
}

// Takes vi's turn, its generation into generation; null when vi has none,
// or its holder waits for the engine's lock and is passed by.
SessionTurn* takeTurn(ViSession vi, uint64_t& generation) noexcept {
    const uint32_t me = threadNumberOfCaller();
    SessionTurn* turn = findTurn(vi, generation);
    if (turn == nullptr) return nullptr;
    if (turn->heldBy(me)) {
        ++turn->depth;
        turn->countedUp();
        return turn;
    }
    for (;;) {
        if (!turn->take(me)) return nullptr;
        if (turn->generation.load(std::memory_order_acquire) == generation) {
            turn->depth = 1;
            lastTaken = {vi, turn, generation};
            return turn;
        }
        // Retired since it was found: the handle's turn now, if any.
        turn->giveBack(false);
        turn = findTurn(vi, generation);
        if (turn == nullptr) return nullptr;
    }
}

// The thread's count of turn, which it holds, one down: given back at 0.
void countDown(SessionTurn& turn) noexcept {
    if (--turn.depth == 0) {
        turn.giveBack(true);
    } else {
        turn.countedDown();
    }
}

// lockIviSession, the turn taken (a lock that failed keeps none) into taken.
ViStatus lockWithTurn(ViSession vi, ViBoolean* callerHasLock, TakenTurn& taken) noexcept {
    if (callerHasLock != nullptr && *callerHasLock != VI_FALSE) return Ivi_LockSession(vi, callerHasLock);
    SessionTurn* turn = vi != 0 ? takeTurn(vi, taken.generation) : nullptr;
    const ViStatus locked = Ivi_LockSession(vi, callerHasLock);
    if (turn != nullptr) {
        if (turn->depth == 1) turn->engineAnswered();
        if (locked < 0) {
            countDown(*turn);
            return locked;
        }
        // Locked for its caller, who keeps it after this call.
        if (callerHasLock != nullptr) turn->keptAcrossCalls();
        taken.turn = turn;
    }
    return locked;
}

}  // namespace

SessionObjects* heldSessionObjects(ViSession vi) noexcept {
    const LastTaken& last = lastTaken;
    if (vi == 0 || last.vi != vi || last.turn == nullptr ||
        !last.turn->heldBy(threadNumberOfCaller()) ||
        last.turn->generation.load(std::memory_order_acquire) != last.generation)
        return nullptr;
    return &last.turn->objects;
}

ViStatus lockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
    TakenTurn taken;
    return lockWithTurn(vi, callerHasLock, taken);
}

ViStatus lockIviSession(ViSession vi, TakenTurn& taken) noexcept {
    return lockWithTurn(vi, VI_NULL, taken);
}

ViStatus unlockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
    const bool engineUnlocks = callerHasLock == nullptr || *callerHasLock != VI_FALSE;
    const ViStatus unlocked = Ivi_UnlockSession(vi, callerHasLock);
    if (!engineUnlocks || vi == 0) return unlocked;
    uint64_t generation = 0;
    SessionTurn* turn = findTurn(vi, generation);
    if (turn != nullptr && turn->heldBy(threadNumberOfCaller())) countDown(*turn);
    return unlocked;
}

ViStatus unlockIviSession(ViSession vi, const TakenTurn& taken) noexcept {
    const ViStatus unlocked = Ivi_UnlockSession(vi, VI_NULL);
    SessionTurn* turn = taken.turn;
    if (turn != nullptr && turn->generation.load(std::memory_order_acquire) == taken.generation &&
        turn->heldBy(threadNumberOfCaller()))
        countDown(*turn);
    return unlocked;
}

void openSessionTurn(ViSession vi) noexcept {
    Turns& all = turns();
    const nVUAPAL000::ForkHeldLockEntry held(all.lock);
    try {
        for (auto held = all.retiredHeld.begin(); held != all.retiredHeld.end(); ++held) {
            if ((*held)->isFree()) {
                (*held)->nextFree = all.free;
                all.free = *held;
                all.retiredHeld.erase(held);
                break;
            }
        }
        SessionTurn* turn = all.free;
        if (turn != nullptr) {
            all.free = turn->nextFree;
        } else {
            turn = new SessionTurn();
            turn->nextMade = all.made;
            all.made = turn;
        }
        turn->objects.forgetAll();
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
    SessionTurn* turn = found->second;
    all.bySession.erase(found);
    turn->generation.fetch_add(1, std::memory_order_acq_rel);
    turn->objects.forgetAll();
    // Held by the disposing thread, or free; a thread that waits for the
    // engine's lock may hold it otherwise, and gives it back when that lock
    // fails. A waiter woken finds the turn retired and gives it back.
    if (turn->heldBy(threadNumberOfCaller())) {
        turn->giveBack(false);
    } else if (!turn->isFree()) {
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

// Every turn ever made is renewed: the free ones and the retired ones too,
// which the child's opens take as they stand.
void renewSessionTurnsInChild() noexcept {
    Turns& all = turns();
    all.lock.renewInChild();
    for (SessionTurn* turn = all.made; turn != nullptr; turn = turn->nextMade) turn->renewInChild();
    for (SessionTurn* turn : all.retiredHeld) {
        turn->nextFree = all.free;
        all.free = turn;
    }
    all.retiredHeld.clear();
}

}  // namespace vuscopecommon
