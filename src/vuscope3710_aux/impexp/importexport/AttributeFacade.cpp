/*
 * Gives typed access to one attribute instance of a live session. The constructor checks the
 * attribute and its channel with the engine, so the other methods work on a pair that was accepted
 * once. Reads go through readValue, which picks the engine or the desired-value reader by the
 * range of the id. Ordinary writes and restores both go through writeValue and differ only in
 * their option flags. Overloads per value type let one template body serve all instantiated types.
 */
#include "impexp/importexport/AttributeFacade.h"

#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/IviValueTypes.h"
#include "miivi/iviwrapper/TypedAttributeAccess.h"

namespace impexp {

namespace {

// Counts the terminating zero, which leaves 255 characters for the name.
constexpr ViInt32 kNameBufferSize = 256;
constexpr ViInt32 kWriteOptionFlags = 1;
// The identifiers of the IVI engine's own attributes (its session options
// such as the cache), which hold what the program set in the engine.
constexpr ViAttr kEngineAttributes = 1050000;
constexpr ViAttr kEngineAttributesEnd = 1100000;

// The range is half open: 1050000 and 1099999 are engine attributes, 1100000 is not and goes to
// the reader.
bool engineAttribute(ViAttr id) {
    return id >= kEngineAttributes && id < kEngineAttributesEnd;
}

// The reader's getter (the engine's read for an engine attribute) and the
// engine's typed write of each value type.
#define IMPEXP_DEFINE_VALUE_ACCESS(code, T, name)                                            \
    void readValue(GetAttributeHelperInterface& reader, miivi::IviWrapperInterface& wrapper, \
                   const char* channel, ViAttr id, T& value) {                               \
        if (engineAttribute(id))                                                             \
            wrapper.getAttribute##name(channel, id, 0, &value, 0);                            \
        else                                                                                 \
            reader.getAttribute##name(wrapper, channel, id, &value);                          \
    }                                                                                        \
    void writeValue(miivi::IviWrapperInterface& wrapper, const char* channel, ViAttr id,      \
                    T const& value, ViInt32 flags) {                                         \
        miivi::setAttribute##name(wrapper, channel, id, flags, value);                       \
    }
// The overload is chosen by the C++ type of value, so the facade needs no switch on type codes.
// The reference parameter of readValue allows no conversion: a type without its own overload fails
// to compile at the instantiations below.
IMPEXP_DEFINE_VALUE_ACCESS(10, void*, ViAddr)
IMPEXP_DEFINE_VALUE_ACCESS(13, unsigned short, ViBoolean)
IMPEXP_DEFINE_VALUE_ACCESS(1, int, ViInt32)
IMPEXP_DEFINE_VALUE_ACCESS(2, long, ViInt64)
IMPEXP_DEFINE_VALUE_ACCESS(4, double, ViReal64)
IMPEXP_DEFINE_VALUE_ACCESS(11, unsigned int, ViSession)
#undef IMPEXP_DEFINE_VALUE_ACCESS

void readValue(GetAttributeHelperInterface& reader, miivi::IviWrapperInterface& wrapper,
               const char* channel, ViAttr id, std::string& value) {
    // Text stands outside the macro because the reader takes the string by reference, where the
    // macro passes a pointer.
    if (engineAttribute(id))
        miivi::getAttributeViString(wrapper, channel, id, 0, value);
    else
        reader.getAttributeViString(wrapper, channel, id, value);
}

void writeValue(miivi::IviWrapperInterface& wrapper, const char* channel, ViAttr id,
                const std::string& value, ViInt32 flags) {
    miivi::setAttributeViString(wrapper, channel, id, flags, value);
}

}  // namespace

template <typename T>
AttributeFacade<T>::AttributeFacade(miivi::IviWrapperInterface& wrapper,
                                    GetAttributeHelperInterface& reader, const AttributeKey& key)
    : wrapper_(&wrapper),
      reader_(&reader),
      id_(key.id),
      channel_(key.channel),
      type_(kUnfilledTypeCode) {
    const auto id = static_cast<ViAttr>(id_);
    // Availability is tested before the channel, so an unavailable id is reported as such and not
    // as a channel error.
    if (wrapper_->attributeIsAvailable(id) == VI_FALSE) {
        raiseWithAttributeId(kFacadeAttributeUnavailable, id_);
    }
    if (wrapper_->validateAttrForRepCapName(channel_.c_str(), id, 1) != 0) {
        raiseWithAttributeIdAndChannel(kFacadeChannelInvalid, id_, channel_.c_str());
    }
}

template <typename T>
std::string AttributeFacade<T>::getName() const {
    // The zero fill and the forced last terminator keep the name a valid C string, whether the
    // engine writes nothing or fills all 256 characters.
    ViChar name[kNameBufferSize] = {};
    wrapper_->getAttributeName(static_cast<ViAttr>(id_), name, kNameBufferSize, 0);
    name[kNameBufferSize - 1] = '\0';
    return name;
}

template <typename T>
int32_t AttributeFacade<T>::getType() const {
    // The cached code is used only once it differs from the unfilled marker; if the engine leaves
    // the marker in place, the next call asks again.
    if (type_ != kUnfilledTypeCode) return type_;
    ViInt32 type = kUnfilledTypeCode;
    wrapper_->getAttributeType(static_cast<ViAttr>(id_), &type, 0);
    type_ = type;
    return type;
}

template <typename T>
bool AttributeFacade<T>::wasSetByUser() const {
    // Only an answer of exactly 1 counts as set by the user.
    return wrapper_->attributeWasSetByUser(channel_.c_str(), static_cast<ViAttr>(id_)) == 1;
}

template <typename T>
T AttributeFacade<T>::getValue() const {
    // Value initialization gives a zero, null or empty result if the getter leaves its output
    // untouched.
    T value{};
    readValue(*reader_, *wrapper_, channel_.c_str(), static_cast<ViAttr>(id_), value);
    return value;
}

template <typename T>
void AttributeFacade<T>::setValue(T const& value) {
    writeValue(*wrapper_, channel_.c_str(), static_cast<ViAttr>(id_), value, kWriteOptionFlags);
}

template <typename T>
void AttributeFacade<T>::forgetUserSetting() {
    wrapper_->resetAttribute(channel_.c_str(), static_cast<ViAttr>(id_), 0);
}

template <typename T>
void AttributeFacade<T>::restoreValue(T const& value, bool deviceHoldsIt, bool setByUser) {
    // Each condition adds its own bit to the normal write flag. With deviceHoldsIt and setByUser
    // both true the flags are 1 | IVI_VAL_SET_CACHE_ONLY, so only the engine's cache changes; with
    // both false they are 1 | IVI_VAL_DONT_MARK_AS_SET_BY_USER, an ordinary write that leaves the
    // user mark off.
    const ViInt32 flags = kWriteOptionFlags | (deviceHoldsIt ? IVI_VAL_SET_CACHE_ONLY : 0) |
                          (setByUser ? 0 : IVI_VAL_DONT_MARK_AS_SET_BY_USER);
    writeValue(*wrapper_, channel_.c_str(), static_cast<ViAttr>(id_), value, flags);
}

#define IMPEXP_INSTANTIATE(code, T, name) template class AttributeFacade<T>;
// The member bodies are visible only here, so each type that other sources use must be
// instantiated here or linking fails.
IMPEXP_IVI_VALUE_TYPES(IMPEXP_INSTANTIATE)
#undef IMPEXP_INSTANTIATE

}  // namespace impexp
