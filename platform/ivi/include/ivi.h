/*
 * IVI engine interface used by the driver: the VISA-style base types and the
 * engine functions the driver calls.
 */
#ifndef VU_IVI_H
#define VU_IVI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ViInt32;
typedef uint32_t ViUInt32;
typedef int16_t ViInt16;
typedef uint16_t ViUInt16;
typedef int64_t ViInt64;
typedef uint64_t ViUInt64;
typedef double ViReal64;
typedef uint16_t ViBoolean;
typedef char ViChar;
typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViInt32 ViStatus;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViUInt32 ViAttr;
typedef void* ViAddr;

#define VI_NULL 0
#define VI_SUCCESS 0
#define VI_TRUE 1
#define VI_FALSE 0

/* Engine status codes. */
#define IVI_ERROR_BASE ((ViStatus)0xBFFA0000)
#define IVI_ERROR_INVALID_ATTRIBUTE ((ViStatus)0xBFFA000C)
#define IVI_ERROR_NULL_POINTER ((ViStatus)0xBFFA000F)
#define IVI_ERROR_INVALID_SESSION_HANDLE ((ViStatus)0xBFFA1190)

/* Reads an attribute of type ViInt32 of the session (channelName "" for
 * session-wide attributes). */
ViStatus Ivi_GetAttributeViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                 ViInt32 optionFlags, ViInt32* attributeValue);

/* Channel and repeated-capability names (one-based index); the names are the
 * engine's own texts. */
ViStatus Ivi_GetNthChannelString(ViSession vi, ViInt32 index, ViConstString* channelString);
ViStatus Ivi_GetNthRepCapName(ViSession vi, ViConstString repCapIdentifier, ViInt32 index,
                              ViConstString* repCapName);
ViStatus Ivi_CoerceChannelName(ViSession vi, ViConstString channelName,
                               ViConstString* coercedChannelName);
ViStatus Ivi_CoerceRepCapName(ViSession vi, ViConstString repCapIdentifier,
                              ViConstString repCapName, ViConstString* coercedRepCapName);

#ifdef __cplusplus
}
#endif

#include "ivi_range_table.h"

#endif /* VU_IVI_H */
