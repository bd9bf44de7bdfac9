// The seven attribute value types of the engine: per type its type code, the
// callback pointer types, how the C interface passes it and how it reads in a
// log. Attribute code is written once as templates over these traits.
#pragma once

#include <cstdio>
#include <string>
#include <variant>

#include "ivi.h"

namespace ivistandin {

// Values as the engine stores them; strings are owned.
using Value = std::variant<ViInt32, ViInt64, ViReal64, std::string, ViBoolean, ViSession, ViAddr>;

template <typename T>
struct ValueTraits;

#define IVI_STANDIN_TRAITS_(T, Name, Code, InType, OutType)                     \
    template <>                                                                  \
    struct ValueTraits<T> {                                                      \
        static constexpr ViInt32 code = Code;                                    \
        static constexpr const char* name = #Name;                               \
        using In = InType;                                                       \
        using Out = OutType;                                                     \
        using Read = ReadAttr##Name##_CallbackPtr;                               \
        using Write = WriteAttr##Name##_CallbackPtr;                             \
        using Check = CheckAttr##Name##_CallbackPtr;                             \
        using Coerce = CoerceAttr##Name##_CallbackPtr;                           \
        using Compare = CompareAttr##Name##_CallbackPtr;                         \
    };

IVI_STANDIN_TRAITS_(ViInt32, ViInt32, IVI_VAL_INT32, ViInt32, ViInt32*)
IVI_STANDIN_TRAITS_(ViInt64, ViInt64, IVI_VAL_INT64, ViInt64, ViInt64*)
IVI_STANDIN_TRAITS_(ViReal64, ViReal64, IVI_VAL_REAL64, ViReal64, ViReal64*)
IVI_STANDIN_TRAITS_(std::string, ViString, IVI_VAL_STRING, ViConstString, ViChar*)
IVI_STANDIN_TRAITS_(ViBoolean, ViBoolean, IVI_VAL_BOOLEAN, ViBoolean, ViBoolean*)
IVI_STANDIN_TRAITS_(ViSession, ViSession, IVI_VAL_SESSION, ViSession, ViSession*)
IVI_STANDIN_TRAITS_(ViAddr, ViAddr, IVI_VAL_ADDR, ViAddr, ViAddr*)
#undef IVI_STANDIN_TRAITS_

// Type code of a stored value.
inline ViInt32 typeCodeOf(const Value& value) {
    return std::visit([](const auto& v) { return ValueTraits<std::decay_t<decltype(v)>>::code; },
                      value);
}

// A value as it reads in the call log and in coercion records.
inline std::string valueText(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, ViAddr>) {
                char text[32];
                std::snprintf(text, sizeof text, "%p", v);
                return text;
            } else if constexpr (std::is_same_v<T, ViReal64>) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", v);
                return text;
            } else {
                return std::to_string(v);
            }
        },
        value);
}

}  // namespace ivistandin
