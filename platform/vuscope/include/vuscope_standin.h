/*
 * Control functions of the generic scope library stand-in (libvuscope.so; not
 * part of that library's interface). Its entries vuDavuv_X with a counterpart
 * in the instrument driver forward to the driver's vuDavuv3710_X, looked up
 * among the loaded libraries at each call (-52005 when it is not loaded). Of
 * the others, the three remote-session entries below log their calls and
 * answer scripted statuses; the rest answer 0xBFFA0011 (not supported).
 */
#ifndef VU_VUSCOPE_STANDIN_H
#define VU_VUSCOPE_STANDIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUSCOPE_STANDIN_FUNC __attribute__((visibility("default")))

/* Status of a forwarding entry whose driver function is not loaded. */
#define VUSCOPE_STANDIN_TARGET_MISSING (-52005)
/* Status of an entry the stand-in does not implement. */
#define VUSCOPE_STANDIN_NOT_SUPPORTED ((int32_t)0xBFFA0011)

/* The remote-session entries as the driver binds them. */
VUSCOPE_STANDIN_FUNC int32_t vuDavuv_AllocateServer(const char* resourceName, int32_t session);
VUSCOPE_STANDIN_FUNC int32_t vuDavuv_FreeServer(int32_t session);
/* *revoked (when not NULL) receives 0. */
VUSCOPE_STANDIN_FUNC int32_t vuDavuv_RevokeControl(int32_t session, int16_t* revoked);

/* The next call of the remote-session entry named function returns status. */
VUSCOPE_STANDIN_FUNC void VuScopeStandIn_SetNextResult(const char* function, int32_t status);
/* Calls of that entry since the last reset. */
VUSCOPE_STANDIN_FUNC int VuScopeStandIn_CallCount(const char* function);
/* One logged call of a remote-session entry. */
typedef struct {
    char function[32];
    int32_t session;
    char resourceName[128]; /* vuDavuv_AllocateServer only */
} VuScopeStandInCall;
VUSCOPE_STANDIN_FUNC int VuScopeStandIn_CallLogSize(void);
/* Copies logged call index (0 = the oldest); 0 when there is none. */
VUSCOPE_STANDIN_FUNC int VuScopeStandIn_CallLogEntry(int index, VuScopeStandInCall* call);
/* Forgets the log and the scripted results. */
VUSCOPE_STANDIN_FUNC void VuScopeStandIn_Reset(void);

#ifdef __cplusplus
}
#endif

#endif /* VU_VUSCOPE_STANDIN_H */
