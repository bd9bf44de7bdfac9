// The IVI engine's functions for one attribute value type: typed get, set and
// the add of a plain or repeated attribute (range table and comparison
// precision passed where the engine takes them).
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// Lets templated code reach the engine function for a value type through IviAttributeType<T>,
// instead of naming each function. The general template is only declared, so a type without a
// specialisation fails to compile. One macro writes the specialisations, and each forwards
// straight to the engine and returns its status unchanged. In add, a null repCap makes a plain
// attribute and any other value a repeated one.
template <typename T>
struct IviAttributeType;

// Name is pasted into the engine's function and callback names, so it must match their spelling
// exactly. RANGE_ARGUMENTS follows write without a comma, so its text must bring its own or be
// empty. Parameters that a type's engine call does not take are marked maybe_unused.
#define VU_IVI_ATTRIBUTE_TYPE(Type, Name, RANGE_ARGUMENTS)                      \
    template <>                                                                                 \
    struct IviAttributeType<Type> {                                                             \
        using Read = ReadAttr##Name##_CallbackPtr;                                              \
        using Write = WriteAttr##Name##_CallbackPtr;                                            \
        static ViStatus get(ViSession vi, const char* channel, ViAttr id, ViInt32 options,      \
                            Type* out) {                                                        \
            return Ivi_GetAttribute##Name(vi, channel, id, options, out);                       \
        }                                                                                       \
        static ViStatus set(ViSession vi, const char* channel, ViAttr id, ViInt32 options,      \
                            Type value) {                                                       \
            return Ivi_SetAttribute##Name(vi, channel, id, options, value);                     \
        }                                                                                       \
        static ViStatus add(ViSession vi, const char* repCap, ViAttr id, const char* name,      \
                            Type value, IviAttrFlags flags, Read read, Write write,             \
                            [[maybe_unused]] IviRangeTablePtr rangeTable,                       \
                            [[maybe_unused]] ViInt32 comparePrecision) {                        \
            if (repCap == nullptr) {                                                            \
                return Ivi_AddAttribute##Name(vi, id, name, value, flags, read,                 \
                                              write RANGE_ARGUMENTS);                           \
            }                                                                                   \
            return Ivi_AddRepeatedAttribute##Name(vi, repCap, id, name, value, flags, read,     \
                                                  write RANGE_ARGUMENTS);                       \
        }                                                                                       \
    };

#define VU_NO_RANGE
// Starts with a comma and names a parameter of add, so it has meaning only inside that function's
// body.
#define VU_RANGE , rangeTable
#define VU_RANGE_AND_PRECISION , rangeTable, comparePrecision
// Each line needs a distinct C++ type, as a repeated one would define the same specialisation
// twice. The helper macros are expanded here and so must stay defined until after the last of
// these lines.
VU_IVI_ATTRIBUTE_TYPE(ViAddr, ViAddr, VU_NO_RANGE)
VU_IVI_ATTRIBUTE_TYPE(ViBoolean, ViBoolean, VU_NO_RANGE)
VU_IVI_ATTRIBUTE_TYPE(ViSession, ViSession, VU_NO_RANGE)
VU_IVI_ATTRIBUTE_TYPE(ViInt32, ViInt32, VU_RANGE)
VU_IVI_ATTRIBUTE_TYPE(ViInt64, ViInt64, VU_RANGE)
VU_IVI_ATTRIBUTE_TYPE(ViReal64, ViReal64, VU_RANGE_AND_PRECISION)
#undef VU_NO_RANGE
#undef VU_RANGE
#undef VU_RANGE_AND_PRECISION
#undef VU_IVI_ATTRIBUTE_TYPE

}  // namespace vuscopecommon
