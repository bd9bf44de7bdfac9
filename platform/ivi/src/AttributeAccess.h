// Reading, writing and checking attribute values: flag enforcement, channel
// resolution, range checks, coercion, caching and the attribute callbacks.
// One template per operation over the seven value types (strings as
// std::string); ViInt32 access also reaches ViInt64 attributes.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EngineError.h"
#include "InherentAttributes.h"
#include "RangeTableView.h"
#include "Session.h"

namespace ivistandin {

// Instance of a call's channel name: "" for a plain attribute, the capability's
// own spelling of the name for a repeated one. A missing or unknown name fails
// with IVI_ERROR_UNKNOWN_CHANNEL_NAME, an instance the attribute is restricted
// away from with IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED. The key lives as long as
// the session (the capability's names keep their place).
const std::string& instanceKey(Session& session, const Attribute& attribute, const char* channelName);
// The key of an attribute without capability (never destroyed: a call from
// an exit handler still finds it).
inline const std::string& kPlainKey = *new std::string;
// Whether the text is exactly the name (no blanks, same letter case).
inline bool spelledAs(const char* text, const std::string& name) noexcept {
    const char* n = name.c_str();
    while (*text == *n) {
        if (*n == '\0') return true;
        ++text;
        ++n;
    }
    return false;
}
// instanceKey's answers that need no look-up: the plain key, and the name used
// last, spelled as the capability spells it (it resolves to itself, since
// names differ in more than letter case, and it passed the restriction, which
// has not changed since).
inline const std::string& quickInstanceKey(Session& session, const Attribute& attribute, const char* channelName) {
    if (attribute.repCap().empty()) return kPlainKey;
    if (const std::string* last = attribute.lastKey(); last != nullptr && channelName != nullptr &&
                                                        spelledAs(channelName, *last))
        return *last;
    return instanceKey(session, attribute, channelName);
}
// As instanceKey, but a null or empty name and "IVI_ALL_CHANNELS" give every
// instance of the attribute.
std::vector<std::string> instanceKeys(Session& session, const Attribute& attribute, const char* channelName);

// Refuses an access that the flags forbid: notFlag for everyone, notUserFlag
// for direct user calls (option flag 1).
// (IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED for an attribute flagged not supported).
[[noreturn]] void refuseAccess(const Attribute& attribute, ViStatus refusal);
inline void requireAccess(const Attribute& attribute, ViInt32 optionFlags, IviAttrFlags notFlag,
                          IviAttrFlags notUserFlag, ViStatus refusal) {
    const IviAttrFlags refusing = IVI_VAL_NOT_SUPPORTED | notFlag |
                                  ((optionFlags & IVI_VAL_DIRECT_USER_CALL) != 0 ? notUserFlag : 0);
    if ((attribute.flags() & refusing) != 0) refuseAccess(attribute, refusal);
}
inline void requireReadable(const Attribute& attribute, ViInt32 optionFlags) {
    requireAccess(attribute, optionFlags, IVI_VAL_NOT_READABLE, IVI_VAL_NOT_USER_READABLE, IVI_ERROR_ATTR_NOT_READABLE);
}
inline void requireWritable(const Attribute& attribute, ViInt32 optionFlags) {
    requireAccess(attribute, optionFlags, IVI_VAL_NOT_WRITABLE, IVI_VAL_NOT_USER_WRITABLE, IVI_ERROR_ATTR_NOT_WRITABLE);
}
// The value types of the call and of the attribute agree (ViInt32 reaches ViInt64).
[[noreturn]] void refuseType(const Attribute& attribute);
inline void requireType(const Attribute& attribute, ViInt32 callType) {
    const ViInt32 own = attribute.type();
    if (own != callType && !(callType == IVI_VAL_INT32 && own == IVI_VAL_INT64)) refuseType(attribute);
}

// Whether a value read earlier may be served (caching on and not never-cache,
// or always-cache).
inline bool cacheUsable(Session& session, const Attribute& attribute) noexcept {
    if (attribute.hasFlag(IVI_VAL_ALWAYS_CACHE)) return true;
    return !attribute.hasFlag(IVI_VAL_NEVER_CACHE) && session.flag(IVI_ATTR_CACHE);
}
// Whether the attribute's callbacks run: not simulating, or flag 0x4000.
inline bool callbacksActive(Session& session, const Attribute& attribute) noexcept {
    return attribute.hasFlag(IVI_VAL_USE_CALLBACKS_FOR_SIMULATION) || !session.flag(IVI_ATTR_SIMULATE);
}
// The range table from the attribute's range-table callback.
const IviRangeTable* rangeTableFromCallback(Session& session, const Attribute& attribute, const std::string& key);
// The range table of the instance: from the range-table callback, else the
// attribute's own; null when it has none.
inline const IviRangeTable* rangeTableOf(Session& session, const Attribute& attribute, const std::string& key) {
    if (attribute.callback(Attribute::kRangeTable) != nullptr) return rangeTableFromCallback(session, attribute, key);
    return attribute.rangeTable();
}
// Queues a coercion record when the session records coercions.
void recordCoercion(Session& session, const Attribute& attribute, const std::string& key,
                    const Value& from, const Value& to);
// compareWithPrecision of two values that are not equal.
ViInt32 comparedWithPrecision(ViInt32 digits, ViReal64 a, ViReal64 b) noexcept;
// Equality of two ViReal64 values to the given number of significant digits
// (0: exact); -1, 0 or 1 as a compare callback answers.
inline ViInt32 compareWithPrecision(ViInt32 digits, ViReal64 a, ViReal64 b) noexcept {
    return a == b ? 0 : comparedWithPrecision(digits, a, b);
}

template <typename T>
constexpr bool kNumeric = std::is_same_v<T, ViInt32> || std::is_same_v<T, ViInt64> || std::is_same_v<T, ViReal64>;

// The value as the C callbacks take it.
template <typename T>
auto passed(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value.c_str();
    } else {
        return value;
    }
}

// The session's IVI_ATTR_IO_SESSION value, 0 before one is stored.
inline ViSession ioSession(Session& session) {
    const Value* stored = session.storedValue(IVI_ATTR_IO_SESSION);
    const auto* value = stored != nullptr ? std::get_if<ViSession>(stored) : nullptr;
    return value ? *value : 0;
}

// The default check: the value must lie in the range table, if there is one.
template <typename T>
void defaultCheck(Session& session, const Attribute& attribute, const std::string& key, const T& value) {
    if constexpr (kNumeric<T>) {
        const IviRangeTable* table = rangeTableOf(session, attribute, key);
        if (table != nullptr && !RangeTableView(table).accepts(static_cast<double>(value))) {
            throw EngineError(IVI_ERROR_INVALID_VALUE, true,
                              "Attribute " + attribute.name() + ": value " + valueText(Value(value)) +
                                  " is out of range");
        }
    }
}

// The default coercion: a coerced range table's value; booleans to 0 or 1.
template <typename T>
T defaultCoerce(Session& session, const Attribute& attribute, const std::string& key, const T& value) {
    if constexpr (kNumeric<T>) {
        const IviRangeTable* table = rangeTableOf(session, attribute, key);
        if (table != nullptr) return static_cast<T>(RangeTableView(table).coerce(static_cast<double>(value)));
    } else if constexpr (std::is_same_v<T, ViBoolean>) {
        return value != VI_FALSE ? VI_TRUE : VI_FALSE;
    }
    return value;
}

template <typename T>
ViStatus checkValue(Session& session, Attribute& attribute, const std::string& key, const T& value) {
    if (AnyCallback callback = attribute.callback(Attribute::kCheck)) {
        using Check = typename ValueTraits<T>::Check;
        return passCallbackStatus(
            fromAny<Check>(callback)(session.handle(), key.c_str(), attribute.id(), passed(value)));
    }
    defaultCheck(session, attribute, key, value);
    return VI_SUCCESS;
}

template <typename T>
T coerceValue(Session& session, Attribute& attribute, const std::string& key, const T& value, Warning& warning) {
    T coerced = value;
    if (AnyCallback callback = attribute.callback(Attribute::kCoerce)) {
        using Coerce = typename ValueTraits<T>::Coerce;
        if constexpr (std::is_same_v<T, std::string>) {
            session.takePendingString(attribute.id());
            warning.add(passCallbackStatus(
                fromAny<Coerce>(callback)(session.handle(), key.c_str(), attribute.id(), value.c_str())));
            if (auto text = session.takePendingString(attribute.id())) coerced = std::move(*text);
        } else {
            warning.add(passCallbackStatus(
                fromAny<Coerce>(callback)(session.handle(), key.c_str(), attribute.id(), value, &coerced)));
        }
    } else {
        coerced = defaultCoerce(session, attribute, key, value);
    }
    if (!(coerced == value)) recordCoercion(session, attribute, key, Value(value), Value(coerced));
    return coerced;
}

template <typename T>
bool sameValue(Session& session, Attribute& attribute, const std::string& key, const T& a, const T& b) {
    if (AnyCallback callback = attribute.callback(Attribute::kCompare)) {
        using Compare = typename ValueTraits<T>::Compare;
        ViInt32 result = 1;
        passCallbackStatus(
            fromAny<Compare>(callback)(session.handle(), key.c_str(), attribute.id(), passed(a), passed(b), &result));
        return result == 0;
    }
    if constexpr (std::is_same_v<T, ViReal64>) {
        return compareWithPrecision(attribute.comparePrecision(), a, b) == 0;
    } else {
        return a == b;
    }
}

// Reads the value of an attribute of stored type T.
template <typename T>
ViStatus readTyped(Session& session, Attribute& attribute, const char* channelName, T& out) {
    if (isErrorAttribute(attribute.id())) {
        const ErrorInfo& info = session.errorInfo();
        if constexpr (std::is_same_v<T, ViInt32>) {
            out = attribute.id() == IVI_ATTR_PRIMARY_ERROR ? info.primary() : info.secondary();
        } else if constexpr (std::is_same_v<T, std::string>) {
            out = info.elaboration();
        }
        return VI_SUCCESS;
    }
    const std::string& key = quickInstanceKey(session, attribute, channelName);
    InstanceState& state = attribute.instanceOfName(key);
    AnyCallback callback = attribute.callback(Attribute::kRead);
    if (callback == nullptr) {
        out = std::get<T>(state.value);
        return VI_SUCCESS;
    }
    const bool cacheOn = cacheUsable(session, attribute);
    if ((cacheOn && state.cached) || !callbacksActive(session, attribute)) {
        out = std::get<T>(state.value);
        return VI_SUCCESS;
    }
    using Read = typename ValueTraits<T>::Read;
    ViStatus status;
    T value = std::get<T>(state.value);
    if constexpr (std::is_same_v<T, std::string>) {
        session.takePendingString(attribute.id());
        status = passCallbackStatus(fromAny<Read>(callback)(session.handle(), ioSession(session), key.c_str(),
                                                            attribute.id(), value.c_str()));
        if (auto text = session.takePendingString(attribute.id())) value = std::move(*text);
    } else {
        status = passCallbackStatus(
            fromAny<Read>(callback)(session.handle(), ioSession(session), key.c_str(), attribute.id(), &value));
    }
    InstanceState& after = attribute.instanceOfName(key);
    after.value = value;
    after.cached = cacheOn;
    out = std::move(value);
    return status;
}

// Writes a value of stored type T: check (when range checking is on), coerce,
// write callback unless the cache already holds the value, store, mark.
template <typename T>
ViStatus writeTyped(Session& session, Attribute& attribute, const char* channelName, ViInt32 optionFlags, const T& value) {
    if (isErrorAttribute(attribute.id())) {
        ErrorInfo& info = session.errorInfo();
        if constexpr (std::is_same_v<T, ViInt32>) {
            attribute.id() == IVI_ATTR_PRIMARY_ERROR ? info.setPrimary(value) : info.setSecondary(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            info.setElaboration(value.c_str());
        }
        return VI_SUCCESS;
    }
    const std::string& key = quickInstanceKey(session, attribute, channelName);
    Warning warning;
    if (session.flag(IVI_ATTR_RANGE_CHECK)) warning.add(checkValue(session, attribute, key, value));
    const T coerced = coerceValue(session, attribute, key, value, warning);
    const bool cacheOn = cacheUsable(session, attribute);
    bool write = (optionFlags & IVI_VAL_SET_CACHE_ONLY) == 0;
    {
        InstanceState& state = attribute.instanceOfName(key);
        if (write && cacheOn && state.cached && sameValue(session, attribute, key, coerced, std::get<T>(state.value)))
            write = false;
    }
    AnyCallback callback = attribute.callback(Attribute::kWrite);
    if (write && callback != nullptr && callbacksActive(session, attribute)) {
        using Write = typename ValueTraits<T>::Write;
        warning.add(passCallbackStatus(fromAny<Write>(callback)(session.handle(), ioSession(session), key.c_str(),
                                                                attribute.id(), passed(coerced))));
    }
    InstanceState& after = attribute.instanceOfName(key);
    after.value = coerced;
    after.cached = cacheOn;
    if ((optionFlags & IVI_VAL_DONT_MARK_AS_SET_BY_USER) == 0) after.setByUser = after.everSetByUser = true;
    return warning.status();
}

// Ivi_GetAttributeVi<T>: flags, type (ViInt32 also from ViInt64), read.
template <typename T>
ViStatus getAttribute(Session& session, const char* channelName, ViAttr id, ViInt32 optionFlags, T& out) {
    Attribute& attribute = session.attributes().get(id);
    requireType(attribute, ValueTraits<T>::code);
    requireReadable(attribute, optionFlags);
    if constexpr (std::is_same_v<T, ViInt32>) {
        if (attribute.type() == IVI_VAL_INT64) {
            ViInt64 wide = 0;
            const ViStatus status = readTyped(session, attribute, channelName, wide);
            if (wide < std::numeric_limits<ViInt32>::min() || wide > std::numeric_limits<ViInt32>::max())
                throw EngineError(IVI_ERROR_INVALID_VALUE, true,
                                  "Attribute " + attribute.name() + ": value does not fit a ViInt32");
            out = static_cast<ViInt32>(wide);
            return status;
        }
    }
    return readTyped(session, attribute, channelName, out);
}

// Ivi_SetAttributeVi<T> and Ivi_CheckAttributeVi<T>.
template <typename T>
ViStatus setAttribute(Session& session, const char* channelName, ViAttr id, ViInt32 optionFlags, const T& value,
                      bool checkOnly) {
    Attribute& attribute = session.attributes().get(id);
    requireType(attribute, ValueTraits<T>::code);
    requireWritable(attribute, optionFlags);
    if constexpr (std::is_same_v<T, ViInt32>) {
        if (attribute.type() == IVI_VAL_INT64) return setAttribute<ViInt64>(session, channelName, id, optionFlags, value, checkOnly);
    }
    if (checkOnly) return checkValue(session, attribute, instanceKey(session, attribute, channelName), value);
    return writeTyped(session, attribute, channelName, optionFlags, value);
}

}  // namespace ivistandin
