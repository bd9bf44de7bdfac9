/*
 * Base types, status codes and constants of the IVI engine interface: the
 * VISA-style scalar types, the engine's status codes, the attribute value
 * types, attribute flags and option flags.
 */
#ifndef VU_IVI_TYPES_H
#define VU_IVI_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ViInt32;
typedef uint32_t ViUInt32;
typedef int16_t ViInt16;
typedef uint16_t ViUInt16;
typedef int8_t ViInt8;
typedef uint8_t ViUInt8;
typedef uint8_t ViByte;
typedef int64_t ViInt64;
typedef uint64_t ViUInt64;
typedef double ViReal64;
typedef float ViReal32;
typedef uint16_t ViBoolean;
typedef char ViChar;
typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViString ViRsrc;
typedef ViInt32 ViStatus;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViUInt32 ViAttr;
typedef void* ViAddr;

/* Attribute flags (IVI_VAL_* bits of an attribute definition). */
typedef ViInt32 IviAttrFlags;

#define VI_NULL 0
#define VI_SUCCESS 0
#define VI_TRUE 1
#define VI_FALSE 0

/* Engine status codes. */
#define IVI_ERROR_BASE ((ViStatus)0xBFFA0000)
#define IVI_ERROR_CANNOT_RECOVER ((ViStatus)0xBFFA0000)
#define IVI_ERROR_INVALID_ATTRIBUTE ((ViStatus)0xBFFA000C)
#define IVI_ERROR_ATTR_NOT_WRITABLE ((ViStatus)0xBFFA000D)
#define IVI_ERROR_ATTR_NOT_READABLE ((ViStatus)0xBFFA000E)
#define IVI_ERROR_NULL_POINTER ((ViStatus)0xBFFA000F)
#define IVI_ERROR_INVALID_VALUE ((ViStatus)0xBFFA0010)
#define IVI_ERROR_FUNCTION_NOT_SUPPORTED ((ViStatus)0xBFFA0011)
#define IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED ((ViStatus)0xBFFA0012)
#define IVI_ERROR_TYPES_DO_NOT_MATCH ((ViStatus)0xBFFA0014)
#define IVI_ERROR_UNKNOWN_CHANNEL_NAME ((ViStatus)0xBFFA0020)
#define IVI_ERROR_DUPLICATE_CHANNEL_STRING ((ViStatus)0xBFFA003E)
#define IVI_ERROR_ATTRIBUTE_EXISTS ((ViStatus)0xBFFA0044)
#define IVI_ERROR_BAD_OPTION_NAME ((ViStatus)0xBFFA004B)
#define IVI_ERROR_BAD_OPTION_VALUE ((ViStatus)0xBFFA004C)
#define IVI_ERROR_BAD_CHANNEL_NAME ((ViStatus)0xBFFA0054)
#define IVI_ERROR_OUT_OF_MEMORY ((ViStatus)0xBFFA0056)
#define IVI_ERROR_INVALID_SESSION_HANDLE ((ViStatus)0xBFFA1190)

/* Status of an invalid parameter at positions 1 to 8 (Ivi_ParamPositionError);
 * other positions give IVI_ERROR_INVALID_PARAMETER. */
#define IVI_ERROR_PARAMETER1 ((ViStatus)0xBFFC0001)
#define IVI_ERROR_INVALID_PARAMETER ((ViStatus)0xBFFA0078)

/* Attribute value type codes. */
#define IVI_VAL_INT32 1
#define IVI_VAL_INT64 2
#define IVI_VAL_REAL64 4
#define IVI_VAL_STRING 5
#define IVI_VAL_ADDR 10
#define IVI_VAL_SESSION 11
#define IVI_VAL_BOOLEAN 13
#define IVI_VAL_UNKNOWN_TYPE 14

/* Attribute flags. */
#define IVI_VAL_NOT_SUPPORTED 0x1
#define IVI_VAL_NOT_READABLE 0x2
#define IVI_VAL_NOT_WRITABLE 0x4
#define IVI_VAL_NOT_USER_READABLE 0x8
#define IVI_VAL_NOT_USER_WRITABLE 0x10
#define IVI_VAL_HIDDEN (IVI_VAL_NOT_USER_READABLE | IVI_VAL_NOT_USER_WRITABLE)
#define IVI_VAL_NEVER_CACHE 0x20
#define IVI_VAL_ALWAYS_CACHE 0x40
#define IVI_VAL_MULTI_CHANNEL 0x400
#define IVI_VAL_USE_CALLBACKS_FOR_SIMULATION 0x4000

/* Option flags of the attribute set, get and check functions. */
#define IVI_VAL_DIRECT_USER_CALL 0x1
#define IVI_VAL_SET_CACHE_ONLY 0x2
#define IVI_VAL_DONT_MARK_AS_SET_BY_USER 0x4

/* Callback kinds of Ivi_SetAttrCallback and Ivi_GetAttrCallback. */
#define IVI_READ_CALLBACK 1
#define IVI_WRITE_CALLBACK 2
#define IVI_CHECK_CALLBACK 3
#define IVI_COERCE_CALLBACK 4
#define IVI_COMPARE_CALLBACK 5
#define IVI_RANGE_TABLE_CALLBACK 6

/* Kinds of special ViReal64 values (Ivi_GetViReal64Type). */
#define IVI_VAL_TYPE_NORMAL 0
#define IVI_VAL_TYPE_NAN 1
#define IVI_VAL_TYPE_PINF 2
#define IVI_VAL_TYPE_NINF 3

/* Channel name that addresses every instance (Ivi_InvalidateAttribute). */
#define IVI_ALL_CHANNELS "IVI_ALL_CHANNELS"

/* Inherent attributes of every session. */
#define IVI_ATTR_RANGE_CHECK 1050002
#define IVI_ATTR_QUERY_INSTRUMENT_STATUS 1050003
#define IVI_ATTR_CACHE 1050004
#define IVI_ATTR_SIMULATE 1050005
#define IVI_ATTR_RECORD_COERCIONS 1050006
#define IVI_ATTR_DRIVER_SETUP 1050007
#define IVI_ATTR_INTERCHANGE_CHECK 1050021
#define IVI_ATTR_SPY 1050022
#define IVI_ATTR_USE_SPECIFIC_SIMULATION 1050023
#define IVI_ATTR_PRIMARY_ERROR 1050101
#define IVI_ATTR_SECONDARY_ERROR 1050102
#define IVI_ATTR_ERROR_ELABORATION 1050103
#define IVI_ATTR_CHANNEL_COUNT 1050203
#define IVI_ATTR_SPECIFIC_DRIVER_PREFIX 1050302
#define IVI_ATTR_IO_RESOURCE_DESCRIPTOR 1050304
#define IVI_ATTR_LOGICAL_NAME 1050305
#define IVI_ATTR_IO_SESSION 1050322
#define IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS 1050327
#define IVI_ATTR_GROUP_CAPABILITIES 1050401
#define IVI_ATTR_FUNCTION_CAPABILITIES 1050402
#define IVI_ATTR_ENGINE_MAJOR_VERSION 1050501
#define IVI_ATTR_ENGINE_MINOR_VERSION 1050502
#define IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION 1050503
#define IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION 1050504
#define IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION 1050510
#define IVI_ATTR_INSTRUMENT_MANUFACTURER 1050511
#define IVI_ATTR_INSTRUMENT_MODEL 1050512
#define IVI_ATTR_SPECIFIC_DRIVER_VENDOR 1050513
#define IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION 1050514
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION 1050515
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION 1050516
#define IVI_ATTR_SPECIFIC_DRIVER_REVISION 1050551
#define IVI_ATTR_ENGINE_REVISION 1050553
#define IVI_ATTR_OPC_CALLBACK 1050603
#define IVI_ATTR_DEFER_UPDATE 1050704

/* Size of the elaboration buffer that Ivi_GetErrorInfo fills, and of the
 * message buffer of Ivi_GetErrorMessage, in bytes (terminating NUL included). */
#define IVI_MAX_MESSAGE_BUF_SIZE 256
/* Longest error elaboration the engine keeps, in characters. */
#define IVI_MAX_ELABORATION_LENGTH 4095

/* A value-to-text table of Ivi_GetStringFromTable and Ivi_GetValueFromTable,
 * closed by the entry whose string is VI_NULL. */
typedef struct {
    ViInt32 value;
    ViString string;
} IviStringValueTableEntry;
typedef IviStringValueTableEntry* IviStringValueTable;

#ifdef __cplusplus
}
static_assert(sizeof(ViBoolean) == 2 && sizeof(ViSession) == 4 && sizeof(ViAttr) == 4 && sizeof(ViStatus) == 4,
              "IVI scalar sizes");
static_assert(sizeof(IviStringValueTableEntry) == 16, "value table entry layout");
#else
_Static_assert(sizeof(ViBoolean) == 2 && sizeof(ViSession) == 4, "IVI scalar sizes");
#endif

#endif /* VU_IVI_TYPES_H */
