/*
 * Walks a session's attributes by 1-based index, stopping only at those that can be exported, and
 * steps through the names of the repeated capability an attribute has. begin tests the first
 * attribute itself; operator++ does the filtering from there on and sets the end state. For the
 * names, firstRepCapName sets the index and capability name that the caller then passes to
 * nextRepCapName.
 */
#include "impexp/importexport/SessionAttributeIterator.h"

namespace impexp {

namespace {

// A single one of these bits excludes an attribute, as isExportable requires the masked flags to
// be 0.
constexpr IviAttrFlags kNotExportableFlags =
    IVI_VAL_NOT_READABLE | IVI_VAL_NOT_WRITABLE | IVI_VAL_NOT_USER_READABLE |
    IVI_VAL_NOT_USER_WRITABLE;

std::string nthRepCapName(miivi::IviWrapperInterface& wrapper, const std::string& repCapName,
                          int32_t index) {
    // Starting from null makes a call that sets no name come out as empty text.
    ViConstString name = nullptr;
    wrapper.getNthRepCapName(repCapName.c_str(), index, &name, 0);
    return name != nullptr ? name : "";
}

}  // namespace

bool isInherentSessionAttribute(int32_t id) noexcept {
    return (id >= 1050002 && id <= 1050007) || id == 1050021;
}

SessionAttributeIterator SessionAttributeIterator::begin(miivi::IviWrapperInterface& wrapper) {
    ViAttr id = 0;
    wrapper.getNthAttribute(1, &id, 0);
    SessionAttributeIterator first(wrapper, 1, static_cast<int32_t>(id));
    if (!first.isExportable()) ++first;
    return first;
}

bool SessionAttributeIterator::isExportable() const {
    const auto id = static_cast<ViAttr>(id_);
    const bool available = wrapper_->attributeIsAvailable(id) == VI_TRUE;
    IviAttrFlags flags = 0;
    wrapper_->getAttributeFlags(id, &flags, 0);
    return available && (flags & kNotExportableFlags) == 0 && !isInherentSessionAttribute(id_);
}

SessionAttributeIterator& SessionAttributeIterator::operator++() {
    // The count is asked for at each step. Should the call leave it untouched, -1 is below every
    // index and the walk ends.
    ViInt32 count = -1;
    wrapper_->getNumAttributes(&count, 0);
    while (true) {
        // Indexes start at 1, so index_ equal to count is the last attribute: with 3 attributes,
        // stepping on from 3 gives the end.
        if (index_ >= count) {
            index_ = kEndIndex;
            id_ = kEndId;
            return *this;
        }
        ++index_;
        ViAttr id = 0;
        wrapper_->getNthAttribute(index_, &id, 0);
        id_ = static_cast<int32_t>(id);
        if (isExportable()) return *this;
    }
}

std::string firstRepCapName(miivi::IviWrapperInterface& wrapper, int32_t id, int32_t* index,
                            std::string* repCapName) {
    ViConstString name = nullptr;
    wrapper.getAttributeRepCapName(static_cast<ViAttr>(id), &name, 0);
    *repCapName = name != nullptr ? name : "";
    // An attribute without a repeated capability yields index 0 and an empty name, whereas index 1
    // says that a capability exists and its first name was asked for.
    if (repCapName->empty()) {
        *index = 0;
        return {};
    }
    *index = 1;
    return nthRepCapName(wrapper, *repCapName, 1);
}

std::string nextRepCapName(miivi::IviWrapperInterface& wrapper, const std::string& repCapName,
                           int32_t* index) {
    ++*index;
    return nthRepCapName(wrapper, repCapName, *index);
}

}  // namespace impexp
