// Attribute objects with their own export rules: an AuthFlag attribute is
// saved even when the user never set it and written back without marking it
// as set by the user; a Composite attribute takes no part in export and
// import and resets in the engine only.
#pragma once

#include "vuDavuvCommon/APIAttributeGeneric.h"

namespace vuscopecommon {

template <typename Base>
class tAPIAttributeAuthFlag : public Base {
  public:
    tAPIAttributeAuthFlag(ViSession session, ViAttr attributeId, const char* repCapName)
        : Base(session, attributeId, repCapName) {}

    ViStatus exportValues(ViInt32 options) override {
        if (!this->wasSetByUser(VI_NULL)) {
            const ViStatus saved = this->saveValues(options);
            if (saved >= 0) restoreOptions_ = kIviDontMarkAsSetByUser;
            return saved;
        }
        const ViStatus exported = Base::exportValues(options);
        if (exported >= 0) restoreOptions_ = 0;
        return exported;
    }
    ViStatus importValues(ViInt32 options, bool resetUnsaved) override {
        if (restoreOptions_ == 0) return Base::importValues(options, resetUnsaved);
        StatusSequence sequence;
        bool setNow = false;
        if (!sequence.add(this->wasSetByUserOnAnyInstance(setNow))) return sequence.result;
        if (resetUnsaved || !setNow) {
            if (!sequence.add(Ivi_InvalidateAttribute(this->session_, "IVI_ALL_CHANNELS",
                                                      this->attributeId_))) {
                return sequence.result;
            }
            sequence.add(this->restoreValues(options | restoreOptions_));
        }
        return sequence.result;
    }
    void clearExportedValues() override {
        Base::clearExportedValues();
        restoreOptions_ = 0;
    }
    ViInt32 restoreOptions() const { return restoreOptions_; }

  private:
    ViInt32 restoreOptions_ = 0;
};

template <typename Base>
class tAPIAttributeComposite : public Base {
  public:
    tAPIAttributeComposite(ViSession session, ViAttr attributeId, const char* repCapName)
        : Base(session, attributeId, repCapName) {}

    // Reset whether the user set it or not.
    ViStatus walkUserSettings(bool force, iUserSettingVisitor* visitor, bool& resets) override {
        const ViStatus walked = Base::walkUserSettings(force, visitor, resets);
        resets = walked >= 0;
        return walked;
    }
    ViStatus resetUserSettings() override {
        return Ivi_ResetAttribute(this->session_, VI_NULL, this->attributeId_);
    }
    ViStatus exportValues(ViInt32) override { return 0; }
    ViStatus importValues(ViInt32, bool) override { return 0; }
};

}  // namespace vuscopecommon
