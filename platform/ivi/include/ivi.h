/*
 * IVI engine interface used by the driver: the base types and constants
 * (ivi_types.h), range tables (ivi_range_table.h), the attribute callback
 * types and every engine function (ivi_engine_functions.h).
 */
#ifndef VU_IVI_H
#define VU_IVI_H

#include "ivi_types.h"
#include "ivi_range_table.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Attribute callbacks of one value type T: read, write, check, coerce and
 * compare. A string read callback hands its value back through
 * Ivi_SetValInStringCallback, as does a string coerce callback. */
#define IVI_DECLARE_CALLBACK_TYPES_(Name, T)                                                          \
    typedef ViStatus (*ReadAttr##Name##_CallbackPtr)(ViSession vi, ViSession io,                      \
                                                     ViConstString channelName, ViAttr attributeId,   \
                                                     T* value);                                       \
    typedef ViStatus (*WriteAttr##Name##_CallbackPtr)(ViSession vi, ViSession io,                     \
                                                      ViConstString channelName, ViAttr attributeId,  \
                                                      T value);                                       \
    typedef ViStatus (*CheckAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName,        \
                                                      ViAttr attributeId, T value);                   \
    typedef ViStatus (*CoerceAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName,       \
                                                       ViAttr attributeId, T value, T* coercedValue); \
    typedef ViStatus (*CompareAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName,      \
                                                        ViAttr attributeId, T coercedNewValue,        \
                                                        T cacheValue, ViInt32* result);

/* Each use expands to five typedefs, so these six lines give thirty. The first argument is pasted
   into the names and the second is the value type: ViInt32 here gives ReadAttrViInt32_CallbackPtr
   with a ViInt32* value, and so on to CompareAttrViInt32_CallbackPtr. The callback setters in
   ivi_engine_functions.h build the same names by pasting, so a type dropped or renamed here breaks
   the declarations made at the end of this header. ViString is written out by hand below because
   its read and coerce callbacks have no output parameter, which the macro's form cannot express. */
IVI_DECLARE_CALLBACK_TYPES_(ViInt32, ViInt32)
IVI_DECLARE_CALLBACK_TYPES_(ViInt64, ViInt64)
IVI_DECLARE_CALLBACK_TYPES_(ViReal64, ViReal64)
IVI_DECLARE_CALLBACK_TYPES_(ViBoolean, ViBoolean)
IVI_DECLARE_CALLBACK_TYPES_(ViSession, ViSession)
IVI_DECLARE_CALLBACK_TYPES_(ViAddr, ViAddr)
#undef IVI_DECLARE_CALLBACK_TYPES_

typedef ViStatus (*ReadAttrViString_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,
                                                 ViAttr attributeId, const ViConstString cacheValue);
/* The const on the read callback's cacheValue applies to the parameter itself and is not part of
   the function type, so the string read and write pointer types are identical to the compiler.
   Passing one where the other is expected compiles without a diagnostic; for the other value types
   the read callback takes a pointer and the mix-up is rejected. */
typedef ViStatus (*WriteAttrViString_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,
                                                  ViAttr attributeId, ViConstString value);
/* Judges the value through the returned status alone. Like the check callbacks of the other types
   it gets no io session, unlike read and write. */
typedef ViStatus (*CheckAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName,
                                                  ViAttr attributeId, ViConstString value);
/* Without the coercedValue output of the other types, this has the same function type as the
   string check callback above, so the compiler cannot tell the two apart when one is registered in
   place of the other. */
typedef ViStatus (*CoerceAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName,
                                                   ViAttr attributeId, ViConstString value);
/* The outcome of the comparison goes into result, while the return value reports only whether the
   comparison itself worked. Both strings have the same type, so their order matters: the coerced
   new value comes first, the cached one second. */
typedef ViStatus (*CompareAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName,
                                                    ViAttr attributeId, ViConstString coercedNewValue,
                                                    ViConstString cacheValue, ViInt32* result);

/* Supplies the range table that checks and coerces a value of the attribute. */
typedef ViStatus (*RangeTableCallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                          IviRangeTablePtr* rangeTablePtr);

#if defined(IVI_STANDIN_BUILDING)
/* Keeps the engine functions exported from the shared library even when it is compiled with hidden
   visibility as the default. Users of the header get an empty macro, since a plain declaration is
   enough to link against the library. */
#define IVI_FUNC __attribute__((visibility("default")))
#else
#define IVI_FUNC
#endif

#ifdef __cplusplus
}
#endif

#include "ivi_engine_functions.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Turns one table row into a prototype and drops kind, so ENGINE and STUB functions are declared
   alike. The parameters argument brings its own parentheses: the Ivi_Dispose row becomes ViStatus
   Ivi_Dispose (ViSession vi); with IVI_FUNC in front. The semicolon has to be part of this macro
   because the table puts no separator between its rows. */
#define IVI_DECLARE_ENGINE_FUNCTION_(kind, result, name, parameters) IVI_FUNC result name parameters;
/* The table's type names are resolved here, not where the table is defined, so the base types,
   IviRangeTablePtr and the callback typedefs must all be declared above this line. The surrounding
   extern "C" gives the functions unmangled names in C++, so the exported symbols match the names
   in the table. The whole expansion counts as this one source line, which is where a compiler
   reports a mistake in any row. */
IVI_ENGINE_FUNCTIONS(IVI_DECLARE_ENGINE_FUNCTION_)
#undef IVI_DECLARE_ENGINE_FUNCTION_

#ifdef __cplusplus
}
#endif

#endif /* VU_IVI_H */
