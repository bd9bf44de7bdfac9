/*
 * Passes over the attribute map once to collect the attributes that report a reset, then resets
 * them in a second call; toReset_ holds bare pointers between the two, so the attributes must
 * outlive that gap.
 */
#include "vuDavuvCommon/UserSettingsWalk.h"

#include <new>

namespace vuscopecommon {

ViStatus tUserSettingsWalk::walk(ViSession vi, APIAttributeMap& map, bool force,
                                 iUserSettingVisitor* visitor) {
    toReset_.clear();
    walked_ = false;
    std::vector<iAPIAttribute*> attributes;
    try {
        attributes.reserve(map.size());
        for (const APIAttributeMap::Entry& entry : map) attributes.push_back(entry.attribute);
        // Room for every attribute is reserved here, so the push_back in the loop below, outside
        // this try, cannot allocate and throw.
        toReset_.reserve(attributes.size());
    } catch (const std::bad_alloc&) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
    StatusSequence sequence;
    for (iAPIAttribute* attribute : attributes) {
        if (attribute == nullptr) continue;
        bool resets = false;
        if (!sequence.add(attribute->walkUserSettings(force, visitor, resets))) break;
        if (resets) toReset_.push_back(attribute);
    }
    if (sequence.result < 0) {
        toReset_.clear();
        return sequence.result;
    }
    walked_ = true;
    return sequence.result;
}

ViStatus tUserSettingsWalk::reset() {
    StatusSequence sequence;
    for (iAPIAttribute* attribute : toReset_) {
        if (!sequence.add(attribute->resetUserSettings())) break;
    }
    // Emptied after a failure too: attributes behind the failing one stay unreset until another
    // walk notes them.
    toReset_.clear();
    walked_ = false;
    return sequence.result;
}

}  // namespace vuscopecommon
