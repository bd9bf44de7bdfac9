// Exported functions about attributes rather than their values: existence,
// flags, type, name, enumeration, reset, invalidation, set-by-user marks,
// range tables and the default callbacks.
#include "AttributeAccess.h"
#include "EngineCall.h"
#include "StringBuffer.h"

using namespace ivistandin;

namespace {

// Whether the user set any addressed instance; ever: at any time since the
// session began (a reset clears only the current mark).
ViBoolean setByUser(const char* function, ViSession vi, ViConstString channelName, ViAttr id, bool ever) {
    // These functions return the answer itself and no status, so the caller cannot read an error
    // code from the result.
    return sessionQuery<ViBoolean>(function, {vi, id, 0, channelName, {}}, VI_FALSE, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // A channel name may address several instances; one that is marked is enough, and the
        // search ends there.
        for (const auto& key : instanceKeys(session, attribute, channelName)) {
            // An instance without state yields null and counts as not set, so asking does not
            // create one.
            const InstanceState* state = attribute.findInstance(key);
            if (state != nullptr && (ever ? state->everSetByUser : state->setByUser)) return ViBoolean{VI_TRUE};
        }
        return ViBoolean{VI_FALSE};
    });
}

// Runs body(attribute) on an existing attribute of the session.
template <typename Body>
ViStatus onAttribute(const char* function, ViSession vi, ViAttr id, ViInt32 logged, Body&& body) {
    // The value in logged travels in the place of the option flags, so that a call which sets a
    // number, such as flags or a precision, shows that number there.
    return sessionCall(function, {vi, id, logged, nullptr, {}},
                       [&](Session& session) { return body(session.attributes().get(id)); });
}

// Writes one property of an existing attribute to *out.
template <typename T, typename Read>
ViStatus attributeProperty(const char* function, ViSession vi, ViAttr id, T* out, Read&& read) {
    // The attribute is looked up before the body runs, so an unknown id is reported ahead of a
    // null out pointer.
    return onAttribute(function, vi, id, 0, [&](Attribute& attribute) {
        requirePointer(out);
        *out = read(attribute);
        return VI_SUCCESS;
    });
}

// Runs the engine's own check on a value. T follows from the argument, so each exported function
// picks its type by its parameter alone. Success means that defaultCheck returned; it hands back
// no result.
template <typename T>
ViStatus defaultCheckCallback(const char* function, ViSession vi, ViConstString channelName, ViAttr id, T value) {
    return sessionCall(function, {vi, id, 0, channelName, logged(value)}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // instanceKey gives a single instance, where the functions that reset or invalidate take
        // all the instances a name addresses.
        defaultCheck(session, attribute, instanceKey(session, attribute, channelName), value);
        return VI_SUCCESS;
    });
}

// The value and the pointer must agree on T. The result is stored only once defaultCoerce has
// returned, so *coerced is unchanged if it throws.
template <typename T>
ViStatus defaultCoerceCallback(const char* function, ViSession vi, ViConstString channelName, ViAttr id, T value,
                               T* coerced) {
    return sessionCall(function, {vi, id, 0, channelName, logged(value)}, [&](Session& session) {
        requirePointer(coerced);
        Attribute& attribute = session.attributes().get(id);
        *coerced = defaultCoerce(session, attribute, instanceKey(session, attribute, channelName), value);
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

ViStatus Ivi_ValidateAttribute(ViSession vi, ViAttr id) {
    return sessionCall(__func__, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        // The lookup is the whole test: get fails for an unknown id, and the attribute it finds is
        // not needed.
        session.attributes().get(id);
        return VI_SUCCESS;
    });
}

ViBoolean Ivi_AttributeIsAvailable(ViSession vi, ViAttr id) {
    return sessionQuery<ViBoolean>(__func__, {vi, id, 0, nullptr, {}}, VI_FALSE, [&](Session& session) {
        // find and not get: a missing attribute is an answer here, not an error. One that exists
        // but is flagged as not supported is also unavailable, so Ivi_ValidateAttribute may
        // succeed where this returns VI_FALSE.
        const Attribute* attribute = session.attributes().find(id);
        return ViBoolean(attribute != nullptr && !attribute->hasFlag(IVI_VAL_NOT_SUPPORTED));
    });
}

ViStatus Ivi_ResetAttribute(ViSession vi, ViConstString channelName, ViAttr id) {
    return sessionCall(__func__, {vi, id, 0, channelName, {}}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // Resets each instance that the channel name addresses; other instances of the attribute
        // are left alone.
        for (const auto& key : instanceKeys(session, attribute, channelName)) attribute.reset(key);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_DeleteAttribute(ViSession vi, ViAttr id) {
    return sessionCall(__func__, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        session.attributes().remove(id);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_InvalidateAttribute(ViSession vi, ViConstString channelName, ViAttr id) {
    return sessionCall(__func__, {vi, id, 0, channelName, {}}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // Addresses instances as Ivi_ResetAttribute does, but calls invalidate on them and not
        // reset.
        for (const auto& key : instanceKeys(session, attribute, channelName)) attribute.invalidate(key);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_InvalidateAllAttributes(ViSession vi) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, {}}, [&](Session& session) {
        // Needs no channel name: it goes through all attributes of the session and all instances
        // of each.
        session.attributes().forEach([](Attribute& attribute) { attribute.invalidateAll(); });
        return VI_SUCCESS;
    });
}

ViStatus Ivi_AttributeIsCached(ViSession vi, ViConstString channelName, ViAttr id, ViBoolean* isCached) {
    return sessionCall(__func__, {vi, id, 0, channelName, {}}, [&](Session& session) {
        requirePointer(isCached);
        Attribute& attribute = session.attributes().get(id);
        // Three things must hold for VI_TRUE: the instance has state, that state is marked as
        // cached, and cacheUsable allows the cache for this session and attribute. A value held in
        // a cache that may not be used is thus reported as not cached.
        const InstanceState* state = attribute.findInstance(instanceKey(session, attribute, channelName));
        *isCached = ViBoolean(state != nullptr && state->cached && cacheUsable(session, attribute));
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetAttributeFlags(ViSession vi, ViAttr id, IviAttrFlags* flags) {
    return attributeProperty(__func__, vi, id, flags, [](Attribute& attribute) { return attribute.flags(); });
}

ViStatus Ivi_SetAttributeFlags(ViSession vi, ViAttr id, IviAttrFlags flags) {
    return onAttribute(__func__, vi, id, flags, [&](Attribute& attribute) {
        // The caller's flags are handed over as they are, with none of the present ones merged in.
        // To add one flag, read them with Ivi_GetAttributeFlags first and pass the combination.
        attribute.setFlags(flags);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetAttributeType(ViSession vi, ViAttr id, ViInt32* attributeType) {
    return attributeProperty(__func__, vi, id, attributeType, [](Attribute& attribute) { return attribute.type(); });
}

// The buffer comes before its size here, the reverse of Ivi_GetAttributeViString.
ViStatus Ivi_GetAttributeName(ViSession vi, ViAttr id, ViChar attributeName[], ViInt32 bufferSize) {
    return sessionCall(__func__, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        // A null buffer is allowed and asks for the size: a name of 5 characters gives 6.
        return copyToBuffer(session.attributes().get(id).name(), bufferSize, attributeName);
    });
}

ViStatus Ivi_GetNumAttributes(ViSession vi, ViInt32* numAttributes) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, {}}, [&](Session& session) {
        requirePointer(numAttributes);
        *numAttributes = static_cast<ViInt32>(session.attributes().size());
        return VI_SUCCESS;
    });
}

// Together with Ivi_GetNumAttributes this enumerates the attributes, with indexes from 1 up to and
// including that number.
ViStatus Ivi_GetNthAttribute(ViSession vi, ViInt32 index, ViAttr* id) {
    return sessionCall(__func__, {vi, 0, index, nullptr, {}}, [&](Session& session) {
        requirePointer(id);
        // With three attributes, index 1 reads position 0 and index 3 position 2, while 0 and 4
        // throw. Testing for less than 1 first keeps a negative index from becoming a huge one in
        // the cast.
        if (index < 1 || static_cast<std::size_t>(index) > session.attributes().size())
            throw EngineError(IVI_ERROR_INVALID_VALUE, true, "Attribute index " + std::to_string(index));
        *id = session.attributes().at(static_cast<std::size_t>(index) - 1).id();
        return VI_SUCCESS;
    });
}

ViStatus Ivi_SetAttrComparePrecision(ViSession vi, ViAttr id, ViInt32 comparePrecision) {
    return onAttribute(__func__, vi, id, comparePrecision, [&](Attribute& attribute) {
        attribute.setComparePrecision(comparePrecision);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetAttrComparePrecision(ViSession vi, ViAttr id, ViInt32* comparePrecision) {
    return attributeProperty(__func__, vi, id, comparePrecision,
                             [](Attribute& attribute) { return attribute.comparePrecision(); });
}

// Differs from Ivi_AttributeEverSetByUser after a reset: this one then gives VI_FALSE, the other
// still VI_TRUE.
ViBoolean Ivi_AttributeWasSetByUser(ViSession vi, ViConstString channelName, ViAttr id) {
    return setByUser(__func__, vi, channelName, id, false);
}

ViBoolean Ivi_AttributeEverSetByUser(ViSession vi, ViConstString channelName, ViAttr id) {
    return setByUser(__func__, vi, channelName, id, true);
}

ViStatus Ivi_GetAttrRangeTable(ViSession vi, ViConstString channelName, ViAttr id, IviRangeTablePtr* rangeTable) {
    return sessionCall(__func__, {vi, id, 0, channelName, {}}, [&](Session& session) {
        requirePointer(rangeTable);
        // The table is asked for by instance and not just by attribute, hence the key. The cast
        // removes const only because the C interface's pointer type has none.
        Attribute& attribute = session.attributes().get(id);
        *rangeTable = const_cast<IviRangeTablePtr>(
            rangeTableOf(session, attribute, instanceKey(session, attribute, channelName)));
        return VI_SUCCESS;
    });
}

ViStatus Ivi_SetValInStringCallback(ViSession vi, ViAttr id, ViConstString value) {
    return sessionCall(__func__, {vi, id, 0, nullptr, logged(value)}, [&](Session& session) {
        // Called for its failure alone, so that no text is stored for an id the session does not
        // have.
        session.attributes().get(id);
        // The text is kept in the session under the attribute's id, without a channel name; a null
        // value is stored as the empty text.
        session.setPendingString(id, value != nullptr ? value : "");
        return VI_SUCCESS;
    });
}

// The default checks exist for the three numeric types; the default coercions below cover
// ViBoolean as well.
ViStatus Ivi_DefaultCheckCallbackViInt32(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 value) {
    return defaultCheckCallback(__func__, vi, channelName, id, value);
}
ViStatus Ivi_DefaultCheckCallbackViInt64(ViSession vi, ViConstString channelName, ViAttr id, ViInt64 value) {
    return defaultCheckCallback(__func__, vi, channelName, id, value);
}
ViStatus Ivi_DefaultCheckCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr id, ViReal64 value) {
    return defaultCheckCallback(__func__, vi, channelName, id, value);
}
ViStatus Ivi_DefaultCoerceCallbackViInt32(ViSession vi, ViConstString channelName, ViAttr id, ViInt32 value,
                                          ViInt32* coercedValue) {
    return defaultCoerceCallback(__func__, vi, channelName, id, value, coercedValue);
}
ViStatus Ivi_DefaultCoerceCallbackViInt64(ViSession vi, ViConstString channelName, ViAttr id, ViInt64 value,
                                          ViInt64* coercedValue) {
    return defaultCoerceCallback(__func__, vi, channelName, id, value, coercedValue);
}
ViStatus Ivi_DefaultCoerceCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr id, ViReal64 value,
                                           ViReal64* coercedValue) {
    return defaultCoerceCallback(__func__, vi, channelName, id, value, coercedValue);
}
ViStatus Ivi_DefaultCoerceCallbackViBoolean(ViSession vi, ViConstString channelName, ViAttr id, ViBoolean value,
                                            ViBoolean* coercedValue) {
    return defaultCoerceCallback(__func__, vi, channelName, id, value, coercedValue);
}

ViStatus Ivi_DefaultCompareCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr id,
                                            ViReal64 coercedNewValue, ViReal64 cacheValue, ViInt32* result) {
    // The channel name serves only the call information, and of the two values just the new one is
    // passed along with it.
    return sessionCall(__func__, {vi, id, 0, channelName, logged(coercedNewValue)}, [&](Session& session) {
        // The outcome of the comparison goes to *result, since the return value is the status. The
        // precision used is the attribute's own, the one Ivi_SetAttrComparePrecision sets, and is
        // the same for all channels.
        requirePointer(result);
        *result = compareWithPrecision(session.attributes().get(id).comparePrecision(), coercedNewValue, cacheValue);
        return VI_SUCCESS;
    });
}

}  // extern "C"
