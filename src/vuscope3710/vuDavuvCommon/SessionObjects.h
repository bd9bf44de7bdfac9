// What a session's turn remembers of the pointers the IVI engine keeps for the
// session in hidden attributes (its driver object, attribute handler and
// remote-session object), so that the calls of the thread holding the turn
// ask the engine for each once, not at every call.
//   - The engine's attributes stay what the pointers are: the copy holds a
//     value only as the engine answered it (VI_SUCCESS) or as it was written.
//   - Each of the three is written only through writeSessionObject, which
//     writes the engine's attribute and forgets the copy; the copy starts
//     empty whenever its turn serves a session anew (an open, a retirement,
//     a forked child).
//   - The copy is read and written only under the session's engine lock:
//     a read uses it only while the calling thread holds the session's turn
//     inside a call (so the turn is the session's, and no retirement comes
//     between); a write forgets it holding the engine's lock, which a turn's
//     holder waits for before it reads.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

enum class SessionObject : unsigned { DriverObject, AttributeHandler, RemoteSessionManager };

// The hidden attribute that holds which.
ViAttr attributeOf(SessionObject which) noexcept;

class SessionObjects {
  public:
    // The remembered value of which, when there is one.
    bool find(SessionObject which, ViAddr& value) const noexcept {
        if ((known_ & bit(which)) == 0) return false;
        value = values_[index(which)];
        return true;
    }
    void remember(SessionObject which, ViAddr value) noexcept {
        values_[index(which)] = value;
        known_ |= bit(which);
    }
    void forget(SessionObject which) noexcept { known_ &= ~bit(which); }
    void forgetAll() noexcept { known_ = 0; }

  private:
    static constexpr unsigned kCount = 3;
    static unsigned index(SessionObject which) noexcept { return static_cast<unsigned>(which); }
    static uint8_t bit(SessionObject which) noexcept { return static_cast<uint8_t>(1u << index(which)); }

    ViAddr values_[kCount] = {};
    uint8_t known_ = 0;
};

// Reads which for vi (the caller holds vi's engine lock) into value: from the
// copy of vi's turn when the calling thread holds that turn and the copy
// knows it, else Ivi_GetAttributeViAddr(vi, channel, ...), whose answer the
// copy keeps when it is VI_SUCCESS. Returns the engine's status (VI_SUCCESS
// from the copy).
ViStatus readSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                           ViAddr& value) noexcept;

// Ivi_SetAttributeViAddr(vi, channel, attribute of which, flags, value), then
// the copy of vi's turn forgets which (the caller holds vi's engine lock, or
// vi has no turn yet). Returns the engine's status.
ViStatus writeSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                            ViInt32 flags, ViAddr value) noexcept;

}  // namespace vuscopecommon
