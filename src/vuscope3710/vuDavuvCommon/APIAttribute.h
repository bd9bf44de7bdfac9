// The driver's object of one IVI attribute: its session, identifier and
// repeated capability; it adds the attribute to the IVI engine, resets it
// (then tells the device through its reset callback) and exports and imports
// its values. The type-independent part; typed classes derive from it.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

using AttributeResetCallback = ViStatus (*)(ViSession vi, const char* channelName,
                                            ViAttr attributeId);

// IVI attribute and option flags the objects use.
inline constexpr IviAttrFlags kIviNotWritable = 0x4;
inline constexpr IviAttrFlags kIviNotUserWritable = 0x10;
inline constexpr IviAttrFlags kIviHidden = 0x18;
inline constexpr IviAttrFlags kIviNeverCache = 0x20;
inline constexpr IviAttrFlags kIviMultiChannel = 0x400;
inline constexpr IviAttrFlags kIviUseCallbacksForSimulation = 0x4000;
inline constexpr ViInt32 kIviDontMarkAsSetByUser = 4;
inline constexpr ViStatus kIviOutOfMemory = kOutOfMemory;
inline constexpr ViStatus kIviAttributeNotWritable = kAttributeNotWritable;

// Is told each instance the user set, by id and channel (null for an
// attribute without channels); a negative status ends the walk.
class iUserSettingVisitor {
  public:
    virtual ViStatus visit(ViAttr id, const char* channel) = 0;

  protected:
    ~iUserSettingVisitor() = default;
};

class iAPIAttribute {
  public:
    virtual ~iAPIAttribute() = default;
    virtual ViAttr attributeId() const = 0;
    virtual ViStatus addIviFlags(IviAttrFlags flags) = 0;
    virtual ViStatus removeIviFlags(IviAttrFlags flags) = 0;
    virtual ViBoolean wasSetByUser(const char* channelName) = 0;
    virtual ViStatus wasSetByUserOnAnyInstance(bool& set) = 0;
    virtual void setResetCallback(AttributeResetCallback callback) = 0;
    virtual ViStatus reset(const char* channelName, ViInt32 options) = 0;
    virtual ViStatus resetAllInstances(ViInt32 options) = 0;
    virtual ViStatus resetIfUserSet(bool force) = 0;
    // The reset of the user's settings in two steps (resetIfUserSet runs
    // both): whether a reset gives the attribute back to its default
    // (resets), where visitor is given telling it each instance the user set
    // (every one, not only the first) of an attribute the user may write;
    // then that reset.
    virtual ViStatus walkUserSettings(bool force, iUserSettingVisitor* visitor, bool& resets) = 0;
    virtual ViStatus resetUserSettings() = 0;
    virtual ViStatus exportValues(ViInt32 options) = 0;
    virtual ViStatus importValues(ViInt32 options, bool resetUnsaved) = 0;
    virtual void clearExportedValues() = 0;
    virtual ViStatus saveValues(ViInt32 options) = 0;
    virtual ViStatus restoreValues(ViInt32 options) = 0;
    virtual bool hasNoSavedValues() const = 0;
    virtual IviAttrFlags iviFlags() const = 0;

  protected:
    iAPIAttribute() = default;
    iAPIAttribute(const iAPIAttribute&) = delete;
    iAPIAttribute& operator=(const iAPIAttribute&) = delete;
};

// First negative status ends a sequence and is its result; otherwise the
// first warning in call order; otherwise 0.
struct StatusSequence {
    ViStatus result = 0;
    // False when status is an error (the sequence ends).
    bool add(ViStatus status) noexcept {
        if (status < 0) {
            result = status;
            return false;
        }
        if (result == 0) result = status;
        return true;
    }
};

class iAPIAttributeTypeless : public iAPIAttribute {
  public:
    ViAttr attributeId() const override { return attributeId_; }
    ViStatus addIviFlags(IviAttrFlags flags) override;
    ViStatus removeIviFlags(IviAttrFlags flags) override;
    ViBoolean wasSetByUser(const char* channelName) override;
    ViStatus wasSetByUserOnAnyInstance(bool& set) override;
    void setResetCallback(AttributeResetCallback callback) override { resetCallback_ = callback; }
    ViStatus reset(const char* channelName, ViInt32 options) override;
    ViStatus resetAllInstances(ViInt32 options) override;
    ViStatus resetIfUserSet(bool force) override;
    ViStatus walkUserSettings(bool force, iUserSettingVisitor* visitor, bool& resets) override;
    ViStatus resetUserSettings() override { return resetAllInstances(0); }
    ViStatus exportValues(ViInt32 options) override;
    ViStatus importValues(ViInt32 options, bool resetUnsaved) override;
    IviAttrFlags iviFlags() const override;

    ViSession session() const { return session_; }
    const char* repCapName() const { return repCapName_; }
    bool hasDefault() const { return hasDefault_ != 0; }
    bool exported() const { return exported_ != 0; }

  protected:
    iAPIAttributeTypeless(ViSession session, ViAttr attributeId, const char* repCapName)
        : session_(session), attributeId_(attributeId), repCapName_(repCapName) {}

    // Writes the default value with options (only called when hasDefault).
    virtual ViStatus writeDefault(const char* channelName, ViInt32 options) = 0;
    // Calls visit(name, stop) for each instance (a plain attribute: one, with
    // a null name) until visit fails or sets stop; merges the statuses.
    template <typename Visit>
    ViStatus forEachInstance(Visit&& visit);
    ViStatus engineFlags(IviAttrFlags& flags);
    // Records out of memory in the session's error information.
    ViStatus outOfMemory();

    ViSession session_;
    ViAttr attributeId_;
    const char* repCapName_;
    AttributeResetCallback resetCallback_ = nullptr;
    uint16_t hasDefault_ = 0;
    uint16_t exported_ = 0;
};

template <typename Visit>
ViStatus iAPIAttributeTypeless::forEachInstance(Visit&& visit) {
    StatusSequence sequence;
    bool stop = false;
    if (repCapName_ == nullptr) {
        sequence.add(visit(static_cast<const char*>(nullptr), stop));
        return sequence.result;
    }
    for (ViInt32 index = 1; !stop; ++index) {
        ViConstString name = nullptr;
        if (!sequence.add(Ivi_GetNthRepCapName(session_, repCapName_, index, &name))) break;
        if (name == nullptr) break;
        if (!sequence.add(visit(name, stop))) break;
    }
    return sequence.result;
}

}  // namespace vuscopecommon
