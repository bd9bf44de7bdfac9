// Exports answered by the IVI engine directly rather than by the driver
// object: an attribute's flags, whether the user set an attribute, the three
// measurement reference levels, and the classification of a waveform element.
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"

using namespace vuscopecommon;

namespace {

// Records and returns a null-pointer error naming the parameter's position.
ViStatus nullPointer(ViSession vi, ViInt32 position) noexcept {
    return vumxlDavuvElaborations::reportNullArgument(vi, position, 0);
}

// Lock, then the remote-session check whose status replaces the lock's
// warning. False when either failed.
bool enterDroppingLockWarning(ViSession vi, ViStatus& status) noexcept {
    if (!lockSession(vi, status)) return false;
    status = VI_SUCCESS;
    return checkRemoteSession(vi, status);
}

struct ReferenceLevelWrite {
    ViAttr attribute;
    ViInt32 position;  // of the level among the export's parameters
    int elaboration;
};
constexpr ReferenceLevelWrite kLowReference{1250608, 2, 3184};   // VUSCOPE_ATTR_MEAS_LOW_REF
constexpr ReferenceLevelWrite kMidReference{1250609, 3, 3183};   // VUSCOPE_ATTR_MEAS_MID_REF
constexpr ReferenceLevelWrite kHighReference{1250607, 4, 3182};  // VUSCOPE_ATTR_MEAS_HIGH_REF

// Writes one level; a warning counts as success, an error is recorded with the
// parameter's position and elaboration. False on an error.
bool writeReferenceLevel(ViSession vi, const ReferenceLevelWrite& write, ViReal64 value,
                         ViStatus& status) noexcept {
    const ViStatus s = Ivi_SetAttributeViReal64(vi, VI_NULL, write.attribute, 0, value);
    if (s >= 0) {
        status = VI_SUCCESS;
        return true;
    }
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, s, Ivi_ParamPositionError(write.position),
                                         write.elaboration);
    status = s;
    return false;
}

}  // namespace

ViStatus vuexportbodies::GetAttributeFlags(ViSession vi, ViAttr attributeId, ViInt32* flags,
                                           ViBoolean* exists) {
    ViStatus status = VI_SUCCESS;
    if (enterDroppingLockWarning(vi, status)) {
        if (flags == nullptr || exists == nullptr) {
            status = nullPointer(vi, flags == nullptr ? 3 : 4);
        } else {
            *exists = VI_TRUE;
            status = Ivi_GetAttributeFlags(vi, attributeId, flags);
            if (status == IVI_ERROR_INVALID_ATTRIBUTE) {
                Ivi_ClearErrorInfo(vi);
                Ivi_ClearErrorInfo(VI_NULL);
                *exists = VI_FALSE;
                status = VI_SUCCESS;
            }
        }
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::AttributeWasSetByUser(ViSession vi, ViConstString channelName,
                                               ViAttr attributeId, ViBoolean* wasSet) {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) {
        if (wasSet == nullptr) {
            status = nullPointer(vi, 4);
        } else {
            const ViStatus s = Ivi_ValidateAttrForChannel(vi, channelName, attributeId);
            if (s < 0 || (s > 0 && status == VI_SUCCESS)) {
                Ivi_SetErrorInfo(vi, VI_FALSE, s, 0, VI_NULL);
                status = s;
            }
            if (s >= 0) *wasSet = Ivi_AttributeWasSetByUser(vi, channelName, attributeId);
        }
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::ConfigureRefLevels(ViSession vi, ViReal64 low, ViReal64 mid,
                                            ViReal64 high) {
    ViStatus status = VI_SUCCESS;
    if (enterDroppingLockWarning(vi, status)) {
        (void)(writeReferenceLevel(vi, kLowReference, low, status) &&
               writeReferenceLevel(vi, kMidReference, mid, status) &&
               writeReferenceLevel(vi, kHighReference, high, status));
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::IsInvalidWfmElement(ViSession vi, ViReal64 elementValue,
                                             ViBoolean* isInvalid) {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) {
        ViInt32 type = IVI_VAL_TYPE_NORMAL;
        if (isInvalid == nullptr) {
            status = nullPointer(vi, 3);
        } else if (mergeStatus(status, Ivi_GetViReal64Type(elementValue, &type))) {
            *isInvalid = type == IVI_VAL_TYPE_NAN ? VI_TRUE : VI_FALSE;
        }
    }
    leaveSession(vi);
    return status;
}
