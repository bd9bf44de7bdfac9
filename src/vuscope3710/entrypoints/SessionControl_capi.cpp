// Exports of acquisition control and reset whose steps differ from the plain
// gate: no remote-session check, a recorded lock status, an abort first, a
// commit after, an interchange check, or no lock at all.
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/NoSessionError.h"

using namespace vuscopecommon;

namespace {

// Steps 3 to 6 of the gate after an entry the caller made.
template <typename Operation>
ViStatus finish(ViSession vi, ViStatus status, Operation&& operation) noexcept {
    runOperation(vi, status, operation);
    leaveSession(vi);
    return status;
}

// The gate with the class layer's interchange check before the operation.
template <typename Operation>
ViStatus interchangeCheckedGate(ViSession vi, const char* function, Operation&& operation) noexcept {
    ViStatus status = VI_SUCCESS;
    if (!enterSession(vi, status)) {
        leaveSession(vi);
        return status;
    }
    IviDavuv_InterchangeCheck(vi, function);
    return finish(vi, status, operation);
}

}  // namespace

ViStatus vuexportbodies::RequestPrivilege(ViSession vi, ViInt32 privilege) {
    ViStatus status = VI_SUCCESS;
    if (!lockSession(vi, status)) {
        leaveSession(vi);
        return status;
    }
    return finish(vi, status, [&](cvuDavuvBase& d) { return d.requestPrivilege(vi, privilege); });
}

ViStatus vuexportbodies::ResetDevice(ViSession vi) {
    ViStatus status = VI_SUCCESS;
    if (!lockSessionRecorded(vi, status) || !checkRemoteSession(vi, status)) {
        leaveSession(vi);
        return status;
    }
    return finish(vi, status, [&](cvuDavuvBase& d) { return d.resetDevice(vi); });
}

ViStatus vuexportbodies::reset(ViSession vi) {
    ViStatus status = VI_SUCCESS;
    if (!enterSession(vi, status)) {
        leaveSession(vi);
        return status;
    }
    vuDavuv3710_Abort(vi);
    return finish(vi, status, [&](cvuDavuvBase& d) { return d.reset(vi); });
}

ViStatus vuexportbodies::Disable(ViSession vi) {
    ViStatus status = VI_SUCCESS;
    if (lockSessionRecorded(vi, status) && checkRemoteSession(vi, status)) {
        vuDavuv3710_Abort(vi);
        if (mergeStatus(status, vuDavuv3710_reset(vi))) mergeStatus(status, vuDavuv3710_Commit(vi));
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::AdjustSampleClockRelativeDelay(ViSession vi, ViReal64 delay) {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status) && runOperation(vi, status, [&](cvuDavuvBase& d) {
            return d.adjustSampleClockRelativeDelay(vi, delay);
        })) {
        mergeStatus(status, vuDavuv3710_Commit(vi));
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::InitiateAcquisition(ViSession vi) {
    return interchangeCheckedGate(vi, "vuDavuv_InitiateAcquisition",
                                  [&](cvuDavuvBase& d) { return d.initiateAcquisition(vi); });
}

ViStatus vuexportbodies::ReadWaveformMeasurement(ViSession vi, ViConstString channel,
                                                 ViInt32 measFunction, ViInt32 maxTimeMilliseconds,
                                                 ViReal64* measurement) {
    return interchangeCheckedGate(vi, "vuDavuv_ReadWaveformMeasurement", [&](cvuDavuvBase& d) {
        return d.readWaveformMeasurement(vi, channel, measFunction, maxTimeMilliseconds,
                                         measurement);
    });
}

// No session lock, and no call into the driver object: without the lock a
// close on another thread may be deleting it. The object is only looked for,
// to tell a session without one (0xBFFA1190; for a closed session, the
// engine's error, recorded as the error of no session) from the fetch this
// driver does not support (0xBFFA0011, recorded).
ViStatus vuexportbodies::FetchNL(ViSession vi, ViConstString, ViReal64, ViInt32, ViReal64[],
                                 vu3710API_WaveformInfo[]) {
    ViStatus status = VI_SUCCESS;
    if (findDriverObject(vi, status) == nullptr) return recordIfNoSession(vi, status);
    Ivi_SetErrorInfo(vi, VI_FALSE, kFunctionNotSupported, 0, VI_NULL);
    return kFunctionNotSupported;
}
