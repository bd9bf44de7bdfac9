// The driver's record of the sessions that its opens made, each with the
// process that opened it. A process forked from that one inherits the
// sessions with their engine memory, whose locks a thread of the parent may
// have held at the fork: there a close only forgets the session in this
// record and makes no call to the engine.
#pragma once

#include <atomic>

#include "ivi.h"

namespace vuscopecommon {

// Notes a session that an open of this process made.
void noteOpenedSession(ViSession vi) noexcept;
// Drops the note of a session that this process closes.
void dropOpenedSession(ViSession vi) noexcept;

enum class Inheritance { kNotInherited, kForgotten, kForgottenBefore };
// For a session that this process inherited at a fork: forgets it
// (kForgotten), or tells that it was forgotten already (kForgottenBefore);
// kNotInherited for every other handle.
Inheritance forgetIfInherited(ViSession vi) noexcept;
// Set (and never cleared) once this process has forgotten a session: until
// then, a call asks nothing under the record's lock.
extern constinit std::atomic<bool> anyForgottenSession;
// Whether vi is among the sessions forgotten, asked under the record's lock.
bool wasForgottenAmongOthers(ViSession vi) noexcept;
// True for an inherited session that this process has forgotten: a call on
// it is a call on an unknown handle.
inline bool wasForgotten(ViSession vi) noexcept {
    return anyForgottenSession.load(std::memory_order_acquire) && wasForgottenAmongOthers(vi);
}

// The fork handlers' part (ForkHandlers.cpp).
void holdOpenedSessionsForFork() noexcept;
void releaseOpenedSessionsAfterFork() noexcept;
void renewOpenedSessionsInChild() noexcept;

}  // namespace vuscopecommon
