/*
 * Controls of the synchronisation library stand-in (libvuquorin.so), for
 * tests. The stand-in keeps registrations by session number (or by the key
 * it hands out), can refuse the next registration, answers reference
 * timestamps from a table the test fills, and calls a registered session's
 * callback records as the real library would. Every function is safe to call
 * from any thread.
 *
 * Callback log: every callback the stand-in makes (call-through controls,
 * the synchronisation run, the timestamp relay) is logged as one line
 * "name(key[,argument])": the key the session is registered under, then for
 * attribute calls the attribute identifier, for adjustLockstepCoarse the
 * amount, for adjustSampleClockTimebase(Coarse) the value as printf's "%.6g",
 * for getTimestampAdjustment the record; e.g. "lock(3)",
 * "getAttributeString(3,4872)", "adjustLockstepCoarse(5,-12)",
 * "adjustSampleClockTimebase(5,1e-09)". A wait for isDone logs only its first
 * poll of each session.
 */
#ifndef VUQUORIN_STANDIN_H
#define VUQUORIN_STANDIN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "vuStatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the stand-in's own (JSON: {"vuquorin_standin":<text>}). */
#define VUQUORIN_STANDIN_INVALID_ARGUMENT (-89401)        /* null pointer, key named twice */
#define VUQUORIN_STANDIN_NOT_REGISTERED (-89402)          /* no registration under a key */
#define VUQUORIN_STANDIN_MISSING_CALLBACK (-89403)        /* a record lacks a needed entry */
#define VUQUORIN_STANDIN_DONE_TIMEOUT (-89404)            /* isDone never said done */
#define VUQUORIN_STANDIN_INVALID_TIMEBASE_RATE (-89405)   /* a slave's rate is not > 0 */
#define VUQUORIN_STANDIN_ADJUSTMENT_OUT_OF_RANGE (-89406) /* steps beyond int32 */

/* Forgets every registration, knob, timestamp, measurement and the log; the
 * wait for done goes back to 5000 ms, the callback delay to 0. */
void vuquorin_standin_reset(void);

/* The next registration (either function) fails with code and registers nothing. */
void vuquorin_standin_refuseNextRegistration(int32_t code);
/* The next unregistration reports code (it still forgets the registration). */
void vuquorin_standin_failNextUnregistration(int32_t code);
/* A pause before each callback through a session's records (not its lock or
 * unlock), as a slow library makes it; 0 (the default) for none. Every call
 * the stand-in makes into a session holds it: vuquorin_unregisterSession
 * returns only once such calls have ended. */
void vuquorin_standin_setCallbackDelay(int32_t microseconds);

/* The arguments of the registration held under key; false when none. */
bool vuquorin_standin_registration(uint32_t key, uint32_t* versionA, uint32_t* versionB,
                                   const void** functions, const void** extraFunctions,
                                   uint64_t* word);
size_t vuquorin_standin_registrationCount(void);
/* Calls made so far of one of the eight functions, by its name. */
size_t vuquorin_standin_callCount(const char* function);
/* The keys passed to vuquorin_unregisterSession, oldest first; returns how
 * many there are and copies at most capacity of them. */
size_t vuquorin_standin_unregisteredKeys(uint32_t* keys, size_t capacity);

/* The answer of vuquorin_getRefTimestamp for (key, record); it wins over the
 * relay to the timestamp adjuster of the session registered under key. */
void vuquorin_standin_setRefTimestamp(uint32_t key, uint32_t record, uint64_t numerator,
                                      uint64_t denominator);

/*
 * Calls through the callback records of the session registered under key.
 * Each returns false (and calls nothing) when there is no such registration
 * or the record holds no such object; the status is the callee's.
 */
bool vuquorin_standin_getAttributeInt32(uint32_t key, const char* channel, int32_t id,
                                        int32_t* value, vuStatus* status);
bool vuquorin_standin_setAttributeInt32(uint32_t key, const char* channel, int32_t id,
                                        int32_t value, vuStatus* status);
bool vuquorin_standin_setAttributeUInt32(uint32_t key, const char* channel, int32_t id,
                                         uint32_t value, vuStatus* status);
bool vuquorin_standin_setAttributeBool(uint32_t key, const char* channel, int32_t id, bool value,
                                       vuStatus* status);
/* Copies the delivered text (NUL-terminated, cut to size) and counts the
 * deliveries. */
bool vuquorin_standin_getAttributeString(uint32_t key, const char* channel, int32_t id, char* text,
                                         size_t size, size_t* deliveries, vuStatus* status);
bool vuquorin_standin_setAttributeString(uint32_t key, const char* channel, int32_t id,
                                         const char* value, vuStatus* status);
bool vuquorin_standin_isDone(uint32_t key, bool* done, vuStatus* status);
bool vuquorin_standin_adjustLockstepCoarse(uint32_t key, int32_t amount, vuStatus* status);
bool vuquorin_standin_adjustSampleClockTimebaseCoarse(uint32_t key, double value, vuStatus* status);
bool vuquorin_standin_getTimestampAdjustment(uint32_t key, uint32_t record, uint64_t* numerator,
                                             uint64_t* denominator, bool* available,
                                             vuStatus* status);
/* The session lock through the record's lock pair and session number. */
bool vuquorin_standin_lockSession(uint32_t key, bool* handled, vuStatus* status);
bool vuquorin_standin_unlockSession(uint32_t key, vuStatus* status);

/*
 * Aligns the slaves to the master as the real library does, through the
 * callback records only, every callback with the caller's status:
 *  1. lock each session (master first, then the slaves in the given order);
 *  2. on each read 4872 (string), 4932 (double: the sample clock timebase
 *     rate, one fine step being 1 / rate seconds) and 5145 (int32);
 *  3. on each slave set 5172 to "";  4. commit each;
 *  5. measure: startTdcMeasurement on each, sendSyncPulse on the master,
 *     readTdcMeasurement on each;
 *  6. on each slave, delta = master's measurement - slave's, steps =
 *     round(delta / step) (halves away from zero), residual = delta - steps *
 *     step: adjustLockstepCoarse(0, steps), adjustSampleClockTimebase(residual, 0);
 *  7. measure again;  8. disableTdc on each;
 *  9. initiate the slaves in order, then the master;
 * 10. poll isDone on each in turn until done, all within the wait of
 *     vuquorin_standin_setDoneTimeout (VUQUORIN_STANDIN_DONE_TIMEOUT after);
 * 11. unlock, in reverse order, each session whose lock was handled without
 *     error, each with a fresh status merged into the caller's (the session's
 *     unlock does nothing with a failed status).
 * The first callback that leaves an error ends the run: nothing further is
 * called but the unlocks. count may be 0 (the master alone).
 * Before any call: count > 0 with null slaveKeys or a key named twice (also
 * the master among the slaves) give VUQUORIN_STANDIN_INVALID_ARGUMENT; a key
 * without registration VUQUORIN_STANDIN_NOT_REGISTERED; a record without an
 * entry the run needs VUQUORIN_STANDIN_MISSING_CALLBACK. A slave rate that is
 * not a positive number (read in step 2) gives
 * VUQUORIN_STANDIN_INVALID_TIMEBASE_RATE. A null status, or one that already
 * holds an error, calls nothing.
 */
void vuquorin_standin_synchronize(uint32_t masterKey, const uint32_t* slaveKeys, size_t count,
                                  vuStatus* status);
/* The measurement of the session under key in the last synchronisation run,
 * pass 1 (before the adjustment) or 2 (after); false when it was not taken. */
bool vuquorin_standin_lastMeasurement(uint32_t key, int pass, double* seconds);
/* The limit of the wait for done of the synchronisation run (negative: 0). */
void vuquorin_standin_setDoneTimeout(int32_t milliseconds);
/* The callback log, each line ended by '\n'; copies it NUL-terminated, cut to
 * size, into buffer (may be null with size 0) and returns its full length. */
size_t vuquorin_standin_callbackLog(char* buffer, size_t size);
/* Makes hook (null: none) run inside every vuquorin_unregisterSession, with
 * the stand-in's lock held. A test parks a thread inside a session's
 * unregistering (the hook returns when the test lets it) to see what a fork
 * meanwhile does. */
void vuquorin_standin_setUnregisterHook(void (*hook)(void));

#ifdef __cplusplus
}
#endif

#endif /* VUQUORIN_STANDIN_H */
