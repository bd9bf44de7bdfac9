// The driver object's typed attribute access: registration of the attribute
// objects, the spreaders that apply a set, check or get to each member of a
// channel or stream list (reads demand one value for all; an attribute that
// answers for one channel reads that one), the read-option
// filter, and reset, reset-all, export and import over the attribute map.
#include <cstring>
#include <limits>

#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/OneChannelAttributes.h"
#include "vuDavuvCommon/RepCapMembers.h"
#include "vuDavuvCommon/UserSettingsWalk.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"
#include "vuslid/SidlErrors.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

constexpr ViInt32 kDirectUserCall = 1;
constexpr int kNullBufferElaboration = 3092;

ViStatus recorded(ViSession vi, ViStatus status) {
    Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

// Calls visit(name, first) for each member of list when the attribute is
// multi-channel (channel grammar) or a "P2PStreams" attribute (stream
// grammar), else once with the list unchanged; once with the channel
// oneChannelOf chooses for an attribute that answers for one channel. The
// first error ends the walk; otherwise the first warning, else 0.
template <typename Visit>
ViStatus forEachMember(cvuDavuvBasicImpl& driver, ViSession vi, const char* list, ViAttr id,
                       Visit&& visit) {
    StatusSequence sequence;
    if (answersForOneChannel(id)) {
        // Per-channel attributes of the driver's own table, of the channel
        // grammar: their flags and capability need no look-up at every poll.
        OneChannelName name;
        const ViStatus chosen =
            oneChannelOf(static_cast<tRepCapParser*>(driver.getChannelParser()), vi, list,
                         driver.rememberedLists(), name);
        if (sequence.add(chosen)) sequence.add(visit(name.c_str(), true));
        return sequence.result;
    }
    IviAttrFlags flags = 0;
    if (!sequence.add(Ivi_GetAttributeFlags(vi, id, &flags))) return sequence.result;
    ViConstString capability = nullptr;
    if (!sequence.add(Ivi_GetAttributeRepCapName(vi, id, &capability))) return sequence.result;
    const bool stream =
        capability != nullptr && capability[0] == 'P' && std::strcmp(capability, "P2PStreams") == 0;
    const bool channel = (flags & kIviMultiChannel) != 0;
    if (!channel && !stream) {
        sequence.add(visit(list, true));
        return sequence.result;
    }
    tRepCapParser* parser = channel ? static_cast<tRepCapParser*>(driver.getChannelParser())
                                    : static_cast<tRepCapParser*>(driver.getP2PStreamListParser());
    // A list accepted before has the same members: no new parse. The walk is
    // over a copy, as a visit may write further lists.
    RememberedLists::Members remembered;
    if (driver.rememberedLists().find(parser, list, remembered)) {
        for (std::size_t i = 0; i < remembered.count; ++i) {
            if (!sequence.add(visit(remembered.name(i), i == 0))) break;
        }
        return sequence.result;
    }
    MemberNames members;
    const ViStatus parsed = parseMembers(parser, vi, list, members);
    if (!sequence.add(parsed)) return sequence.result;
    if (parsed == VI_SUCCESS) driver.rememberedLists().remember(parser, list, members.names);
    bool first = true;
    for (const vuhtl::String& name : members.names) {
        if (!sequence.add(visit(name.c_str(), first))) break;
        first = false;
    }
    return sequence.result;
}

template <typename T, typename Engine>
ViStatus writeAcrossRepCaps(cvuDavuvBasicImpl& driver, ViSession vi, const char* list, ViAttr id,
                            T value, Engine engineFunction) {
    return forEachMember(driver, vi, list, id, [&](const char* name, bool) {
        return engineFunction(vi, name, id, kDirectUserCall, value);
    });
}

template <typename T>
using Reader = ViStatus (*)(ViSession, ViConstString, ViAttr, ViInt32, T*);

// Reads each member into *value; a value that differs from the previous
// member's is 0xBFFA4028 with error information.
template <typename T>
ViStatus readAcrossRepCaps(cvuDavuvBasicImpl& driver, ViSession vi, const char* list, ViAttr id,
                           ViInt32 option, T* value, Reader<T> reader) {
    T previous{};
    const bool oneChannel = answersForOneChannel(id);
    return forEachMember(driver, vi, list, id, [&](const char* name, bool first) -> ViStatus {
        ViStatus read = reader(vi, name, id, option, value);
        if (oneChannel) read = asDriverRead(vi, read);
        if (read < 0 || value == nullptr) return read;
        if (!first && !(*value == previous)) return recorded(vi, kValuesDiffer);
        previous = *value;
        return read;
    });
}

// The text form: texts are compared only when the caller gave a buffer.
ViStatus readTextAcrossRepCaps(cvuDavuvBasicImpl& driver, ViSession vi, const char* list, ViAttr id,
                               ViInt32 option, ViInt32 bufferSize, ViChar* buffer) {
    vuhtl::String previous;
    const ViStatus result =
        forEachMember(driver, vi, list, id, [&](const char* name, bool first) -> ViStatus {
            const ViStatus read =
                getAttributeWithOptionsViString(vi, name, id, option, bufferSize, buffer);
            if (read < 0 || buffer == nullptr || bufferSize <= 0) return read;
            if (!first && std::strcmp(previous.c_str(), buffer) != 0) {
                return recorded(vi, kValuesDiffer);
            }
            vuslid::LocalStatus grow;
            previous.assignCString(buffer, grow);
            if (grow.isError()) return recorded(vi, kOutOfMemory);
            return read;
        });
    previous.freeStorage();
    return result;
}

// Whether the attribute's read callback of typeCode is callback.
bool readCallbackIs(ViSession vi, ViAttr id, ViInt32 typeCode, ViAddr callback) {
    ViAddr installed = VI_NULL;
    Ivi_GetAttrCallback(vi, id, typeCode, IVI_READ_CALLBACK, &installed);
    return installed != VI_NULL && (callback == VI_NULL || installed == callback);
}

template <typename Callback>
ViAddr address(Callback callback) {
    return reinterpret_cast<ViAddr>(callback);
}

// An option above 1 for an attribute the device library does not serve.
bool optionTooHigh(ViInt32 option) {
    return static_cast<uint32_t>(option) > 1u;
}

// Reads with option when the attribute has deviceRead as read callback of
// typeCode; otherwise refuses an option above 1 and reads with option 0.
template <typename T>
ViStatus readWithOptionFilter(cvuDavuvBasicImpl& driver, ViSession vi, const char* list, ViAttr id,
                              ViInt32 option, T* value, ViInt32 typeCode, ViAddr deviceRead,
                              Reader<T> reader) {
    if (!readCallbackIs(vi, id, typeCode, deviceRead)) {
        if (optionTooHigh(option)) return IVI_ERROR_INVALID_VALUE;
        option = 0;
    }
    return readAcrossRepCaps<T>(driver, vi, list, id, option, value, reader);
}

}  // namespace

ViStatus cvuDavuvBasicImpl::registerAttribute(ViSession vi, iAPIAttribute* attribute) {
    const ViStatus added =
        attribute != nullptr ? attributeMap_.addAttribute(attribute) : kOutOfMemory;
    if (added < 0) Ivi_SetErrorInfo(vi, VI_FALSE, added, 0, VI_NULL);
    return added;
}

ViStatus cvuDavuvBasicImpl::addMeasurementAttributes(ViSession vi) {
    using namespace vuscopesdi::attributetable;
    return defineAttributeRows(*this, vi, iviAttributeRows(Section::Measurement));
}

#define VU_TYPED_ACCESS(Type)                                                                     \
    ViStatus cvuDavuvBasicImpl::setAttribute##Type(ViSession vi, ViConstString list, ViAttr id,   \
                                                   Type value) {                                  \
        return writeAcrossRepCaps(*this, vi, list, id, value, Ivi_SetAttribute##Type);            \
    }                                                                                             \
    ViStatus cvuDavuvBasicImpl::checkAttribute##Type(ViSession vi, ViConstString list, ViAttr id, \
                                                     Type value) {                                \
        return writeAcrossRepCaps(*this, vi, list, id, value, Ivi_CheckAttribute##Type);          \
    }                                                                                             \
    ViStatus cvuDavuvBasicImpl::getAttribute##Type(ViSession vi, ViConstString list, ViAttr id,   \
                                                   Type* value) {                                 \
        return readAcrossRepCaps<Type>(*this, vi, list, id, 0, value,                             \
                                       vuscopecommon::getAttributeWithOptions##Type);             \
    }
VU_TYPED_ACCESS(ViInt32)
VU_TYPED_ACCESS(ViInt64)
VU_TYPED_ACCESS(ViReal64)
VU_TYPED_ACCESS(ViBoolean)
VU_TYPED_ACCESS(ViSession)
#undef VU_TYPED_ACCESS

ViStatus cvuDavuvBasicImpl::setAttributeViString(ViSession vi, ViConstString list, ViAttr id,
                                                 ViConstString value) {
    return writeAcrossRepCaps(*this, vi, list, id, value, Ivi_SetAttributeViString);
}

ViStatus cvuDavuvBasicImpl::checkAttributeViString(ViSession vi, ViConstString list, ViAttr id,
                                                   ViConstString value) {
    return writeAcrossRepCaps(*this, vi, list, id, value, Ivi_CheckAttributeViString);
}

ViStatus cvuDavuvBasicImpl::getAttributeViString(ViSession vi, ViConstString list, ViAttr id,
                                                 ViInt32 bufferSize, ViChar* buffer) {
    if (buffer == nullptr && bufferSize != 0) {
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kNullPointer, Ivi_ParamPositionError(5),
                                             kNullBufferElaboration);
        return kNullPointer;
    }
    return readTextAcrossRepCaps(*this, vi, list, id, 0, bufferSize, buffer);
}

ViStatus cvuDavuvBasicImpl::getAttributeWithOptionsViInt32(ViSession vi, ViConstString list,
                                                           ViAttr id, ViInt32 option,
                                                           ViInt32* value) {
    ViAddr callback = VI_NULL;
    ViStatus asked = Ivi_GetAttrCallback(vi, id, IVI_VAL_INT32, IVI_READ_CALLBACK, &callback);
    if (asked == IVI_ERROR_TYPES_DO_NOT_MATCH || asked == kCallbackTypeDiffers) {
        Ivi_ClearErrorInfo(vi);
        Ivi_ClearErrorInfo(VI_NULL);
        asked = Ivi_GetAttrCallback(vi, id, IVI_VAL_INT64, IVI_READ_CALLBACK, &callback);
    }
    if (asked < 0) return recorded(vi, asked);
    const ViStatus remembered = asked > 0 ? recorded(vi, asked) : 0;

    ViStatus read = 0;
    if (callback == address(readAttributeCallbackViInt64)) {
        ViInt64 wide = 0;
        read = readAcrossRepCaps<ViInt64>(*this, vi, list, id, option, &wide,
                                          vuscopecommon::getAttributeWithOptionsViInt64);
        if (read < 0) return recorded(vi, read);
        // The narrowing refuses both ends of the ViInt32 range.
        if (wide > std::numeric_limits<ViInt32>::max() ||
            wide < std::numeric_limits<ViInt32>::min()) {
            return recorded(vi, kInvalidValue);
        }
        if (value == nullptr) return recorded(vi, kNullPointer);
        *value = static_cast<ViInt32>(wide);
    } else {
        if (callback != address(readAttributeCallbackViInt32)) {
            if (optionTooHigh(option)) return recorded(vi, kInvalidValue);
            option = 0;
        }
        read = readAcrossRepCaps<ViInt32>(*this, vi, list, id, option, value,
                                          vuscopecommon::getAttributeWithOptionsViInt32);
        if (read < 0) return recorded(vi, read);
    }
    if (read > 0 && remembered == 0) return recorded(vi, read);
    return remembered;
}

// Options reach the device for the attributes whose read callback is the
// device's one of the type.
#define VU_FILTERED_READ(Type, typeCode)                                                 \
    ViStatus cvuDavuvBasicImpl::getAttributeWithOptions##Type(                           \
        ViSession vi, ViConstString list, ViAttr id, ViInt32 option, Type* value) {      \
        return readWithOptionFilter<Type>(*this, vi, list, id, option, value, typeCode,  \
                                          address(readAttributeCallback##Type),          \
                                          vuscopecommon::getAttributeWithOptions##Type); \
    }
VU_FILTERED_READ(ViInt64, IVI_VAL_INT64)
VU_FILTERED_READ(ViReal64, IVI_VAL_REAL64)
VU_FILTERED_READ(ViBoolean, IVI_VAL_BOOLEAN)
#undef VU_FILTERED_READ

ViStatus cvuDavuvBasicImpl::getAttributeWithOptionsViSession(ViSession vi, ViConstString list,
                                                             ViAttr id, ViInt32 option,
                                                             ViSession* value) {
    if (optionTooHigh(option)) return kInvalidValue;
    return readAcrossRepCaps<ViSession>(*this, vi, list, id, 0, value,
                                        vuscopecommon::getAttributeWithOptionsViSession);
}

ViStatus cvuDavuvBasicImpl::getAttributeWithOptionsViString(ViSession vi, ViConstString list,
                                                            ViAttr id, ViInt32 option,
                                                            ViInt32 bufferSize, ViChar* buffer) {
    if (buffer == nullptr && bufferSize != 0) {
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kNullPointer, Ivi_ParamPositionError(6),
                                             kNullBufferElaboration);
        return kNullPointer;
    }
    if (!readCallbackIs(vi, id, IVI_VAL_STRING, VI_NULL)) {
        if (optionTooHigh(option)) return kInvalidValue;
        option = 0;
    }
    return readTextAcrossRepCaps(*this, vi, list, id, option, bufferSize, buffer);
}

ViStatus cvuDavuvBasicImpl::resetAttribute(ViSession vi, ViConstString list, ViAttr id) {
    const APIAttributeMap::Entry* entry = attributeMap_.findEntry(id);
    if (entry == nullptr) return recorded(vi, IVI_ERROR_INVALID_ATTRIBUTE);
    if (entry->attribute == nullptr) return recorded(vi, kInternalError);
    if (list != nullptr && list[0] != '\0') return entry->attribute->reset(list, kDirectUserCall);
    return entry->attribute->resetAllInstances(kDirectUserCall);
}

// Calls operation on each attribute object in the map's current order. The
// order is taken before the walk: a callback that looks an attribute up
// sorts the map, which must not move the entries under the walk.
template <typename Operation>
static ViStatus forEachAttribute(ViSession vi, APIAttributeMap& map, Operation&& operation) {
    vuhtl::Vector<iAPIAttribute*> attributes;
    vuslid::LocalStatus grow;
    attributes.insertEmpty(0, map.size(), grow);
    if (grow.isError()) return recorded(vi, kOutOfMemory);
    size_t next = 0;
    for (const APIAttributeMap::Entry& entry : map) attributes[next++] = entry.attribute;
    StatusSequence sequence;
    for (iAPIAttribute* attribute : attributes) {
        if (attribute != nullptr && !sequence.add(operation(*attribute))) break;
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::resetAllAttributes(ViSession vi, ViBoolean force) {
    tUserSettingsWalk walk;
    StatusSequence sequence;
    if (sequence.add(walk.walk(vi, attributeMap_, force != VI_FALSE, nullptr))) {
        sequence.add(walk.reset());
    }
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::exportAttributes(ViSession vi) {
    return forEachAttribute(vi, attributeMap_, [](iAPIAttribute& attribute) {
        return attribute.exportValues(kDirectUserCall);
    });
}

ViStatus cvuDavuvBasicImpl::importAttributes(ViSession vi) {
    return forEachAttribute(vi, attributeMap_, [](iAPIAttribute& attribute) {
        return attribute.importValues(kDirectUserCall, true);
    });
}

}  // namespace vuscopecommon
