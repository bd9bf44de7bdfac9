// Each open session's turn: the driver's own lock of the session, taken in
// front of the IVI engine's session lock and waited for outside the driver's
// fork gate. A call that holds a session across a long wait (a fetch waiting
// for its trigger, a caller between LockSession and UnlockSession) then keeps
// the other calls on that session waiting where a fork does not wait for them.
// The turn itself, its wait and its fairness: SessionTurn.h.
//   - A thread that holds a turn takes it again by its own count.
//   - A turn's holder that is itself still waiting for the engine's lock
//     (held by a thread that took it without the turn: the engine on its own
//     behalf, a caller of the engine's lock) is passed by, after a short
//     bounded wait, so that a thread holding the engine's lock never waits for
//     the turn of one that waits for it: those threads wait for the engine's
//     lock inside the gate, as every caller did before turns.
//   - A handle without a turn (a session being opened, one that no open of
//     this process made, a closed one) is locked by the engine alone.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "vuDavuvCommon/SessionObjects.h"

namespace vuscopecommon {

// Ivi_LockSession as every lock of the driver makes it: the session's turn
// first (unless *callerHasLock says the caller holds the lock already: then
// the engine alone answers), then the engine's lock; a turn taken is given
// back when the engine's lock fails. Returns the engine's status.
ViStatus lockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept;
// Ivi_UnlockSession, giving back a turn that the calling thread holds for vi
// once its count ends. Returns the engine's status.
ViStatus unlockIviSession(ViSession vi, ViBoolean* callerHasLock) noexcept;

class SessionTurn;
// The turn a lock took (null: none), with its generation then.
struct TakenTurn {
    SessionTurn* turn = nullptr;
    uint64_t generation = 0;
};
// The pair of a call that locks and unlocks within itself: lockIviSession(vi,
// VI_NULL), telling in taken the turn it took, and unlockIviSession(vi,
// VI_NULL), which gives that turn back without finding it again (nothing when
// the session's disposal retired it meanwhile).
ViStatus lockIviSession(ViSession vi, TakenTurn& taken) noexcept;
ViStatus unlockIviSession(ViSession vi, const TakenTurn& taken) noexcept;

// The copy of vi's hidden pointers kept by vi's turn (SessionObjects.h), when
// that turn is the one the calling thread took last and holds still; null
// otherwise. Takes no lock.
SessionObjects* heldSessionObjects(ViSession vi) noexcept;

// Gives vi a turn: an open that succeeded, before it hands vi out.
void openSessionTurn(ViSession vi) noexcept;
// Ends vi's turn at the session's disposal: a thread waiting for it finds
// no turn and asks the engine, which knows the session no more.
void retireSessionTurn(ViSession vi) noexcept;

// The fork handlers' part (ForkHandlers.cpp). The child, whose only thread is
// the forking one, finds every turn ever made free and slept for by none
// (its parent's sessions', which it forgets, and the free and retired ones
// that its own opens take).
void holdSessionTurnsForFork() noexcept;
void releaseSessionTurnsAfterFork() noexcept;
void renewSessionTurnsInChild() noexcept;

}  // namespace vuscopecommon
