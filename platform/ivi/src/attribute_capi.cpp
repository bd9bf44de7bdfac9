// Exported attribute functions: add, set, check and get of the seven value
// types, and the callback setters.
#include "AttributeAccess.h"
#include "EngineCall.h"
#include "StringBuffer.h"

using namespace ivistandin;

namespace {

// Session 0 holds no attributes, but the error information of the calling
// thread reads through the error attributes as a session's does.
template <typename T>
bool threadErrorAttribute(ViSession vi, ViAttr id, T& out) {
    // False sends the caller on to the ordinary path through sessionCall, so a session other than
    // 0, or an id that is no error attribute, behaves as if this function were not there.
    if (vi != 0 || !isErrorAttribute(id)) return false;
    const ErrorInfo& info = threadErrorInfo();
    if constexpr (std::is_same_v<T, ViInt32>) {
        // The elaboration is a text and the two codes are integers. An integer read of the
        // elaboration is refused here, as is a string read of a code below, and out stays
        // untouched.
        if (id == IVI_ATTR_ERROR_ELABORATION) return false;
        out = id == IVI_ATTR_PRIMARY_ERROR ? info.primary() : info.secondary();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (id != IVI_ATTR_ERROR_ELABORATION) return false;
        out = info.elaboration();
        return true;
    } else {
        // No error attribute is read through the other five types, yet the getters of all types
        // come from one macro and call this function, so it has to compile and refuse for them
        // too.
        return false;
    }
}

// Turns a default as the C interface passes it into the form an Attribute stores. A string is
// copied, so the caller's text need not outlive the call, and a null one becomes the empty text,
// because std::string cannot be built from a null pointer.
template <typename T>
Value storedDefault(typename ValueTraits<T>::In value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(value != nullptr ? value : "");
    } else {
        return value;
    }
}

// Common body of the fourteen Ivi_Add functions. A null repCap makes a plain attribute and any
// other value a repeated one. The range table and the compare precision have defaults because only
// some of the value types take them in the C interface.
template <typename T>
ViStatus addAttribute(const char* function, ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                      typename ValueTraits<T>::In defaultValue, IviAttrFlags flags,
                      typename ValueTraits<T>::Read read, typename ValueTraits<T>::Write write,
                      const IviRangeTable* rangeTable = nullptr, ViInt32 comparePrecision = 0) {
    // The call information has no fields of its own for flags and repeated capability, so they
    // travel in the places of the option flags and the channel name.
    return sessionCall(function, {vi, id, flags, repCap, logged(defaultValue)}, [&](Session& session) {
        std::string repCapName;
        // The capability is looked up before the attribute is built, so that a lookup that throws
        // leaves the session's attributes as they were.
        const RepCapTable* table = repCap != nullptr ? &session.repCap(repCap) : nullptr;
        // The attribute gets the identifier that the table holds, not the caller's spelling of it.
        if (table != nullptr) repCapName = table->identifier();
        auto attribute = std::make_unique<Attribute>(id, name != nullptr ? name : "", storedDefault<T>(defaultValue),
                                                     flags, repCapName);
        attribute->setRepCapTable(table);
        // toAny drops the callback's type. The pairing of T with its own Read and Write pointer
        // types in the parameter list is what keeps a callback of another value type out.
        attribute->setCallback(Attribute::kRead, toAny(read));
        attribute->setCallback(Attribute::kWrite, toAny(write));
        attribute->setRangeTable(rangeTable);
        attribute->setComparePrecision(comparePrecision);
        // Added last, when callbacks, range table and precision are all in place, so that the
        // session never holds a half-built attribute. The session's collection owns it from here
        // on; the local pointer is empty afterwards.
        session.attributes().add(std::move(attribute));
        return VI_SUCCESS;
    });
}

// Common body of the Ivi_SetAttribute and Ivi_CheckAttribute functions. Both take the same way
// into the engine and differ only in checkOnly, so a change to the handling of arguments here
// reaches both.
template <typename T>
ViStatus setAttribute(const char* function, ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags,
                      typename ValueTraits<T>::In value, bool checkOnly) {
    return sessionCall(function, {vi, id, optionFlags, channelName, logged(value)}, [&](Session& session) {
        if constexpr (std::is_same_v<T, std::string>) {
            // Has to come before the std::string is built from value, which would be undefined for
            // a null pointer. A default may be null (see storedDefault), a value to set may not.
            requirePointer(value);
            // The qualified name is needed: without it the call would look to the template of the
            // same name in this file instead of the engine's own function.
            return ivistandin::setAttribute<T>(session, channelName, id, optionFlags, std::string(value), checkOnly);
        } else {
            return ivistandin::setAttribute<T>(session, channelName, id, optionFlags, value, checkOnly);
        }
    });
}

// Common body of the typed getters except the one for strings, which needs a buffer size. The
// exported getters try threadErrorAttribute first, but only with a non-null pointer, since they
// pass *value by reference; a null pointer for session 0 therefore ends up here as well.
template <typename T>
ViStatus getAttribute(const char* function, ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags,
                      T* value) {
    return sessionCall(function, {vi, id, optionFlags, channelName, {}}, [&](Session& session) {
        // Checked inside the body, so that a null pointer is reported by way of sessionCall like
        // the other errors of the call. The engine then writes through the caller's pointer
        // directly, without a copy in between.
        requirePointer(value);
        return ivistandin::getAttribute<T>(session, channelName, id, optionFlags, *value);
    });
}

// Common body of the typed callback setters. The callback arrives with its type already dropped,
// so T is all that is left to tell which value type its signature belongs to.
template <typename T>
ViStatus setCallback(const char* function, ViSession vi, ViAttr id, Attribute::Kind kind, AnyCallback callback) {
    return sessionCall(function, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // Without this test a callback for ViInt32 could be stored on a ViReal64 attribute and
        // later be called with the wrong signature. A mismatch throws before setCallback, so the
        // earlier callback stays in place.
        if (attribute.type() != ValueTraits<T>::code)
            throw EngineError(IVI_ERROR_TYPES_DO_NOT_MATCH, true, "Attribute " + attribute.name());
        attribute.setCallback(kind, callback);
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

// The Ivi_Add functions name the value type and pass on their arguments. __func__ has to be taken
// here, in the exported function: inside the template it would read "addAttribute" for all of
// them, and the calls could not be told apart by name.
ViStatus Ivi_AddAttributeViInt32(ViSession vi, ViAttr id, ViConstString name, ViInt32 defaultValue, IviAttrFlags flags,
                                 ReadAttrViInt32_CallbackPtr read, WriteAttrViInt32_CallbackPtr write,
                                 IviRangeTablePtr rangeTable) {
    return addAttribute<ViInt32>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write, rangeTable);
}
ViStatus Ivi_AddAttributeViInt64(ViSession vi, ViAttr id, ViConstString name, ViInt64 defaultValue, IviAttrFlags flags,
                                 ReadAttrViInt64_CallbackPtr read, WriteAttrViInt64_CallbackPtr write,
                                 IviRangeTablePtr rangeTable) {
    return addAttribute<ViInt64>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write, rangeTable);
}
// Of the seven types only ViReal64 takes a compare precision; the others are added with the
// default 0.
ViStatus Ivi_AddAttributeViReal64(ViSession vi, ViAttr id, ViConstString name, ViReal64 defaultValue,
                                  IviAttrFlags flags, ReadAttrViReal64_CallbackPtr read,
                                  WriteAttrViReal64_CallbackPtr write, IviRangeTablePtr rangeTable,
                                  ViInt32 comparePrecision) {
    return addAttribute<ViReal64>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write, rangeTable,
                                  comparePrecision);
}
// Strings, booleans, sessions and addresses take no range table in the C interface, so the
// template's null default applies to them.
ViStatus Ivi_AddAttributeViString(ViSession vi, ViAttr id, ViConstString name, ViConstString defaultValue,
                                  IviAttrFlags flags, ReadAttrViString_CallbackPtr read,
                                  WriteAttrViString_CallbackPtr write) {
    return addAttribute<std::string>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddAttributeViBoolean(ViSession vi, ViAttr id, ViConstString name, ViBoolean defaultValue,
                                   IviAttrFlags flags, ReadAttrViBoolean_CallbackPtr read,
                                   WriteAttrViBoolean_CallbackPtr write) {
    return addAttribute<ViBoolean>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddAttributeViSession(ViSession vi, ViAttr id, ViConstString name, ViSession defaultValue,
                                   IviAttrFlags flags, ReadAttrViSession_CallbackPtr read,
                                   WriteAttrViSession_CallbackPtr write) {
    return addAttribute<ViSession>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddAttributeViAddr(ViSession vi, ViAttr id, ViConstString name, ViAddr defaultValue, IviAttrFlags flags,
                                ReadAttrViAddr_CallbackPtr read, WriteAttrViAddr_CallbackPtr write) {
    return addAttribute<ViAddr>(__func__, vi, nullptr, id, name, defaultValue, flags, read, write);
}

// In the repeated variants a null repCap is replaced by the empty text. Passed on as null it would
// skip the capability lookup and quietly add a plain attribute; as "" it still goes through
// session.repCap.
ViStatus Ivi_AddRepeatedAttributeViInt32(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                         ViInt32 defaultValue, IviAttrFlags flags, ReadAttrViInt32_CallbackPtr read,
                                         WriteAttrViInt32_CallbackPtr write, IviRangeTablePtr rangeTable) {
    return addAttribute<ViInt32>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write,
                                 rangeTable);
}
ViStatus Ivi_AddRepeatedAttributeViInt64(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                         ViInt64 defaultValue, IviAttrFlags flags, ReadAttrViInt64_CallbackPtr read,
                                         WriteAttrViInt64_CallbackPtr write, IviRangeTablePtr rangeTable) {
    return addAttribute<ViInt64>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write,
                                 rangeTable);
}
ViStatus Ivi_AddRepeatedAttributeViReal64(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                          ViReal64 defaultValue, IviAttrFlags flags,
                                          ReadAttrViReal64_CallbackPtr read, WriteAttrViReal64_CallbackPtr write,
                                          IviRangeTablePtr rangeTable, ViInt32 comparePrecision) {
    // The conditional on repCap belongs in each repeated variant, because addAttribute itself
    // reads a null as the mark of a plain attribute.
    return addAttribute<ViReal64>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write,
                                  rangeTable, comparePrecision);
}
ViStatus Ivi_AddRepeatedAttributeViString(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                          ViConstString defaultValue, IviAttrFlags flags,
                                          ReadAttrViString_CallbackPtr read, WriteAttrViString_CallbackPtr write) {
    return addAttribute<std::string>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddRepeatedAttributeViBoolean(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                           ViBoolean defaultValue, IviAttrFlags flags,
                                           ReadAttrViBoolean_CallbackPtr read, WriteAttrViBoolean_CallbackPtr write) {
    return addAttribute<ViBoolean>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddRepeatedAttributeViSession(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                           ViSession defaultValue, IviAttrFlags flags,
                                           ReadAttrViSession_CallbackPtr read, WriteAttrViSession_CallbackPtr write) {
    return addAttribute<ViSession>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write);
}
ViStatus Ivi_AddRepeatedAttributeViAddr(ViSession vi, ViConstString repCap, ViAttr id, ViConstString name,
                                        ViAddr defaultValue, IviAttrFlags flags, ReadAttrViAddr_CallbackPtr read,
                                        WriteAttrViAddr_CallbackPtr write) {
    return addAttribute<ViAddr>(__func__, vi, repCap ? repCap : "", id, name, defaultValue, flags, read, write);
}

// Set, check and get of one value type.
#define IVI_STANDIN_TYPED_ACCESS_(Name, T)                                                                    \
    ViStatus Ivi_SetAttribute##Name(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags,   \
                                    ValueTraits<T>::In value) {                                                \
        return setAttribute<T>(__func__, vi, channelName, id, optionFlags, value, false);                      \
    }                                                                                                          \
    ViStatus Ivi_CheckAttribute##Name(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags, \
                                      ValueTraits<T>::In value) {                                              \
        return setAttribute<T>(__func__, vi, channelName, id, optionFlags, value, true);                       \
    }
// Each line makes two functions, for the first Ivi_SetAttributeViInt32 and
// Ivi_CheckAttributeViInt32, and __func__ gives each its own name. For ViString the name and the
// C++ type differ: the functions take a ViConstString, by way of ValueTraits, while the template
// works on std::string.
IVI_STANDIN_TYPED_ACCESS_(ViInt32, ViInt32)
IVI_STANDIN_TYPED_ACCESS_(ViInt64, ViInt64)
IVI_STANDIN_TYPED_ACCESS_(ViReal64, ViReal64)
IVI_STANDIN_TYPED_ACCESS_(ViString, std::string)
IVI_STANDIN_TYPED_ACCESS_(ViBoolean, ViBoolean)
IVI_STANDIN_TYPED_ACCESS_(ViSession, ViSession)
IVI_STANDIN_TYPED_ACCESS_(ViAddr, ViAddr)
#undef IVI_STANDIN_TYPED_ACCESS_

#define IVI_STANDIN_TYPED_GET_(Name, T)                                                                      \
    ViStatus Ivi_GetAttribute##Name(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags, \
                                    T* value) {                                                              \
        if (value != nullptr && threadErrorAttribute(vi, id, *value)) return VI_SUCCESS;                     \
        return getAttribute<T>(__func__, vi, channelName, id, optionFlags, value);                           \
    }
IVI_STANDIN_TYPED_GET_(ViInt32, ViInt32)
IVI_STANDIN_TYPED_GET_(ViInt64, ViInt64)
IVI_STANDIN_TYPED_GET_(ViReal64, ViReal64)
IVI_STANDIN_TYPED_GET_(ViBoolean, ViBoolean)
IVI_STANDIN_TYPED_GET_(ViSession, ViSession)
IVI_STANDIN_TYPED_GET_(ViAddr, ViAddr)
#undef IVI_STANDIN_TYPED_GET_

ViStatus Ivi_GetAttributeViString(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 optionFlags,
                                  ViInt32 bufferSize, ViChar value[]) {
    // Strings are read into a text of the function's own first, since the caller's buffer may be
    // too small or missing.
    std::string threadText;
    // For session 0 the size rule applies as well: with an elaboration of 10 characters and size 0
    // the result is 11. This return does not pass through sessionCall.
    if (threadErrorAttribute(vi, id, threadText)) return copyToBuffer(threadText, bufferSize, value);
    // There is no requirePointer for value here, unlike in the other getters: a null buffer is a
    // valid way to ask for the size needed.
    return sessionCall(__func__, {vi, id, optionFlags, channelName, {}}, [&](Session& session) {
        std::string text;
        const ViStatus status = ivistandin::getAttribute<std::string>(session, channelName, id, optionFlags, text);
        const ViStatus copied = copyToBuffer(text, bufferSize, value);
        // The size needed takes precedence over the status of the read. For the text "12.5" and
        // size 3 the buffer gets "12" and the result is 5; with size 5 or more the whole text is
        // copied and the read's own status is returned.
        return copied != VI_SUCCESS ? copied : status;
    });
}

// The callback setters: Ivi_SetAttr<Kind>CallbackVi<Type>.
#define IVI_STANDIN_CALLBACK_SETTER_(Kind, Name, T)                                                          \
    ViStatus Ivi_SetAttr##Kind##Callback##Name(ViSession vi, ViAttr id, Kind##Attr##Name##_CallbackPtr callback) { \
        return setCallback<T>(__func__, vi, id, Attribute::k##Kind, toAny(callback));                        \
    }
// Makes the setters of one kind for all seven value types. Kind is pasted into three names: Read
// gives Ivi_SetAttrReadCallbackViInt32, the parameter type ReadAttrViInt32_CallbackPtr and the
// constant Attribute::kRead, so a new kind needs all of them under matching names.
#define IVI_STANDIN_CALLBACK_SETTERS_(Kind)                     \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViInt32, ViInt32)        \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViInt64, ViInt64)        \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViReal64, ViReal64)      \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViString, std::string)   \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViBoolean, ViBoolean)    \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViSession, ViSession)    \
    IVI_STANDIN_CALLBACK_SETTER_(Kind, ViAddr, ViAddr)
// Five kinds by seven types make 35 exported functions. Each takes the exact pointer type of its
// kind and value type, so the compiler rejects a callback of another signature before toAny drops
// the type.
IVI_STANDIN_CALLBACK_SETTERS_(Read)
IVI_STANDIN_CALLBACK_SETTERS_(Write)
IVI_STANDIN_CALLBACK_SETTERS_(Check)
IVI_STANDIN_CALLBACK_SETTERS_(Coerce)
IVI_STANDIN_CALLBACK_SETTERS_(Compare)
#undef IVI_STANDIN_CALLBACK_SETTERS_
#undef IVI_STANDIN_CALLBACK_SETTER_

ViStatus Ivi_SetAttrRangeTableCallback(ViSession vi, ViAttr id, RangeTableCallbackPtr callback) {
    return sessionCall(__func__, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        // No type test as in setCallback: a range table callback has one pointer type for
        // attributes of every value type.
        session.attributes().get(id).setCallback(Attribute::kRangeTable, toAny(callback));
        return VI_SUCCESS;
    });
}

// The untyped counterpart of the setters above: value type and kind come as numbers at run time,
// so both have to be tested here instead of by the compiler.
ViStatus Ivi_SetAttrCallback(ViSession vi, ViAttr id, ViInt32 attributeType, ViInt32 callbackType, ViAddr callback) {
    return sessionCall(__func__, {vi, id, callbackType, nullptr, {}}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // The caller states the type it believes the attribute has. A wrong belief is reported
        // before the kind is looked at, and nothing is stored.
        if (attribute.type() != attributeType)
            throw EngineError(IVI_ERROR_TYPES_DO_NOT_MATCH, true, "Attribute " + attribute.name());
        // Guards the cast to Attribute::Kind below. The test relies on kRead being the lowest kind
        // and kRangeTable the highest; a kind added outside these two would be refused here and in
        // Ivi_GetAttrCallback.
        if (callbackType < Attribute::kRead || callbackType > Attribute::kRangeTable)
            throw EngineError(IVI_ERROR_INVALID_VALUE, true, "Callback type " + std::to_string(callbackType));
        // The address says nothing of the function's signature, so the caller has to make sure
        // that it fits both the attribute's type and the kind.
        attribute.setCallback(static_cast<Attribute::Kind>(callbackType), reinterpret_cast<AnyCallback>(callback));
        return VI_SUCCESS;
    });
}

// Reads back a callback under the same two tests as Ivi_SetAttrCallback, so a caller has to know
// the attribute's type to get at it.
ViStatus Ivi_GetAttrCallback(ViSession vi, ViAttr id, ViInt32 attributeType, ViInt32 callbackType, ViAddr* callback) {
    return sessionCall(__func__, {vi, id, callbackType, nullptr, {}}, [&](Session& session) {
        requirePointer(callback);
        Attribute& attribute = session.attributes().get(id);
        if (attribute.type() != attributeType)
            throw EngineError(IVI_ERROR_TYPES_DO_NOT_MATCH, true, "Attribute " + attribute.name());
        // The output is written after this last test, so *callback keeps its old value when the
        // type or the kind is refused.
        if (callbackType < Attribute::kRead || callbackType > Attribute::kRangeTable)
            throw EngineError(IVI_ERROR_INVALID_VALUE, true, "Callback type " + std::to_string(callbackType));
        *callback = reinterpret_cast<ViAddr>(attribute.callback(static_cast<Attribute::Kind>(callbackType)));
        return VI_SUCCESS;
    });
}

}  // extern "C"
