/*
 * Carries out the type-independent work on one attribute: changing its engine flags, finding out
 * whether the user set it, resetting it, and exporting and importing its values. Work over
 * channels goes through forEachInstance, and StatusSequence merges the statuses, so an error ends
 * the work while a warning lets it go on and is returned. importValues does nothing until
 * exportValues has set exported_. Saving, restoring and writing the default are left to the
 * derived class.
 */
#include "vuDavuvCommon/APIAttribute.h"

#include <cstring>

namespace vuscopecommon {

ViStatus iAPIAttributeTypeless::engineFlags(IviAttrFlags& flags) {
    flags = 0;
    return Ivi_GetAttributeFlags(session_, attributeId_, &flags);
}

ViStatus iAPIAttributeTypeless::outOfMemory() {
    // VI_FALSE leaves an error already recorded in the session in place.
    Ivi_SetErrorInfo(session_, VI_FALSE, kIviOutOfMemory, 0, VI_NULL);
    return kIviOutOfMemory;
}

ViStatus iAPIAttributeTypeless::addIviFlags(IviAttrFlags flags) {
    IviAttrFlags current = 0;
    const ViStatus read = engineFlags(current);
    if (read < 0) return read;
    // The engine call replaces the whole set, so the present flags are merged in: 0x20 with 0x400
    // added is written as 0x420.
    return Ivi_SetAttributeFlags(session_, attributeId_, current | flags);
}

ViStatus iAPIAttributeTypeless::removeIviFlags(IviAttrFlags flags) {
    IviAttrFlags current = 0;
    const ViStatus read = engineFlags(current);
    if (read < 0) return read;
    return Ivi_SetAttributeFlags(session_, attributeId_, current & ~flags);
}

ViBoolean iAPIAttributeTypeless::wasSetByUser(const char* channelName) {
    return Ivi_AttributeWasSetByUser(session_, channelName, attributeId_);
}

ViStatus iAPIAttributeTypeless::wasSetByUserOnAnyInstance(bool& set) {
    set = false;
    return forEachInstance([&](const char* name, bool& stop) -> ViStatus {
        if (wasSetByUser(name)) set = stop = true;
        return 0;
    });
}

ViStatus iAPIAttributeTypeless::reset(const char* channelName, ViInt32 options) {
    StatusSequence sequence;
    IviAttrFlags flags = 0;
    if (!sequence.add(engineFlags(flags))) return sequence.result;
    // Either bit refuses the reset. kIviHidden, 0x18, contains 0x10, so a hidden attribute is
    // refused too.
    if ((flags & (kIviNotWritable | kIviNotUserWritable)) != 0) {
        Ivi_SetErrorInfo(session_, VI_FALSE, kIviAttributeNotWritable, 0, VI_NULL);
        return kIviAttributeNotWritable;
    }
    if (!sequence.add(Ivi_ResetAttribute(session_, channelName, attributeId_))) {
        return sequence.result;
    }
    // Without the added option the default would count as a user setting, and wasSetByUser would
    // answer true straight after a reset.
    if (hasDefault_ && !sequence.add(writeDefault(channelName, options | kIviDontMarkAsSetByUser))) {
        return sequence.result;
    }
    // Runs last, so that the callback finds the default already written; a failure in an earlier
    // step skips it.
    if (resetCallback_ != nullptr) sequence.add(resetCallback_(session_, channelName, attributeId_));
    return sequence.result;
}

ViStatus iAPIAttributeTypeless::resetAllInstances(ViInt32 options) {
    return forEachInstance([&](const char* name, bool&) { return reset(name, options); });
}

ViStatus iAPIAttributeTypeless::resetIfUserSet(bool force) {
    StatusSequence sequence;
    bool resets = false;
    if (!sequence.add(walkUserSettings(force, nullptr, resets))) return sequence.result;
    if (resets) sequence.add(resetUserSettings());
    return sequence.result;
}

ViStatus iAPIAttributeTypeless::walkUserSettings(bool force, iUserSettingVisitor* visitor,
                                                 bool& resets) {
    resets = false;
    StatusSequence sequence;
    IviAttrFlags flags = 0;
    const ViStatus read = engineFlags(flags);
    // An attribute the user may not write is no error: the walk ends with resets false and any
    // warning the read gave.
    if (read < 0 || (flags & (kIviNotWritable | kIviNotUserWritable)) != 0) return read;
    sequence.add(read);
    bool set = false;
    if (visitor == nullptr) {
        if (!sequence.add(wasSetByUserOnAnyInstance(set))) return sequence.result;
    } else {
        // Does not stop at the first set instance, because the visitor has to hear of each one.
        const ViStatus walked = forEachInstance([&](const char* name, bool&) -> ViStatus {
            if (!wasSetByUser(name)) return 0;
            set = true;
            return visitor->visit(attributeId_, name);
        });
        if (!sequence.add(walked)) return sequence.result;
    }
    // force adds attributes the user never set, but only those with a default to go back to.
    resets = set || (force && hasDefault_);
    return sequence.result;
}

ViStatus iAPIAttributeTypeless::exportValues(ViInt32 options) {
    clearExportedValues();
    StatusSequence sequence;
    bool set = false;
    if (!sequence.add(wasSetByUserOnAnyInstance(set))) return sequence.result;
    if (set && !sequence.add(saveValues(options))) return sequence.result;
    // Set even when nothing was saved, which lets importValues tell an export without user
    // settings from no export at all.
    exported_ = 1;
    return sequence.result;
}

ViStatus iAPIAttributeTypeless::importValues(ViInt32 options, bool resetUnsaved) {
    if (!exported_) return 0;
    StatusSequence sequence;
    bool setNow = false;
    if (!sequence.add(wasSetByUserOnAnyInstance(setNow))) return sequence.result;
    // With nothing saved, a value set since the export is reset only if resetUnsaved asks for it,
    // and otherwise stays.
    if (!hasNoSavedValues()) {
        sequence.add(restoreValues(options));
    } else if (setNow && resetUnsaved) {
        sequence.add(resetAllInstances(options));
    }
    return sequence.result;
}

IviAttrFlags iAPIAttributeTypeless::iviFlags() const {
    IviAttrFlags flags = kIviNeverCache | kIviUseCallbacksForSimulation;
    // The null test must come before strcmp. The result is 0x4020 for a plain attribute and 0x4420
    // for one on Channel.
    if (repCapName_ != nullptr && std::strcmp(repCapName_, "Channel") == 0) {
        flags |= kIviMultiChannel;
    }
    return flags;
}

}  // namespace vuscopecommon
