/*
 * Spreads a session-wide low, mid or high reference level over the channels. Each write callback
 * only picks the matching per-channel attribute; the shared helper finds the driver object from
 * the session, looks up that attribute's object and sets the value on all its instances.
 */
#include "vuDavuvCommon/MeasurementReferenceLevels.h"

#include "vu3710API.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttributeGeneric.h"
#include "vuDavuvCommon/DriverObjectAccess.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

ViStatus copyToEveryChannel(ViSession vi, ViAttr channelLevel, ViReal64 value) {
    StatusSequence sequence;
    cvuDavuvBasicImpl* driver = nullptr;
    if (!sequence.add(getDriverObject(vi, &driver))) return sequence.result;
    iAPIAttributeGeneric<ViReal64>* level = nullptr;
    const ViStatus found = driver->attributeMap().findReal64(channelLevel, level);
    // Recorded without overwriting, so error information already pending stays. The level pointer
    // is used only once the sequence has accepted the lookup.
    if (found != 0) Ivi_SetErrorInfo(vi, VI_FALSE, found, 0, VI_NULL);
    if (!sequence.add(found)) return sequence.result;
    sequence.add(level->setValueOnAllInstances(value, 0));
    return sequence.result;
}

}  // namespace

// The channel name is ignored, as the write is meant for every channel.
ViStatus writeMeasLowRef(ViSession vi, ViSession, ViConstString, ViAttr, ViReal64 value) {
    return copyToEveryChannel(vi, VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, value);
}

ViStatus writeMeasMidRef(ViSession vi, ViSession, ViConstString, ViAttr, ViReal64 value) {
    return copyToEveryChannel(vi, VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL, value);
}

ViStatus writeMeasHighRef(ViSession vi, ViSession, ViConstString, ViAttr, ViReal64 value) {
    return copyToEveryChannel(vi, VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL, value);
}

}  // namespace vuscopecommon
