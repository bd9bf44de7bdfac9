/* The driver's session exports: open, IVI initialisation, close and the
 * calibration sessions. Every function returns a ViStatus: 0, a warning
 * (positive) or an error (negative, also recorded in the IVI error
 * information of the session, or of no session when none exists). */
#ifndef VU_SESSION_EXPORTS_H
#define VU_SESSION_EXPORTS_H

#include <stdint.h>

#include "ivi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a session on resourceName with the IVI option string (Simulate,
 * RangeCheck, QueryInstrStatus, Cache, DriverSetup). *newVi receives the
 * session, 0 after a failure, which leaves nothing open. 0xBFFA000F null
 * newVi; 0xBFFA402F simulated model, or board type of the model, unknown; 0xBFFA402E the
 * device is held by a session that may not coexist; 0xBFFA004C a bad
 * DriverSetup value; -52005 the generic scope library cannot be bound. */
ViStatus vuDavuv3710_InitWithOptions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                     ViConstString optionString, ViSession* newVi);
/* Closes the session and everything it holds; the session is always disposed
 * (the first error met is returned). */
ViStatus vuDavuv3710_close(ViSession vi);
/* Initialises the session's driver object and the auxiliary state;
 * 0xBFFA1190 without driver object, 0xBFFA4038 when it is initialised
 * already. */
ViStatus vuDavuv3710_IviInit(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                             ViSession vi);
/* Releases the auxiliary state and closes and deletes the driver object;
 * vi 0 gives 0. */
ViStatus vuDavuv3710_IviClose(ViSession vi);
/* The driver object's initialisation with bitfilePath as the bitfile (no
 * session lock); 0xBFFA1190 without driver object. */
ViStatus vuDavuv3710_IviInitWithExtensions(ViRsrc resourceName, ViBoolean idQuery,
                                           ViBoolean reset, ViSession vi,
                                           ViConstString bitfilePath);
/* Opens a calibration session (with a reset) and starts the calibration; this
 * device has none: 0xBFFA0011, and no session is left. */
ViStatus vuDavuv3710_CalStart(ViRsrc resourceName, ViConstString password, ViSession* newVi);
/* Ends a calibration session and disposes it; this device: 0xBFFA0011. */
ViStatus vuDavuv3710_CalEnd(ViSession vi, ViInt32 action);

/* The graphical environment's forms: the host language; they return the
 * status of the call they wrap, and a non-zero one also fills
 * (errorTextSize, errorText) with the error text of no session, as
 * vuDavuv3710_GetError does. */
ViStatus vuDavuv3710_WSInitWithOptions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                       ViConstString optionString, ViSession* newVi,
                                       int32_t errorTextSize, char* errorText);
ViStatus vuDavuv3710_WSClose(ViSession vi, int32_t errorTextSize, char* errorText);
ViStatus vuDavuv3710_WSCalStart(ViRsrc resourceName, ViConstString password, ViSession* newVi,
                                int32_t errorTextSize, char* errorText);

#ifdef __cplusplus
}
#endif

#endif /* VU_SESSION_EXPORTS_H */
