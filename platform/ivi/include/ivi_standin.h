/*
 * Control functions of the IVI engine stand-in (not part of the engine's
 * interface): tests seed attribute values, register logical names, force the
 * result of the next call of an engine function and read the call log.
 * Available when VU_IVI_STANDIN is defined.
 */
#ifndef VU_IVI_STANDIN_H
#define VU_IVI_STANDIN_H

#include "ivi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the ViInt32 attribute of session vi, adding it (no callbacks, flags 0)
 * when the session lacks it; a handle that names no session becomes a bare
 * session of that handle. The write bypasses flags, checks and callbacks. */
IVI_FUNC void IviStandIn_SetAttributeViInt32(ViSession vi, ViAttr attributeId, ViInt32 value);

/* Forgets every session, logical name, forced result and logged call, and the
 * calling thread's error information, and turns recording off. The load count
 * stays. */
IVI_FUNC void IviStandIn_Reset(void);

/* Times the library was loaded into this process (its initialiser ran). */
IVI_FUNC int IviStandIn_LoadCount(void);

/* The next call of the engine function named `function` returns `status`
 * without doing anything else; later calls behave normally again. Only
 * functions whose result is a ViStatus can be forced. */
IVI_FUNC void IviStandIn_SetNextResult(const char* function, ViStatus status);
/* As IviStandIn_SetNextResult, for the next call of `function` on attribute
 * `attributeId` only; it takes precedence over a force of the function alone. */
IVI_FUNC void IviStandIn_SetNextResultForAttribute(const char* function, ViAttr attributeId,
                                                   ViStatus status);

/* Recording (off until a test turns it on): while it is on, every engine call
 * is counted and logged; while it is off, nothing is kept and the engine's
 * calls cost nothing beyond their own work. */
IVI_FUNC void IviStandIn_SetRecording(ViBoolean on);

/* Calls of the engine function named `function` recorded since the last
 * reset. */
IVI_FUNC int IviStandIn_CallCount(const char* function);

/* One logged engine call. Fields that the function does not take are 0 or "". */
typedef struct {
    char function[64];
    ViSession vi;
    ViAttr attributeId;
    ViInt32 optionFlags;
    char channelName[64];
    char value[128]; /* the written value as text, when the call writes one */
} IviStandInCall;

/* Number of engine calls logged since the last reset while recording was on
 * (the log keeps the first IVI_STANDIN_CALL_LOG_CAPACITY of them; counts go
 * on beyond). */
#define IVI_STANDIN_CALL_LOG_CAPACITY 100000
IVI_FUNC int IviStandIn_CallLogSize(void);
/* Copies logged call `index` (0 = the oldest); VI_FALSE when there is none. */
IVI_FUNC ViBoolean IviStandIn_CallLogEntry(int index, IviStandInCall* call);

/* Makes Ivi_GetInfoFromResourceName resolve `logicalName` to `resourceName`
 * with `optionString` (the name is compared without regard to case). */
IVI_FUNC void IviStandIn_AddLogicalName(const char* logicalName, const char* resourceName,
                                        const char* optionString);

/* Number of sessions that exist. */
IVI_FUNC int IviStandIn_SessionCount(void);

/* Number of threads queued for the lock of session vi (asleep, or woken and
 * not yet holding it); 0 when vi names no session. A test hook: a test waits
 * for one thread to queue before it starts the next, so that threads queue in
 * a known order. */
IVI_FUNC int IviStandIn_LockQueueLength(ViSession vi);

/* Number of places in the line of threads spinning for the lock of session
 * vi (a place whose thread left the line before its turn counts until the
 * turn passes it); 0 when vi names no session. A test hook: a test waits for
 * a thread to spin before it releases the lock. */
IVI_FUNC int IviStandIn_LockSpinLineLength(ViSession vi);

/* Sets, for every session lock from now on, how long a thread that finds the
 * lock held spins while the line does not move before it sleeps, and how long
 * the first spinner lets other threads take the lock before it claims it, in
 * nanoseconds; 0 or less restores the default (8000 and 2000). A test hook:
 * a test keeps a thread spinning, or makes spinners leave the line often. */
IVI_FUNC void IviStandIn_SetLockSpinTimes(ViInt64 spinNanoseconds, ViInt64 headWaitNanoseconds);

/* Makes hook (null: none) run inside every creation of a session
 * (Ivi_SpecificDriverNew) and every disposal (Ivi_Dispose), with the lock
 * of the engine's session table held. A test hook: a test parks a thread
 * inside the engine's open or close (the hook returns when the test lets it)
 * to see what a fork meanwhile leaves a child. */
IVI_FUNC void IviStandIn_SetRegistryHook(void (*hook)(void));

/* Makes hook (null: none) run inside every look-up of a session in the
 * engine's session table (a call on a handle other than the one the calling
 * thread used last), with the table's lock held. A test hook, as
 * IviStandIn_SetRegistryHook. */
IVI_FUNC void IviStandIn_SetRegistryFindHook(void (*hook)(void));

#ifdef __cplusplus
}
#endif

#endif /* VU_IVI_STANDIN_H */
