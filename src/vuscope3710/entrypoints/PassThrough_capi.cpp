// Exports that hand the call to the IVI engine with little added: attribute
// invalidation, session locks, coercion and interchange records, and the
// reset that also applies the default setup. The engine's error for a handle
// that names no open session is recorded as the error of no session.
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/NoSessionError.h"
#include "vuStatus.h"
#include "vuDavuvCommon/SessionTurns.h"

using namespace vuscopecommon;

namespace {

// Elaborations of a null record buffer.
constexpr int kNullCoercionRecord = 3179;
constexpr int kNullInterchangeWarning = 3180;
// The buffer's one-based parameter position.
constexpr ViInt32 kBufferPosition = 3;

// A non-zero engine status is kept as the session's error information (that
// of no session when vi names none).
ViStatus recorded(ViSession vi, ViStatus status) noexcept {
    return status != VI_SUCCESS ? recordOnSessionOrNone(vi, status) : status;
}

}  // namespace

ViStatus vuexportbodies::InvalidateAllAttributes(ViSession vi) {
    return recordIfNoSession(vi, Ivi_InvalidateAllAttributes(vi));
}

ViStatus vuexportbodies::LockSession(ViSession vi, ViBoolean* callerHasLock) {
    return recordIfNoSession(vi, lockIviSession(vi, callerHasLock));
}

ViStatus vuexportbodies::UnlockSession(ViSession vi, ViBoolean* callerHasLock) {
    return recordIfNoSession(vi, unlockIviSession(vi, callerHasLock));
}

ViStatus vuexportbodies::ClearInterchangeWarnings(ViSession vi) {
    return recordIfNoSession(vi, Ivi_ClearInterchangeWarnings(vi));
}

ViStatus vuexportbodies::ResetInterchangeCheck(ViSession vi) {
    return recordIfNoSession(vi, Ivi_ResetInterchangeCheck(vi));
}

ViStatus vuexportbodies::GetNextCoercionRecord(ViSession vi, ViInt32 bufferSize, ViChar record[]) {
    ViStatus lock = VI_SUCCESS;
    if (!lockSessionRecorded(vi, lock)) {
        leaveSession(vi);
        return lock;
    }
    const ViStatus status =
        record == nullptr && bufferSize != 0
            ? vumxlDavuvElaborations::reportNullArgument(vi, kBufferPosition, kNullCoercionRecord)
            : recorded(vi, Ivi_GetNextCoercionString(vi, bufferSize, record));
    leaveSession(vi);
    if (status < 0) return status;
    return lock != VI_SUCCESS ? lock : status;
}

// No lock: the engine serialises its own interchange list.
ViStatus vuexportbodies::GetNextInterchangeWarning(ViSession vi, ViInt32 bufferSize,
                                                   ViChar warning[]) {
    if (warning == nullptr && bufferSize != 0) {
        return vumxlDavuvElaborations::reportNullArgument(vi, kBufferPosition,
                                                          kNullInterchangeWarning);
    }
    return recorded(vi, Ivi_GetNextInterchangeCheckString(vi, bufferSize, warning));
}

ViStatus vuexportbodies::ResetWithDefaults(ViSession vi) {
    ViStatus status = VI_SUCCESS;
    if (lockSession(vi, status) && mergeStatus(status, vuDavuv3710_reset(vi))) {
        mergeStatus(status, Ivi_ApplyDefaultSetup(vi));
    }
    leaveSession(vi);
    return status;
}
