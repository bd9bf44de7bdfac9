// The IVI value types that an attribute value can have, by the engine's type
// code, and the dispatch from a code to its C++ type.
#pragma once

#include <cstdint>
#include <string>

namespace impexp {

// X(type code, C++ type, IVI type name), in the order Addr, Boolean, Int32,
// Int64, Real64, Session, String.
#define IMPEXP_IVI_VALUE_TYPES(X)      \
    X(10, void*, ViAddr)               \
    X(13, unsigned short, ViBoolean)   \
    X(1, int, ViInt32)                 \
    X(2, long, ViInt64)                \
    X(4, double, ViReal64)             \
    X(11, unsigned int, ViSession)     \
    X(5, std::string, ViString)

// The code the engine's type variable holds before it is filled.
inline constexpr int32_t kUnfilledTypeCode = 14;

template <typename T>
struct ValueTypeTag {
    using type = T;
};

// Calls visit(ValueTypeTag<T>{}) for the C++ type of code; false (and no call)
// for a code outside the table.
template <typename Visit>
bool visitValueType(int32_t code, Visit&& visit) {
    switch (code) {
#define IMPEXP_VISIT_CASE(code, T, name) \
    case code:                           \
        visit(ValueTypeTag<T>{});        \
        return true;
        IMPEXP_IVI_VALUE_TYPES(IMPEXP_VISIT_CASE)
#undef IMPEXP_VISIT_CASE
        default:
            return false;
    }
}

template <typename T>
constexpr int32_t valueTypeCode();
#define IMPEXP_TYPE_CODE(code, T, name)          \
    template <>                                  \
    constexpr int32_t valueTypeCode<T>() {       \
        return code;                             \
    }
IMPEXP_IVI_VALUE_TYPES(IMPEXP_TYPE_CODE)
#undef IMPEXP_TYPE_CODE

}  // namespace impexp
