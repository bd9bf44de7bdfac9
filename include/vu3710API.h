/*
 * Device API of the vu3710 digitizer (libvu3710api).
 *
 * Every status-taking function returns an int32_t code (< 0 error, > 0
 * warning, 0 success) and takes a vuStatus* last, which may be NULL:
 *   - a status already holding an error is returned unchanged and nothing runs;
 *   - with a status, an error and its JSON context go into it;
 *   - without one, the error is kept in the session's error store (or the
 *     global store for handle 0, unknown handles, opens and closes) and read
 *     with vu3710API_getLastErrorJSON.
 * Common codes: 0xBFFA1190 unknown or closed handle; 0xBFFA000F null pointer
 * argument (the error text names the argument under "kUsageTypeParameterName",
 * for example "value" or "buffers[3]") or bad options value; 0xBFFA000C
 * unknown attribute; 0xBFFA0014 attribute of another value type; 0xBFFF003C
 * out of memory; 0xBFFA4001 internal software error.
 *
 * Fork handlers: a function called from a fork handler while the library is
 * held for the fork (a pthread_atfork handler registered before the library
 * was loaded, by the program or by a library initialised before it: its
 * prepare handler, or its parent or child handler) returns at once
 *   0xBFFA403A "A function of the device library was called from a fork
 *              handler while the device library is held for the fork ..."
 * having done nothing: the code goes into the status when one is given (an
 * error already there is returned unchanged), its json text emptied to "{}"
 * in place; no error store is written. vu3710API_getLastErrorJSON then
 * returns 0 and copies nothing, vu3710API_clearLastError clears nothing and
 * vuxlator_exported_create returns NULL. Handlers registered after the
 * library was loaded call it freely.
 *
 * Attributes: vuDavuv3710Attributes.h gives every identifier with its value
 * type and the functions that read and write it, and the values of the
 * enumerated attributes as VUSCOPE_VAL_* constants (for example
 * VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER,
 * VUSCOPE_VAL_TRIGGER_TYPE_EDGE).
 */
#ifndef VU3710API_H
#define VU3710API_H

#include <stdbool.h>
#include <stdint.h>

#include "vuDavuv3710Attributes.h"
#include "vuStatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a fetch tells of one fetch-selected channel of one record, 64 bytes. */
typedef struct vu3710API_WaveformInfo {
    double absoluteStartTime; /* seconds: the first sample's time on the
                               * device's time count; the simulated device
                               * keeps no such time and gives 0 for every
                               * record */
    double relativeStartTime; /* seconds from the record's reference point: the
                               * trigger, moved later by the trigger delay
                               * (VUSCOPE_ATTR_TRIGGER_DELAY_TIME) on a module
                               * and on the board model; the simulated device
                               * applies no delay. The driver's
                               * VUSCOPE_ATTR_ACQUISITION_START_TIME counts
                               * from the trigger event instead, the delay
                               * included. */
    double sampleInterval;    /* seconds */
    int32_t sampleCount;      /* samples written for this channel and record */
    uint32_t padding;
    double offset; /* scaled value = raw * gain + offset (0 for scaled doubles) */
    double gain;   /* (1 for scaled doubles) */
    double reserved0;
    double reserved1;
} vu3710API_WaveformInfo;

/* Session attributes of the device library beside those of the attribute
 * table (vuDavuv3710Attributes.h). */
#define VUSCOPE_ATTR_BUILDER_TREE 1150263
#define VUSCOPE_ATTR_DRIVER_VERSION 1150513
#define VUSCOPE_ATTR_IS_PROBE_COMP_ON 1150066

/* Opens a session on real hardware: opens the FPGA session on resourceName
 * (downloading the bitfile: a file name in the installed bitfile directory
 * <data root>/vu-scope/bitfiles, bare or as "<model directory>/<file name>",
 * when forced or when the board's clocking is not configured), reads the
 * device's calibration and initialises the board. *handle receives the new
 * handle (0 on failure); nothing stays open after a failure. Codes:
 * 0xBFFA000F null handle pointer or resource name, 0xBFFA402E resource
 * already open (names compared ignoring case), 0xBFFA9184 unknown product
 * code, 0xBFFA9095/0xBFFA9063 corrupt external/self calibration,
 * 0xBFFA830E/0xBFFA830C/0xBFFA8308 board status checks (warm-up not done,
 * fault bit, DRAM not ready), the FPGA interface library's status when it
 * refuses a step (-61001 to -61008, passed on unchanged; the driver reports
 * them as 0xBFFA4001), -52006 when this build lacks a part the board needs. */
int32_t vu3710API_OpenSession(const char* ioResourceDescriptor, const char* resourceName,
                              const char* deviceName, const char* bitfilePath,
                              bool forceBitfileDownload, int32_t productCode,
                              unsigned long* handle, int32_t callerSession, vuStatus* status);
/* Opens a session on the simulated device; resourceName is also its device
 * name. Codes as vu3710API_OpenSession. */
int32_t vu3710API_OpenSimulatedSession(const char* ioResourceDescriptor, const char* resourceName,
                                       int32_t productCode, unsigned long* handle,
                                       int32_t callerSession, vuStatus* status);
/* The check of both opens alone, which a caller runs before it takes the
 * device from another process: 0 (or the incoming warning) when no session
 * of this process has resourceName open (a forked child's inherited sessions
 * are its parent's and do not count), 0xBFFA402E when one has, 0xBFFA000F
 * for a null resource name. */
int32_t vu3710API_CheckResourceNotOpen(const char* resourceName, vuStatus* status);
/* Closes a session after the calls still using it have finished. In a forked
 * child, a session inherited from the parent is only forgotten (its handle
 * becomes unknown there): nothing of the device is touched, and the parent's
 * session goes on.
 * 0xBFFA1190 for an unknown or already closed handle. */
int32_t vu3710API_CloseSession(unsigned long handle, vuStatus* status);

/* Reads a string attribute with options (0 current, 1 desired, 2 default) into
 * buffer of size bytes. Returns length + 1 when buffer is NULL, size is 0 or
 * the text does not fit (then cut to size - 1 characters and a NUL); else 0
 * (or the incoming warning), or an error code. */
int32_t vu3710API_GetAttributeWithOptionsString(unsigned long handle, const char* channel,
                                                int32_t attributeId, int32_t options,
                                                char* buffer, unsigned long size,
                                                vuStatus* status);
/* vu3710API_GetAttributeWithOptionsString with options 0. */
int32_t vu3710API_GetAttributeString(unsigned long handle, const char* channel,
                                     int32_t attributeId, char* buffer, unsigned long size,
                                     vuStatus* status);
/* Writes a string attribute; 0xBFFA000F for a NULL value. */
int32_t vu3710API_SetAttributeString(unsigned long handle, const char* channel,
                                     int32_t attributeId, const char* value, vuStatus* status);

/* Typed reads with options (0 current, 1 desired, 2 default; other values
 * 0xBFFA000F), plain reads (options 0) and writes. A NULL or empty channel
 * addresses the session-wide attribute. A NULL output gives 0xBFFA000F. */
int32_t vu3710API_GetAttributeWithOptionsBoolean(unsigned long handle, const char* channel,
                                                 int32_t attributeId, int32_t options,
                                                 bool* value, vuStatus* status);
int32_t vu3710API_GetAttributeBoolean(unsigned long handle, const char* channel,
                                      int32_t attributeId, bool* value, vuStatus* status);
int32_t vu3710API_SetAttributeBoolean(unsigned long handle, const char* channel,
                                      int32_t attributeId, bool value, vuStatus* status);
int32_t vu3710API_GetAttributeWithOptionsDouble(unsigned long handle, const char* channel,
                                                int32_t attributeId, int32_t options,
                                                double* value, vuStatus* status);
int32_t vu3710API_GetAttributeDouble(unsigned long handle, const char* channel,
                                     int32_t attributeId, double* value, vuStatus* status);
int32_t vu3710API_SetAttributeDouble(unsigned long handle, const char* channel,
                                     int32_t attributeId, double value, vuStatus* status);
int32_t vu3710API_GetAttributeWithOptionsInt64(unsigned long handle, const char* channel,
                                               int32_t attributeId, int32_t options,
                                               int64_t* value, vuStatus* status);
int32_t vu3710API_GetAttributeInt64(unsigned long handle, const char* channel,
                                    int32_t attributeId, int64_t* value, vuStatus* status);
int32_t vu3710API_SetAttributeInt64(unsigned long handle, const char* channel,
                                    int32_t attributeId, int64_t value, vuStatus* status);
int32_t vu3710API_GetAttributeWithOptionsInt32(unsigned long handle, const char* channel,
                                               int32_t attributeId, int32_t options,
                                               int32_t* value, vuStatus* status);
int32_t vu3710API_GetAttributeInt32(unsigned long handle, const char* channel,
                                    int32_t attributeId, int32_t* value, vuStatus* status);
int32_t vu3710API_SetAttributeInt32(unsigned long handle, const char* channel,
                                    int32_t attributeId, int32_t value, vuStatus* status);
/* Pointer-sized reads (current value only) and writes. */
int32_t vu3710API_GetAttributeUIntPtr(unsigned long handle, const char* channel,
                                      int32_t attributeId, uintptr_t* value, vuStatus* status);
int32_t vu3710API_SetAttributeUIntPtr(unsigned long handle, const char* channel,
                                      int32_t attributeId, uintptr_t value, vuStatus* status);
/* Returns an attribute to its default. */
int32_t vu3710API_ResetAttribute(unsigned long handle, const char* channel, int32_t attributeId,
                                 vuStatus* status);
/* *state: 1, 2, 4 or 8. */
int32_t vu3710API_GetSessionState(unsigned long handle, int32_t* state, vuStatus* status);
/* Verifies the settings and writes them to the hardware. A failure on
 * hardware that lost its configuration leaves the session uncommitted.
 * While the acquisition initiated last is held (every setting its samples
 * depend on holds the value in force it had at that initiate, and the
 * hardware kept its configuration), the hardware holds these settings
 * already: nothing is written, since a write would cost the acquisition's
 * samples. Otherwise the commit ends that acquisition, and setting the
 * values back afterwards does not bring it back.
 * Codes: 0xBFFA0010 a setting out of range or in conflict with another (the
 * error text names the attributes and the values allowed), 0xBFFA8319 to
 * 0xBFFA8325 a setting the device's capabilities refuse, 0xBFFA40B8 lockstep
 * with an unsuitable clock source, 0xBFFA83xx a configuration step of the
 * hardware failed, 0xBFFA1190, 0xBFFA4001, 0xBFFF003C. */
int32_t vu3710API_Commit(unsigned long handle, vuStatus* status);
/* Returns the session to the uncommitted state and ends the acquisition
 * initiated last (a fetch of it then returns 0xBFFA402A, whatever the
 * settings); the next commit writes every setting again. */
int32_t vu3710API_Uncommit(unsigned long handle, vuStatus* status);
/* Starts an acquisition (committing first when needed). Codes: those of
 * vu3710API_Commit, 0xBFFA4009 an acquisition is already running, the
 * hardware's status codes when the board reports a fault. */
int32_t vu3710API_Initiate(unsigned long handle, vuStatus* status);
/* Stops a running acquisition; the session returns to the committed state. */
int32_t vu3710API_Abort(unsigned long handle, vuStatus* status);
/* Reads the samples the fetch attributes select into the caller's buffers.
 *
 * Which data: records VUSCOPE_ATTR_FETCH_RECORD_NUMBER on (count
 * VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1 every record to the last), of each
 * fetch-selected channel (channel attribute VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED;
 * no channel is selected by default, and a fetch then returns 0 and writes
 * nothing), VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES samples (-1 the record
 * length; a larger count takes the record length, so a fetch never returns
 * more than VUSCOPE_ATTR_HORZ_RECORD_LENGTH samples of a record, also at the
 * reference position 100 %) from VUSCOPE_ATTR_FETCH_OFFSET samples after the point
 * VUSCOPE_ATTR_FETCH_RELATIVE_TO names (VUSCOPE_VAL_FETCH_RELATIVE_TO_*).
 * Every sample comes from the record: its VUSCOPE_ATTR_HORZ_RECORD_LENGTH
 * samples from its first pretrigger sample, which is also where a fetch
 * relative to the start counts from (with finite samples); the most recent
 * sample of a record written to its end is its last. A start before the
 * record's first sample is refused (0xBFFA810F), as is one more than one past
 * its last (0xBFFA810E); a start just past its last gives no sample, and a
 * window reaching past its last ends there (the info's sampleCount says how
 * many samples were written). The hardware may hold samples around the
 * record (the one after the trigger at the reference position 100 %, those a
 * late trigger leaves before it): no fetch gives them. A trigger delay
 * (VUSCOPE_ATTR_TRIGGER_DELAY_TIME) that is not a whole number of the
 * board's delay steps moves the record by the whole samples of the rest,
 * for every reference point alike: VUSCOPE_VAL_FETCH_RELATIVE_TO_START offset
 * 0, the read pointer's first fetch and VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW
 * offset -length give the window of VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER
 * offset 0. A fetch relative to the trigger counts from the record's sample
 * at index VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION % of the record length
 * (rounded down): the reference trigger taken to whole samples. The info's
 * relativeStartTime is the exact time of the first sample from the
 * reference point, so with such a delay (and the trigger's sub-sample
 * offset) the trigger-relative sample at offset 0 lies up to a sample and a
 * half from time 0 rather than at it.
 * The read pointer (VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER) is kept per
 * channel and record: every fetch that delivers samples of a record leaves
 * it just after the last of them (each record of a fetch of several walks on
 * its own, and each channel starts and ends at its own read pointer, also
 * where the channels have read to different positions), a failed fetch
 * moves none, and an initiate sets every one back to the record's first
 * sample. The points available (1150082, 1150084) are the samples of the
 * fetch's first record a fetch with these attributes would still deliver of
 * the lowest fetch-selected channel (0 when no channel is selected, as such
 * a fetch delivers nothing), read under a channel's name ("0", "1") those of
 * that channel (one that is not enabled in the initiated acquisition is
 * refused with 0xBFFA2004, as a fetch of it is); 0 once the read pointer
 * has passed the record's last, and 0
 * for a record not started yet (still awaiting its trigger). Where the fetch
 * refuses its start the count is refused with the fetch's code.
 * Every fetch-selected channel must be enabled (VUSCOPE_ATTR_CHANNEL_ENABLED)
 * in the acquisition: a fetch selecting one that is not, also when no
 * channel is enabled, is refused with 0xBFFA2004 before any sample is read,
 * the error naming the channel (its VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED under
 * "kUsageTypeChannelName"); so each buffer receives its own channel's record,
 * on the simulated device as on a module.
 *
 * buffers, infos: arrays of N pointers, N = fetch-selected channels x records
 * (VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES reads N); entry r * C + k is the
 * k-th selected channel (ascending channel numbers) of the r-th record, C the
 * number of selected channels. Every entry must be non-NULL: the array and
 * its entries are checked before any sample is written (0xBFFA000F naming
 * "buffers", "infos" or the entry, "buffers[3]"). Each buffer holds the
 * samples to fetch of one channel and record, of the type that
 * VUSCOPE_ATTR_FETCH_DATA_TYPE selects: VUSCOPE_VAL_FETCH_DATA_TYPE_INT8
 * int8_t, _INT16 int16_t, _INT32 int32_t, _SCALED double (volts). Each info
 * receives the samples written (fewer at the end of a record), the timing
 * and, for the integer types, the gain and offset that turn a sample into
 * volts (volts = sample * gain + offset).
 *
 * timeout: seconds to wait for the data (-1 no limit, 0 only what is there:
 * the records acquired, with the record in progress once it has started;
 * a record still awaiting its trigger is left out, its info's count 0),
 * on the simulated device as on a module. The fetch holds the session: the
 * software edge a record waits for (vu3710API_SendSoftwareTriggerEdge) must
 * be sent before it, since no other call on the session runs until it ends.
 * Codes: 0xBFFA402A no acquisition held: none initiated since the open, one
 * ended by a call that ends it (an initiate that starts another, a commit
 * that writes other values to the hardware, vu3710API_Uncommit, a lost
 * hardware configuration), or, while a setting its samples depend on holds
 * another value in force, as verified, than at the initiate; set back, it
 * is held again (the same value again, or a value set away and back, keeps
 * it; the fetch attributes and engine options such as the cache are none
 * of these settings). Asking ends nothing: no read of an attribute (points
 * done, records done, the fetch-cache-invalid flag) and no refused fetch
 * ends the acquisition, 0xBFFA2004 a fetch-selected
 * channel that is not enabled, 0xBFFA000F a null array or
 * entry, 0xBFFA0010 a fetch attribute out of range (record number past the
 * last record, for example), 0xBFFA4016 nothing acquired yet with timeout 0
 * (a count of 0, no read pointer moved),
 * 0xBFFA8117 the time-out passed before the data came, 0xBFFA8113 data
 * overwritten, 0xBFFA8109/0xBFFA810A offset of the wrong sign for the start
 * of the record or the most recent sample, 0xBFFA810F a start before the
 * record's first sample, 0xBFFA810E a start more than one past the record's
 * last sample, 0xBFFA8125
 * records past the last of the acquisition, 0xBFFA2003 a record's trigger
 * time that never came. A fetch is all or nothing: a failed one delivers no
 * waveform (every info it was given, once the number of entries is known, is
 * zeroed, count 0), writes no sample into the buffers and moves no read
 * pointer, also where it fails on a later record of several: every record's
 * refusals that come before its samples are read are decided first, before
 * any sample is written: those that need no trigger for every record before
 * any record is waited for, so that a request no trigger can let succeed
 * fails at once whatever its time-out (a fetch-selected channel not enabled,
 * a window a record refuses: an offset before the record or more than one
 * past its last from the start, the pretrigger sample or the trigger, a
 * start from the read pointer past what the channel has read), then the
 * others (the record not acquired in time, its timestamps), the last record
 * first. The samples then go straight into
 * the buffers; only while the acquisition is still running, where a record
 * can still be overwritten while it is read, do the samples of such a record
 * and of those read before it (the records above it) wait in the session's
 * memory until every record succeeded. */
int32_t vu3710API_Fetch(unsigned long handle, void* const* buffers,
                        vu3710API_WaveformInfo* const* infos, double timeout, vuStatus* status);
/* Sends a software edge to a trigger of the acquisition (trigger: the trigger
 * kind, 0 to 3; other kinds are refused). Kind 2 is the reference trigger:
 * with a software trigger type (VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE) each record
 * of an initiated acquisition waits for one such edge, and a fetch of a
 * record still waiting times out (0xBFFA8117) when its time-out has passed.
 * Send the edge before the fetch: the fetch holds the session, so an edge
 * sent on another thread meanwhile waits until the fetch has ended. */
int32_t vu3710API_SendSoftwareTriggerEdge(unsigned long handle, int32_t trigger,
                                          vuStatus* status);
/* Switches the cable-sense signal on or off; needs a running acquisition and
 * a cable-sense mode, and a device that has the signal. */
int32_t vu3710API_WriteCableSenseSignalEnable(unsigned long handle, bool enable,
                                              vuStatus* status);
/* The system and device time of the last initiate: the system time's 64-bit
 * fraction (units of 2^-64 s) and 64-bit seconds since 1904-01-01 UTC, each
 * as low and high 32-bit halves (out0..out3), and the device time in seconds
 * (out4). Every output must be non-NULL (0xBFFA000F); before the first
 * initiate the times are not known and the call fails. */
int32_t vu3710API_GetStartTimestampInformation(unsigned long handle, int32_t* out0,
                                               int32_t* out1, int32_t* out2, int32_t* out3,
                                               double* out4, vuStatus* status);
/* Releases every route the session's device owns (a route that cannot be
 * released is skipped); route-control failures return their codes. */
int32_t vu3710API_ReleaseAllRoutes(unsigned long handle, vuStatus* status);
/* A simulated session draws its signal's noise and each record's phase and
 * trigger offset from a random generator of its own (the minimal standard
 * generator), started from seed 1 at the open; the program's rand() is left
 * alone. This starts the session's generator again from seed: the fetches
 * that follow draw what those of a session opened with that seed would (a
 * test's way to have the same signal again). A session on real hardware
 * refuses it with 0xBFFA0011. */
int32_t vu3710API_RestartSimulatedRandom(unsigned long handle, uint32_t seed, vuStatus* status);
/* Copies the stored error text of a session (handle 0 or unknown: the global
 * store) into buffer, cut to size bytes with a NUL. Returns length + 1, or 0
 * when nothing was ever stored or cleared. A store keeps the FIRST error it
 * received since it was last cleared (a later error does not replace it),
 * and reading does not clear it: vu3710API_clearLastError does, and a
 * session's store goes with the session when it is closed. */
unsigned long vu3710API_getLastErrorJSON(unsigned long handle, char* buffer, unsigned long size);
/* Clears a store: the text becomes "{}". Unknown handles clear nothing. */
void vu3710API_clearLastError(unsigned long handle);
/* Creates an exported message translator by name (case-sensitive); status is
 * required. Returns NULL with -52005 for an unknown name. */
void* vuxlator_exported_create(const char* name, const char* registrationInfo, vuStatus* status);

#ifdef __cplusplus
}
#endif

#endif /* VU3710API_H */
