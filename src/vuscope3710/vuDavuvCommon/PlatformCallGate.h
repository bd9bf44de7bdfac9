// The driver's fork gate (support/vuapal/ForkGate.h, the library's
// libraryForkGate): every exported function
// of the library passes it for its whole duration (the generated exports,
// hand-written bodies included, entrypoints/Exports.table), and so does every
// thread of the driver's own that calls a platform library (the
// system-configuration framework's creation thread, a close from an exit
// handler through the exported close). So every call of the driver into a
// platform library, the IVI engine's calls on open sessions among them, and
// every lock the driver or the C and C++ runtimes take on its behalf, is made
// inside it. The fork handlers hold it alone across a fork, first of the
// driver's locks and before the auxiliary and device libraries' gates
// (ForkHandlers.cpp): a fork waits until no call is inside, and a child never
// finds a lock held by a thread it does not have.
// A thread already inside passes again by its own count; any number of
// threads pass together, and a passer is never kept out by a fork that waits
// for another passer. A thread enters it (rather than passing again) holding
// no lock of the driver's fork order. It leaves it only while it blocks
// (OutsideDriverGate): in bounded steps of a wait for its session's lock
// that another call holds, around the device library's calls that wait for a
// trigger or for a session's other users, while it waits for a cross-process
// lock or for another process's answer, and around a wait for an
// acquisition; then it holds no process-wide lock of the driver (its
// session's own locks may stay held: a child forgets its parent's sessions).
#pragma once

#include "ivi.h"
#include "support/vuapal/ForkGate.h"

namespace vuscopecommon {

// Inside the gate for its lifetime (a pass by count when already inside).
using PlatformCall = nVUAPAL000::ForkGatePass;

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
