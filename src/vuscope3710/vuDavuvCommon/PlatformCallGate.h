// The driver's fork gate (support/vuapal/ForkGate.h, the library's
// libraryForkGate). Every exported function of the library passes it for its
// whole duration: the exports are generated from entrypoints/Exports.table,
// each around its body, the hand-written ones included. So does every thread
// of the driver's own that calls a platform library (the
// system-configuration framework's creation thread; a close from an exit
// handler goes through the exported close). So every call of the driver into
// a platform library (the IVI engine's calls on open sessions among them),
// and every lock that the driver or the C and C++ runtimes take on its
// behalf, is made inside it. The fork handlers hold it alone, first of the
// driver's locks and before the auxiliary and device libraries' gates
// (ForkHandlers.cpp): a fork waits until no call is inside.
// An export called by the thread that holds the gate for a fork (from the
// driver's prepare handler until its parent or child handler ran: a fork
// handler of the program or of a library, registered before the driver was
// loaded) is refused at its entry, before the gate and any lock, with
// kCalledFromForkHandler (DriverStatusCodes.h): that thread holds every lock
// of the driver's fork order, and the platform libraries' handlers hold
// theirs, so the export would wait for itself. The two exports that take no
// lock (the table's lockfree rows) run. The driver's own passes in its fork
// handlers pass by count.
// A thread already inside passes again by its own count (a platform call
// inside an export, an export reached from another); any number of threads
// pass together, and a passer is never kept out by a fork that waits for
// another passer. A thread enters it (rather than passing again) holding no
// lock of the driver's fork order. It leaves it only while it blocks
// (OutsideDriverGate), holding no other lock of the driver's order: around
// its calls into the device library that wait (a fetch, a device session's
// close), the pauses of a wait for an acquisition, a cross-process mutex's
// wait for another process and the pauses of its bounded tries for the
// in-process part, and the waits for another process's answer. Its session's
// own locks may stay held then: a child forgets its parent's sessions. A
// session's lock that another call holds is waited for as the session's turn
// (SessionTurns.h), in bounded steps outside; the engine's own lock is taken
// inside, once the turn is held.
#pragma once

#include "ivi.h"
#include "support/vuapal/ForkGate.h"

namespace vuscopecommon {

// Inside the gate for its lifetime (a pass by count when already inside).
using PlatformCall = nVUAPAL000::ForkGatePass;

// Whether an export's caller holds the gate for a fork: the export returns
// kCalledFromForkHandler at once (generated at each export's entry).
inline bool calledFromForkHandler() noexcept {
    return nVUAPAL000::ForkGate::callerHoldsForFork();
}

// Outside the gate for its lifetime, around a blocking wait (stays inside
// when the thread holds another lock of the driver's fork order).
using OutsideDriverGate = nVUAPAL000::OutsideForkGate;

// The engine's disposal of a session (Ivi_Dispose), with the session's lock
// taken before.
ViStatus disposeIviSession(ViSession vi) noexcept;

// The fork handlers' part (ForkHandlers.cpp): closes the gate once every
// thread inside has left, opens it again, and in the child makes it afresh.
void holdDriverGateForFork() noexcept;
void releaseDriverGateAfterFork() noexcept;
void renewDriverGateInChild() noexcept;

// A test seam: called by each thread that has just entered the gate (not one
// passing again by its count), none when null.
void setPlatformCallEntryHook(void (*hook)()) noexcept;

}  // namespace vuscopecommon
