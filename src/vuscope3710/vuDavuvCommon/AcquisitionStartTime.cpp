/*
 * Translates between one start time and the two settings that place the record, trigger delay and
 * reference position. Writing uses only one of the two and sets the other to 0, so no remainder of
 * an earlier start time is left behind. Reading combines both, with the record length taken from
 * points and sample rate. Each step goes through a StatusSequence, and the first error ends the
 * work.
 */
#include "vuDavuvCommon/AcquisitionStartTime.h"

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

ViStatus refuse(ViSession vi) {
    Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_INVALID_VALUE, 0, VI_NULL);
    return IVI_ERROR_INVALID_VALUE;
}

}  // namespace

ViStatus writeAcquisitionStartTime(ViSession vi, ViSession, ViConstString channelName, ViAttr,
                                   ViReal64 value) {
    StatusSequence sequence;
    if (!sequence.add(
            Ivi_SetAttributeViBoolean(vi, VI_NULL, VUSCOPE_ATTR_USE_SPEC_INITIAL_X, 0, VI_TRUE))) {
        return sequence.result;
    }
    ViReal64 timePerRecord = 0.0;
    if (!sequence.add(Ivi_GetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_HORZ_TIME_PER_RECORD,
                                               0, &timePerRecord))) {
        return sequence.result;
    }
    ViReal64 delay = 0.0;
    ViReal64 position = 0.0;
    if (value > 0.0) {
        delay = value;
    } else if (value < 0.0) {
        // Written as a negation so that a NaN is refused as well as zero and negative lengths,
        // before the division.
        if (!(timePerRecord > 0.0)) return refuse(vi);
        // A start 0.002 s before the trigger in a record of 0.01 s gives 0.002 / 0.01 * 100 = 20
        // percent.
        position = -value / timePerRecord * 100.0;
    }
    if (!sequence.add(
            Ivi_SetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_TRIGGER_DELAY_TIME, 0, delay))) {
        return sequence.result;
    }
    sequence.add(Ivi_SetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 0,
                                          position));
    return sequence.result;
}

ViStatus readAcquisitionStartTime(ViSession vi, ViSession, ViConstString channelName, ViAttr,
                                  ViReal64* value) {
    StatusSequence sequence;
    ViReal64 delay = 0.0;
    ViReal64 position = 0.0;
    ViInt64 points = 0;
    ViReal64 rate = 0.0;
    if (!sequence.add(Ivi_GetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_TRIGGER_DELAY_TIME, 0,
                                               &delay)) ||
        !sequence.add(Ivi_GetAttributeViReal64(
            vi, channelName, VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 0, &position)) ||
        !sequence.add(
            Ivi_GetAttributeViInt64(vi, channelName, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 0, &points)) ||
        !sequence.add(
            Ivi_GetAttributeViReal64(vi, channelName, VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 0, &rate))) {
        return sequence.result;
    }
    // Guards the division below. With position 20, 1000 points, a rate of 100000 and no delay, the
    // result is -0.2 * 1000 / 100000 = -0.002 s. The output is written only once all four reads
    // have succeeded.
    if (!(rate > 0.0)) return refuse(vi);
    *value = position / -100.0 * static_cast<ViReal64>(points) / rate + delay;
    return sequence.result;
}

}  // namespace vuscopecommon
