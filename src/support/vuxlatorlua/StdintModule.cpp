// 64-bit integers for the translator scripts. The functions here raise Lua
// errors, so they keep no C++ objects with destructors on their frames.
#include "support/vuxlatorlua/StdintModule.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vuxlatorlua {

namespace {

// Numbers outside the target range saturate, NaN gives 0: converting them
// directly would be undefined.
int64_t numberToInt64(lua_Number n) {
    // NaN needs its own test, because both range comparisons below are false for it and it would
    // reach the cast.
    if (std::isnan(n)) return 0;
    // The bound is 2^63, as the largest int64_t has no exact double. On the other side -2^63 is
    // exact and in range, so only smaller values are caught.
    if (n >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (n < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(n);
}

uint64_t numberToUInt64(lua_Number n) {
    if (n >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    if (n >= 9223372036854775808.0) return static_cast<uint64_t>(n);
    // Values below 2^63 go through the signed conversion, so negative numbers wrap: -1 becomes
    // 18446744073709551615. NaN fails both comparisons above and ends as 0 here.
    return static_cast<uint64_t>(numberToInt64(n));
}

// What differs between the unsigned and the signed type.
template <typename T>
struct IntTraits;

// kName is at once the registry key of the metatable and the type name in error messages, so the
// two traits must keep different names.
template <>
struct IntTraits<uint64_t> {
    static constexpr const char* kName = "u64";
    static constexpr const char* kFormat = "%" PRIu64;
    static uint64_t fromNumber(lua_Number n) { return numberToUInt64(n); }
    // Succeeds as soon as one digit was read: "12abc" gives 12, "abc" fails. Values too large
    // saturate, and "-1" wraps to the largest value, as strtoull defines.
    static bool parse(const char* text, uint64_t& value) {
        char* end = nullptr;
        value = std::strtoull(text, &end, 10);
        return end != text;
    }
};

template <>
struct IntTraits<int64_t> {
    static constexpr const char* kName = "i64";
    static constexpr const char* kFormat = "%" PRId64;
    static int64_t fromNumber(lua_Number n) { return numberToInt64(n); }
    static bool parse(const char* text, int64_t& value) {
        char* end = nullptr;
        value = std::strtoll(text, &end, 10);
        return end != text;
    }
};

// Creates a new userdata for each result, so operands are not modified. The metatable must have
// been registered before, or the value would carry none and toValue would reject it.
template <typename T>
void push(lua_State* L, T value) {
    auto* slot = static_cast<T*>(lua_newuserdata(L, sizeof(T)));
    *slot = value;
    luaL_getmetatable(L, IntTraits<T>::kName);
    lua_setmetatable(L, -2);
}

// The userdata at index when it carries the type's metatable, else null.
template <typename T>
T* toValue(lua_State* L, int index) {
    void* data = lua_touserdata(L, index);
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack level.
    if (data == nullptr || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, IntTraits<T>::kName);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<T*>(data) : nullptr;
}

// Accepts a Lua number or a userdata of exactly this type. Strings are refused, and so is the
// other integer type: adding an i64 to a u64 raises an error until the script converts one of
// them.
template <typename T>
T operand(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return IntTraits<T>::fromNumber(lua_tonumber(L, index));
    if (const T* value = toValue<T>(L, index)) return *value;
    luaL_error(L, "Can't get a %s from argument", IntTraits<T>::kName);
    return 0;
}

// Anything but exactly one argument gives 0. Testing lua_type keeps numeric strings apart from
// numbers, so "9007199254740993" is parsed digit by digit, whereas a Lua number, being a double,
// could not hold it.
template <typename T>
int construct(lua_State* L) {
    T value = 0;
    if (lua_gettop(L) == 1) {
        switch (lua_type(L, 1)) {
            case LUA_TNUMBER:
                value = IntTraits<T>::fromNumber(lua_tonumber(L, 1));
                break;
            case LUA_TSTRING: {
                const char* text = lua_tostring(L, 1);
                if (!IntTraits<T>::parse(text, value))
                    return luaL_error(L, "Unable to parse a number out of \"%s\"", text);
                break;
            }
            default:
                return luaL_error(L, "%s constructor arg must be a number or a string",
                                  IntTraits<T>::kName);
        }
    }
    push(L, value);
    return 1;
}

// Wrapping arithmetic in unsigned 64 bits; for the signed type the bits are
// reinterpreted, which is two's-complement wrapping.
template <typename T>
T wrap(uint64_t bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Adding as unsigned avoids signed overflow, which is undefined: the largest i64 plus 1 gives the
// smallest one, and the largest u64 plus 1 gives 0.
template <typename T>
int add(lua_State* L) {
    push(L, wrap<T>(static_cast<uint64_t>(operand<T>(L, 1)) +
                    static_cast<uint64_t>(operand<T>(L, 2))));
    return 1;
}

// Wraps below zero as well: u64 1 minus 2 is 18446744073709551615, while i64 gives -1 from the
// same bits.
template <typename T>
int subtract(lua_State* L) {
    push(L, wrap<T>(static_cast<uint64_t>(operand<T>(L, 1)) -
                    static_cast<uint64_t>(operand<T>(L, 2))));
    return 1;
}

// The low 64 bits of a product are the same for signed and unsigned factors, so one unsigned
// multiplication serves both types.
template <typename T>
int multiply(lua_State* L) {
    push(L, wrap<T>(static_cast<uint64_t>(operand<T>(L, 1)) *
                    static_cast<uint64_t>(operand<T>(L, 2))));
    return 1;
}

// Division and modulo by zero, and the one signed quotient that does not fit
// (the smallest value divided by -1), raise script errors instead of trapping.
template <typename T>
bool checkDivisor(lua_State* L, T dividend, T divisor, bool quotient) {
    if (divisor == 0) {
        luaL_error(L, "%s %s by zero", IntTraits<T>::kName, quotient ? "division" : "modulo");
        return false;
    }
    if constexpr (std::is_signed_v<T>) {
        if (quotient && divisor == -1 && dividend == std::numeric_limits<T>::min()) {
            luaL_error(L, "%s division overflow", IntTraits<T>::kName);
            return false;
        }
    }
    return true;
}

template <typename T>
int divide(lua_State* L) {
    const T dividend = operand<T>(L, 1);
    const T divisor = operand<T>(L, 2);
    // The result can be ignored: luaL_error does not return, so the division is reached only with
    // a valid divisor.
    checkDivisor(L, dividend, divisor, true);
    push(L, static_cast<T>(dividend / divisor));
    return 1;
}

// Follows C++, where the remainder takes the sign of the dividend: i64 -7 % 3 is -1, while Lua's
// own % on numbers gives 2.
template <typename T>
int modulo(lua_State* L) {
    const T dividend = operand<T>(L, 1);
    const T divisor = operand<T>(L, 2);
    checkDivisor(L, dividend, divisor, false);
    // x % -1 is 0 for every x; computing it could trap for the smallest value.
    push(L, divisor == static_cast<T>(-1) && std::is_signed_v<T>
                ? T{0}
                : static_cast<T>(dividend % divisor));
    return 1;
}

// Subtracts from zero in unsigned arithmetic, so the smallest i64 negates to itself and u64 1
// becomes the largest u64.
template <typename T>
int negate(lua_State* L) {
    push(L, wrap<T>(0u - static_cast<uint64_t>(operand<T>(L, 1))));
    return 1;
}

// Lua 5.1 calls __eq only for two userdata that share the same metamethod. A script comparing a
// u64 with a plain number or an i64 therefore gets false without coming here.
template <typename T>
int equal(lua_State* L) {
    lua_pushboolean(L, operand<T>(L, 1) == operand<T>(L, 2));
    return 1;
}

// Also serves <=, since Lua 5.1 evaluates a <= b as not (b < a) when there is no __le.
template <typename T>
int lessThan(lua_State* L) {
    lua_pushboolean(L, operand<T>(L, 1) < operand<T>(L, 2));
    return 1;
}

template <typename T>
int toString(lua_State* L) {
    // The longest decimal text has 20 characters, sign included, so 32 bytes leave room for the
    // terminator.
    char buffer[32];
    if (std::snprintf(buffer, sizeof buffer, IntTraits<T>::kFormat, operand<T>(L, 1)) < 0)
        return luaL_error(L, "Failed to convert %s to string", IntTraits<T>::kName);
    lua_pushstring(L, buffer);
    return 1;
}

// Prints the raw bits without prefix or padding: i64 -1 gives sixteen f digits, and 255 gives
// "ff".
template <typename T>
int hexString(lua_State* L) {
    char buffer[32];
    const uint64_t bits = static_cast<uint64_t>(operand<T>(L, 1));
    if (std::snprintf(buffer, sizeof buffer, "%" PRIx64, bits) < 0)
        return luaL_error(L, "Failed to print hex value of %s", IntTraits<T>::kName);
    lua_pushstring(L, buffer);
    return 1;
}

template <typename T>
void registerMetatable(lua_State* L) {
    static const luaL_Reg kMethods[] = {
        {"__tostring", &toString<T>}, {"__add", &add<T>},    {"__sub", &subtract<T>},
        {"__mul", &multiply<T>},      {"__div", &divide<T>}, {"__mod", &modulo<T>},
        {"__unm", &negate<T>},        {"__eq", &equal<T>},   {"__lt", &lessThan<T>},
        {nullptr, nullptr},
    };
    static const luaL_Reg kIndex[] = {{"hexstring", &hexString<T>}, {nullptr, nullptr}};
    luaL_newmetatable(L, IntTraits<T>::kName);
    // With a null name luaL_register fills the table on top of the stack, here the new metatable,
    // instead of creating a library.
    luaL_register(L, nullptr, kMethods);
    lua_newtable(L);
    luaL_register(L, nullptr, kIndex);
    // The separate __index table is what makes value:hexstring() work in scripts, while the
    // metamethods stay out of reach as ordinary fields.
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

}  // namespace

// The metatables come first because the constructors depend on them through push. luaL_register
// then creates the global stdint, records it in package.loaded and leaves the table on the stack
// as the result.
int openStdint(lua_State* L) {
    registerMetatable<uint64_t>(L);
    registerMetatable<int64_t>(L);
    static const luaL_Reg kConstructors[] = {
        {"u64", &construct<uint64_t>}, {"i64", &construct<int64_t>}, {nullptr, nullptr}};
    luaL_register(L, "stdint", kConstructors);
    return 1;
}

}  // namespace vuxlatorlua
