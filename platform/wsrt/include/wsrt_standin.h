/*
 * Control functions of the graphical runtime stand-in (not part of the
 * runtime's interface): tests choose the language, make a handle operation
 * fail, create waveform objects, script their results and read their logs.
 */
#ifndef VU_WSRT_STANDIN_H
#define VU_WSRT_STANDIN_H

#include "wsrt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The language name GetLangStr answers ("English" at load); at most 255 bytes
 * are kept. */
WSRT_FUNC void WsStandIn_SetLanguage(const char* name);

/* The n-th call from now (1 = the next) of DSNewHandle returns NULL, or of
 * DSSetHandleSize fails leaving the handle as it was; 0 switches the fault off. */
WSRT_FUNC void WsStandIn_FailNthNewHandle(int n);
WSRT_FUNC void WsStandIn_FailNthSetHandleSize(int n);
/* Handles made and not yet disposed of. */
WSRT_FUNC int WsStandIn_LiveHandles(void);
/* Value DSSetHandleSize returns when it fails. */
#define WS_STANDIN_MEMORY_FULL 2
/* Status of an object operation called with bad arguments. */
#define WS_STANDIN_ARGUMENT_ERROR (-1)

/* A waveform object of typeCode (WS_TYPE_REAL or WS_TYPE_COMPLEX) without
 * samples, or an empty waveform-array object. Free with WsStandIn_DeleteObject
 * (an array frees its elements). */
WSRT_FUNC WsObject* WsStandIn_NewWaveform(int32_t typeCode);
WSRT_FUNC WsObject* WsStandIn_NewWaveformArray(void);
WSRT_FUNC void WsStandIn_DeleteObject(WsObject* object);

/* The next call of table entry `entry` of the object returns status: a
 * negative status does nothing else, a positive one (a warning) does the work
 * first. Later calls behave normally. */
WSRT_FUNC void WsStandIn_ScriptStatus(WsObject* object, int entry, int32_t status);

/* One logged call: the entry number and up to three integer arguments. */
typedef struct {
    int entry;
    int32_t arguments[3];
} WsStandInCall;
WSRT_FUNC int WsStandIn_CallLogSize(const WsObject* object);
/* Copies logged call index (0 = the oldest); 0 when there is none. */
WSRT_FUNC int WsStandIn_CallLogEntry(const WsObject* object, int index, WsStandInCall* call);
WSRT_FUNC int WsStandIn_CallCount(const WsObject* object, int entry);

/* State of a waveform object: type code, number of samples, storage (NULL for
 * none) and the timing last set. */
WSRT_FUNC int32_t WsStandIn_TypeCode(const WsObject* waveform);
WSRT_FUNC int32_t WsStandIn_SampleCount(const WsObject* waveform);
WSRT_FUNC void* WsStandIn_Samples(const WsObject* waveform);
WSRT_FUNC void WsStandIn_Timing(const WsObject* waveform, uint64_t* t0Fraction,
                                int64_t* t0Seconds, double* dt);
/* Elements of an array object, without logging (NULL out of range). */
WSRT_FUNC int32_t WsStandIn_ElementCount(const WsObject* array);
WSRT_FUNC WsObject* WsStandIn_Element(const WsObject* array, int32_t index);

#ifdef __cplusplus
}
#endif

#endif /* VU_WSRT_STANDIN_H */
