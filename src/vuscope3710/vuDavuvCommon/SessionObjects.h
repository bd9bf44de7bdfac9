// What a session's turn remembers of the pointers the IVI engine keeps for the
// session in hidden attributes (its driver object, attribute handler and
// remote-session object), so that the calls of the thread holding the turn
// ask the engine for each once, not at every call.
//   - The engine's attributes stay what the pointers are: the copy holds a
//     value only as the engine answered it (VI_SUCCESS), and only until any
//     session's pointer is written: each of the three is written only through
//     writeSessionObject, which writes the engine's attribute and then counts
//     the write, and a value remembered before the count moved is not used.
//     The copy also starts empty whenever its turn serves a session anew (an
//     open, a retirement, a forked child).
//   - The copy is read and filled only by the thread that holds the
//     session's turn, inside a call, under the session's engine lock (so the
//     turn is the session's, and no retirement comes between). A write of the
//     session's pointers needs that lock too: a turn's holder sees its count.
//     It is emptied only where no holder reads it: an open gives it a free
//     turn, a retirement holds the engine lock and moves the turn's
//     generation first, a forked child has one thread.
//   - No lock is taken for the copy or the count: a call that holds the
//     engine's lock may read and write them.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

enum class SessionObject : unsigned { DriverObject, AttributeHandler, RemoteSessionManager };

// The hidden attribute that holds which.
ViAttr attributeOf(SessionObject which) noexcept;

class SessionObjects {
  public:
    // The value of which remembered while the writes counted writes (the
    // count when its read began), when there is one.
    bool find(SessionObject which, uint64_t writes, ViAddr& value) const noexcept {
        if (writes != writes_ || (known_ & bit(which)) == 0) return false;
        value = values_[index(which)];
        return true;
    }
    // Remembers value, read while the writes counted writes; what was
    // remembered at another count is forgotten.
    void remember(SessionObject which, uint64_t writes, ViAddr value) noexcept {
        if (writes != writes_) {
            known_ = 0;
            writes_ = writes;
        }
        values_[index(which)] = value;
        known_ |= bit(which);
    }
    void forgetAll() noexcept { known_ = 0; }

  private:
    static constexpr unsigned kCount = 3;
    static unsigned index(SessionObject which) noexcept { return static_cast<unsigned>(which); }
    static uint8_t bit(SessionObject which) noexcept { return static_cast<uint8_t>(1u << index(which)); }

    ViAddr values_[kCount] = {};
    uint64_t writes_ = 0;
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
// the write is counted: no copy remembered before it answers again (the
// caller holds vi's engine lock, or vi has no turn yet). Returns the engine's
// status.
ViStatus writeSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                            ViInt32 flags, ViAddr value) noexcept;

}  // namespace vuscopecommon
