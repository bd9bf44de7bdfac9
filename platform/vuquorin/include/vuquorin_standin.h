/*
 * Controls of the synchronisation library stand-in (libvuquorin.so), for
 * tests. The stand-in keeps registrations by session number (or by the key
 * it hands out), can refuse the next registration, answers reference
 * timestamps from a table the test fills, and calls a registered session's
 * callback records as the real library would. Every function is safe to call
 * from any thread.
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

/* Forgets every registration, knob, timestamp and log. */
void vuquorin_standin_reset(void);

/* The next registration (either function) fails with code and registers nothing. */
void vuquorin_standin_refuseNextRegistration(int32_t code);
/* The next unregistration reports code (it still forgets the registration). */
void vuquorin_standin_failNextUnregistration(int32_t code);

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

/* The answer of vuquorin_getRefTimestamp for (key, record). */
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
/* Copies the delivered text (NUL-terminated, cut to size) and counts the
 * deliveries. */
bool vuquorin_standin_getAttributeString(uint32_t key, const char* channel, int32_t id,
                                         char* text, size_t size, size_t* deliveries,
                                         vuStatus* status);
bool vuquorin_standin_setAttributeString(uint32_t key, const char* channel, int32_t id,
                                         const char* value, vuStatus* status);
bool vuquorin_standin_isDone(uint32_t key, bool* done, vuStatus* status);
bool vuquorin_standin_adjustLockstepCoarse(uint32_t key, int32_t amount, vuStatus* status);
bool vuquorin_standin_adjustSampleClockTimebaseCoarse(uint32_t key, double value,
                                                      vuStatus* status);
bool vuquorin_standin_getTimestampAdjustment(uint32_t key, uint32_t record, uint64_t* numerator,
                                             uint64_t* denominator, bool* available,
                                             vuStatus* status);
/* The session lock through the record's lock pair and session number. */
bool vuquorin_standin_lockSession(uint32_t key, bool* handled, vuStatus* status);
bool vuquorin_standin_unlockSession(uint32_t key, vuStatus* status);

#ifdef __cplusplus
}
#endif

#endif /* VUQUORIN_STANDIN_H */
