// A driver session's life: the open sequence behind the init exports (IVI
// session, hidden attributes, product code, registration in the session table,
// remote-session object, driver object, identification attributes), the IVI
// initialisation and close of the driver object, the close that undoes it all,
// and the calibration sessions.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

inline constexpr ViAttr kIviSimulatedAttribute = 1100140;
// Session kinds of openSession.
inline constexpr int16_t kOrdinarySession = 0;
inline constexpr int16_t kCalibrationSession = 1;

// Opens a session of kind on resourceName. *language (may be null: 0) is the
// language of errors before the session exists and receives the session's.
// After a failure no IVI session, device session or table entry is left and
// *newVi is 0. opening is the session whose open runs this one (its
// accessory's), VI_NULL for none: its registration never closes that session,
// and a conflict with it refuses this open (0xBFFA402E).
ViStatus openSession(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                     ViConstString optionString, ViSession* newVi, int32_t* language, int16_t kind,
                     ViSession opening = VI_NULL);
// Initialises the session's driver object (device session, tables) and the
// auxiliary library's state for the session, under the session lock.
ViStatus iviInit(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
// The driver object's initialisation with the caller's bitfile path, under the
// session lock.
ViStatus iviInitWithExtensions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                               ViSession vi, ViConstString bitfilePath);
// Opens the accessory session asked for by the "Accessory" tag.
ViStatus openAccessorySession(ViSession vi, const char* accessoryResource);

// Closes the session: accessory, auxiliary state, driver object, remote-session
// object, table entry; the IVI session is always disposed. The remote-session
// object is taken while the session is locked, so that of two concurrent
// closes (the user's and the auto-close watcher's) exactly one frees it.
// In a process forked from the one that opened it, the session is only
// forgotten (0; 0xBFFA1190 once forgotten) and no engine call is made on it.
// A session that another close has taken (under the session's lock) gives
// 0xBFFA1190 to every later close, as does its IVI close.
ViStatus closeSession(ViSession vi);
// A test's hook: run by closeSession on its thread with the session, after
// the session's lock is released and before its table entry is removed.
void setAfterCloseUnlockedHookForTesting(void (*hook)(ViSession)) noexcept;
// Releases the auxiliary state and closes and deletes the driver object, under
// the session lock; a session without driver object gives 0, one that cannot
// be locked (disposed) the lock's status.
ViStatus iviClose(ViSession vi);
ViStatus closeAccessorySession(ViSession vi);

// Calibration sessions: the driver supports none (its calibration start is the
// default operation, which only refuses). openCalibrationSession refuses with
// 0xBFFA0011 and a text on no session (in the language *language names, as
// an open's errors) before anything is looked up, registered or opened, and
// sets *newVi (when not null) to 0.
ViStatus openCalibrationSession(ViRsrc resourceName, ViConstString password, ViSession* newVi,
                                int32_t* language);
ViStatus calEnd(ViSession vi, ViInt32 action);
ViStatus endCalibrationSession(ViSession vi, ViInt32 action);

// Installs the engine's functions and the driver object's calibration start in
// the session helpers' table, and closeSession as the close function of the
// session table. Run at load.
void installSessionServices() noexcept;

}  // namespace vuscopecommon
