/*
 * Gives some IVI attributes their own write and read rules. The two horizontal callbacks share one
 * helper, which resets the other attribute of the pair and then writes to the device. The trigger
 * source callback settles which text to write before it calls the common string writer, and the
 * last callback reads nothing and reports the attribute as unsupported. Statuses follow the IVI
 * convention: negative is an error, positive a warning.
 */
#include "vuDavuvSDI/DriverAttributeCallbacks.h"

#include "support/status/LibraryIdentity.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/DriverObjectAccess.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuslid/SidlErrors.h"

namespace vuscopesdi {

namespace {

using vuscopecommon::StatusSequence;

ViStatus resetTwinThenWrite(ViSession vi, ViSession io, ViConstString channelName,
                            ViAttr attributeId, ViReal64 value, ViAttr twin) {
    StatusSequence sequence;
    vuscopecommon::cvuDavuvBasicImpl* driver = nullptr;
    if (!sequence.add(vuscopecommon::getDriverObject(vi, &driver))) return sequence.result;
    // The reset comes before the write, so when it fails the new value is not written. A twin the
    // user did not set on this channel is left alone.
    if (Ivi_AttributeWasSetByUser(vi, channelName, twin) &&
        !sequence.add(driver->resetAttribute(vi, channelName, twin))) {
        return sequence.result;
    }
    const ViStatus written =
        vuscopecommon::writeAttributeCallbackViReal64(vi, io, channelName, attributeId, value);
    if (written != 0) Ivi_SetErrorInfo(vi, VI_FALSE, written, 0, VI_NULL);
    sequence.add(written);
    return sequence.result;
}

}  // namespace

ViStatus writeTimePerRecordCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViReal64 value) {
    return resetTwinThenWrite(vi, io, channelName, attributeId, value,
                              VUSCOPE_ATTR_MIN_SAMPLE_RATE);
}

ViStatus writeMinSampleRateCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViReal64 value) {
    return resetTwinThenWrite(vi, io, channelName, attributeId, value,
                              VUSCOPE_ATTR_HORZ_TIME_PER_RECORD);
}

ViStatus writeTriggerSourceCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViConstString value) {
    ViConstString coerced = nullptr;
    ViStatus coercion = Ivi_CoerceChannelName(vi, value, &coerced);
    ViConstString written = coerced;
    if (coercion == IVI_ERROR_UNKNOWN_CHANNEL_NAME) {
        // A terminal name, not a channel: no trace of the failed coercion.
        Ivi_ClearErrorInfo(vi);
        // The engine keeps error information for the session and, under VI_NULL, for the calling
        // thread, so both are cleared.
        Ivi_ClearErrorInfo(VI_NULL);
        coercion = 0;
        written = value;
    } else if (coercion < 0) {
        return coercion;
    }
    const ViStatus write =
        vuscopecommon::writeAttributeCallbackViString(vi, io, channelName, attributeId, written);
    // An error of the write wins, but of two warnings the coercion's is kept: coercion 5 with
    // write 7 returns 5, while coercion 0 with write 7 returns 7.
    if (write < 0 || (write > 0 && coercion == 0)) {
        Ivi_SetErrorInfo(vi, VI_FALSE, write, 0, VI_NULL);
        return write;
    }
    return coercion;
}

ViStatus notSupportedAttributeCallback(ViSession vi, ViSession, ViConstString, ViAttr attributeId,
                                       ViReal64*) {
    vuslid::LocalStatus status;
    const vuerr::ErrorContext context{__FILE__, __LINE__, vuerr::libraryComponentName(),
                                      "IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED"};
    if (status.setCodeWithContext(IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, context)) {
        auto writer = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
        if (writer) writer.addUsageUInt32("kUsageTypeAttributeIdentifier", attributeId);
    }
    const ViStatus converted = convertStatus(vi, status);
    // Falls back to the code itself, so that a conversion yielding 0 cannot pass for a successful
    // read.
    return converted != 0 ? converted : IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED;
}

}  // namespace vuscopesdi
