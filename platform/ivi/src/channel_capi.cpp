// Exported functions of the channel table and the repeated capabilities.
// Names handed out point into the session's tables and stay valid while the
// session exists.
#include <algorithm>

#include "AttributeAccess.h"
#include "EngineCall.h"
#include "NameList.h"

using namespace ivistandin;

namespace {

// The Channel functions pass this name to the same helpers as the repeated-capability functions,
// so channels are simply the capability with this identifier.
constexpr const char* kChannel = "Channel";

// Stores the size the table has at the moment of the call, so it has to run again whenever channel
// names are added.
void updateChannelCount(Session& session) {
    session.storeDirect(IVI_ATTR_CHANNEL_COUNT, static_cast<ViInt32>(session.repCap(kChannel).size()));
}

// The capability's own spelling of a name; an unknown one fails with
// IVI_ERROR_UNKNOWN_CHANNEL_NAME.
const std::string& coerceName(const RepCapTable& table, ViConstString name) {
    // A null name skips the search and takes the same -1 as a name that is not found, so both end
    // in the one throw below.
    const int index = name != nullptr ? table.indexOf(name) : -1;
    // The null test is repeated because building a std::string from a null pointer is undefined
    // behaviour. For a table identified as Channel, a null name gives the text "Channel name:
    // (null)".
    if (index < 0)
        throw EngineError(IVI_ERROR_UNKNOWN_CHANNEL_NAME, true,
                          table.identifier() + " name: " + std::string(name != nullptr ? name : "(null)"));
    // This is a reference to the table's own string, not to the caller's text, which is why coerce
    // can hand out its c_str() after the call has returned.
    return table.at(static_cast<std::size_t>(index));
}

ViStatus coerce(const char* function, ViSession vi, ViConstString repCap, ViConstString name, ViConstString* coerced) {
    return sessionCall(function, {vi, 0, 0, name, {}}, [&](Session& session) {
        // The pointer is checked before the lookup because the next statement writes through it.
        // If coerceName throws, that write does not happen and the caller's variable keeps its old
        // value.
        requirePointer(coerced);
        *coerced = coerceName(session.repCap(repCap != nullptr ? repCap : ""), name).c_str();
        return VI_SUCCESS;
    });
}

// Gives a one-based index: the name at table position 0 is reported as 1. Ivi_GetNthChannelString
// and Ivi_GetNthRepCapName subtract the 1 again.
ViStatus indexOf(const char* function, ViSession vi, ViConstString repCap, ViConstString name, ViInt32* index) {
    return sessionCall(function, {vi, 0, 0, name, {}}, [&](Session& session) {
        requirePointer(index);
        const RepCapTable& table = session.repCap(repCap != nullptr ? repCap : "");
        // Called only for its exception; the returned spelling is dropped. Without it an unknown
        // name would come out as -1 + 1 = 0 with a success status, and a null name would reach
        // indexOf.
        coerceName(table, name);
        *index = table.indexOf(name) + 1;
        return VI_SUCCESS;
    });
}

ViStatus addNames(const char* function, ViSession vi, ViConstString repCap, ViConstString names) {
    return sessionCall(function, {vi, 0, 0, names, {}}, [&](Session& session) {
        // Null is tested first so that trimName does not receive it. An identifier with nothing
        // left after trimming is refused with the same error.
        if (repCap == nullptr || trimName(repCap).empty()) throw EngineError(IVI_ERROR_BAD_CHANNEL_NAME);
        session.addRepCap(trimName(repCap)).add(names);
        // Has to follow add, since the count is taken from the table's size. The test ignores
        // letter case, so adding to "channel" through Ivi_AddToRepCapTable refreshes the count
        // just as Ivi_AddToChannelTable does.
        if (equalsIgnoringCase(trimName(repCap), kChannel)) updateChannelCount(session);
        return VI_SUCCESS;
    });
}

ViStatus restrict(const char* function, ViSession vi, ViAttr id, ViConstString names) {
    return sessionCall(function, {vi, id, 0, names, {}}, [&](Session& session) {
        Attribute& attribute = session.attributes().get(id);
        // An empty capability name means the attribute has no instances, so there is no table to
        // check the names against.
        if (attribute.repCap().empty()) throw EngineError(IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, true, attribute.name());
        const RepCapTable& table = session.repCap(attribute.repCap());
        std::vector<std::string> instances;
        // Every name is looked up before the attribute is touched, so one unknown name in the list
        // fails the call and leaves the earlier restriction in place. The list keeps copies in the
        // table's spelling.
        for (const auto& name : splitNameList(names)) instances.push_back(coerceName(table, name.c_str()));
        attribute.restrictTo(std::move(instances));
        return VI_SUCCESS;
    });
}

ViStatus validateForInstance(const char* function, ViSession vi, ViConstString name, ViAttr id) {
    return sessionCall(function, {vi, id, 0, name, {}}, [&](Session& session) {
        // The key is not used. The call succeeds when instanceKey returns without throwing for
        // this attribute and name.
        instanceKey(session, session.attributes().get(id), name);
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

// The two unnamed parameters have no effect, and the work is the same as in Ivi_AddToChannelTable.
ViStatus Ivi_BuildChannelTable(ViSession vi, ViConstString defaultChannelList, ViBoolean, ViAddr) {
    return addNames(__func__, vi, kChannel, defaultChannelList);
}

ViStatus Ivi_AddToChannelTable(ViSession vi, ViConstString channelsToAdd) {
    return addNames(__func__, vi, kChannel, channelsToAdd);
}

ViStatus Ivi_RestrictAttrToChannels(ViSession vi, ViAttr id, ViConstString channelList) {
    return restrict(__func__, vi, id, channelList);
}

ViStatus Ivi_ValidateAttrForChannel(ViSession vi, ViConstString channelName, ViAttr id) {
    return validateForInstance(__func__, vi, channelName, id);
}

ViStatus Ivi_CoerceChannelName(ViSession vi, ViConstString channelName, ViConstString* coercedChannelName) {
    return coerce(__func__, vi, kChannel, channelName, coercedChannelName);
}

ViStatus Ivi_GetChannelIndex(ViSession vi, ViConstString channelName, ViInt32* index) {
    return indexOf(__func__, vi, kChannel, channelName, index);
}

ViStatus Ivi_GetNthChannelString(ViSession vi, ViInt32 index, ViConstString* channelString) {
    return sessionCall(__func__, {vi, 0, index, nullptr, {}}, [&](Session& session) {
        requirePointer(channelString);
        const RepCapTable& table = session.repCap(kChannel);
        // The lower bound is tested before the cast, because a negative index would turn into a
        // huge std::size_t. With 4 channels, index 4 reads position 3, while 0 and 5 fail.
        if (index < 1 || static_cast<std::size_t>(index) > table.size())
            throw EngineError(IVI_ERROR_INVALID_VALUE, true, "Channel index " + std::to_string(index));
        *channelString = table.at(static_cast<std::size_t>(index) - 1).c_str();
        return VI_SUCCESS;
    });
}

// Uses the same lookup as Ivi_CoerceChannelName, so it too returns the table's spelling and fails
// for an unknown name.
ViStatus Ivi_GetUserChannelName(ViSession vi, ViConstString coercedChannelName, ViConstString* userChannelName) {
    return coerce(__func__, vi, kChannel, coercedChannelName, userChannelName);
}

ViStatus Ivi_BuildRepCapTable(ViSession vi, ViConstString repCapIdentifier, ViConstString repCapNameList) {
    return addNames(__func__, vi, repCapIdentifier, repCapNameList);
}

ViStatus Ivi_AddToRepCapTable(ViSession vi, ViConstString repCapIdentifier, ViConstString repCapNameList) {
    return addNames(__func__, vi, repCapIdentifier, repCapNameList);
}

ViStatus Ivi_RestrictAttrToInstances(ViSession vi, ViAttr id, ViConstString repCapNameList) {
    return restrict(__func__, vi, id, repCapNameList);
}

ViStatus Ivi_ValidateAttrForRepCapName(ViSession vi, ViConstString repCapName, ViAttr id) {
    return validateForInstance(__func__, vi, repCapName, id);
}

ViStatus Ivi_CoerceRepCapName(ViSession vi, ViConstString repCapIdentifier, ViConstString repCapName,
                              ViConstString* coercedRepCapName) {
    return coerce(__func__, vi, repCapIdentifier, repCapName, coercedRepCapName);
}

ViStatus Ivi_GetRepCapIndex(ViSession vi, ViConstString repCapIdentifier, ViConstString repCapName, ViInt32* index) {
    return indexOf(__func__, vi, repCapIdentifier, repCapName, index);
}

// An index beyond the last name gives no name (null) and success, so that a
// walk over the names ends there.
ViStatus Ivi_GetNthRepCapName(ViSession vi, ViConstString repCapIdentifier, ViInt32 index, ViConstString* repCapName) {
    return sessionCall(__func__, {vi, 0, index, repCapIdentifier, {}}, [&](Session& session) {
        requirePointer(repCapName);
        *repCapName = nullptr;
        // The output is already null here, so a failure from this point on leaves null and not an
        // old pointer.
        const RepCapTable& table = session.repCap(repCapIdentifier != nullptr ? repCapIdentifier : "");
        if (index < 1) throw EngineError(IVI_ERROR_INVALID_VALUE, true, "Index " + std::to_string(index));
        // With 3 names, index 3 reads position 2, and index 4 skips the assignment and returns
        // success with null. Ivi_GetNthChannelString treats the same case as an error.
        if (static_cast<std::size_t>(index) <= table.size())
            *repCapName = table.at(static_cast<std::size_t>(index) - 1).c_str();
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetAttributeRepCapName(ViSession vi, ViAttr id, ViConstString* repCapIdentifier) {
    return sessionCall(__func__, {vi, id, 0, nullptr, {}}, [&](Session& session) {
        // An attribute without a repeated capability gives an empty string and not null, since
        // c_str() never returns null.
        requirePointer(repCapIdentifier);
        *repCapIdentifier = session.attributes().get(id).repCap().c_str();
        return VI_SUCCESS;
    });
}

}  // extern "C"
