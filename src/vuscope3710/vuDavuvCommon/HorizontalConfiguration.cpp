// The driver object's acquisition wait and horizontal (time axis) setup:
// sample rate, points per record, reference position, number of records, the
// finite or continuous number of samples and records, and their read-backs.
#include <sched.h>

#include <chrono>
#include <limits>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/OperationSteps.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/SessionLock.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

// Turns each setup call into a chain of attribute writes that stops at the first failure and
// leaves the earlier writes in place. The shorter horizontal calls work out a sample rate or fix
// the record count at 1, and end in configureMultiHorizontalRate. Calls made inside another call's
// session lock take that lock again on the same thread. The finite and continuous calls also fill
// in trigger and fetch defaults, but leave values the user has set. The wait polls the acquisition
// status until completion, an error or its time limit.
constexpr ViInt32 kAcquisitionComplete = 1;
constexpr ViInt32 kNoTimeLimit = -1;
constexpr ViInt32 kTriggerImmediate = 6;
constexpr ViInt32 kTriggerSoftware = 1004;
// Defaults chosen by configureNumberOfSamples: this one for a finite count, the read pointer for
// continuous acquisition.
constexpr ViInt32 kFetchRelativeToPretrigger = 477;
constexpr ViInt32 kFetchRelativeToReadPointer = 388;

// Writes a default that a user's value overrides: nothing when the user set
// the attribute, else the value without marking it as set by the user.
ViStatus setIfNotSetByUser(ViSession vi, ViAttr id, ViInt32 value) {
    // Because the write is not marked as the user's, a later call can replace it: a finite setup
    // followed by a continuous one moves the trigger type from 6 to 1004.
    if (Ivi_AttributeWasSetByUser(vi, "", id)) return VI_SUCCESS;
    return Ivi_SetAttributeViInt32(vi, "", id, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value);
}
// The type of value picks the overload and with it the engine function, which is why callers spell
// out ViInt64{-1} or ViInt32{0}. A bare literal could reach the setter of the wrong width.
ViStatus setIfNotSetByUser(ViSession vi, ViAttr id, ViInt64 value) {
    if (Ivi_AttributeWasSetByUser(vi, "", id)) return VI_SUCCESS;
    return Ivi_SetAttributeViInt64(vi, "", id, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value);
}

// Records the code with message 3087 and returns it, so callers can refuse in one statement.
ViStatus refuseSelector(ViSession vi) {
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kInvalidSelector, 0, 3087);
    return kInvalidSelector;
}

}  // namespace

// Polls the acquisition status, yielding between polls (outside the fork
// gate), until it reports completion. The limit is measured in elapsed (monotonic) time, so that the
// machine's load neither stretches nor shrinks it.
ViStatus cvuDavuvBasicImpl::waitForAcquisitionToFinish(ViSession vi, ViInt32 maxTimeMilliseconds) {
    // A limit of 0 returns without reading the status, so success here does not mean that the
    // acquisition has finished.
    if (maxTimeMilliseconds == 0) return VI_SUCCESS;
    using Clock = std::chrono::steady_clock;
    // Taken before the first poll, so the time spent in the status reads counts towards the limit.
    const Clock::time_point start = Clock::now();
    ViStatus warning = VI_SUCCESS;
    for (;;) {
        ViInt32 state = 0;
        const ViStatus status = acquisitionStatus(vi, &state);
        if (status < 0) return status;
        // Keeps the first warning only. It is returned on completion; an error or a timeout
        // replaces it.
        if (warning == VI_SUCCESS) warning = status;
        // Tested before the time limit, so an acquisition found complete succeeds even when that
        // poll came late.
        if (state == kAcquisitionComplete) return warning;
        {
            // The braces end this object's life right after the yield, so the next status poll
            // runs inside the gate again.
            const OutsideDriverGate outside;
            sched_yield();
        }
        // Only -1 means no limit. With -2 the comparison below holds at once, so the call times
        // out after one incomplete poll.
        if (maxTimeMilliseconds == kNoTimeLimit) continue;
        // The cast drops fractions of a millisecond and the comparison is strict: with a limit of
        // 10, 10.9 ms counts as 10 and polling goes on, while 11 ms ends it.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed > maxTimeMilliseconds) {
            vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kMaxTimeExceeded, 0, 3050);
            return kMaxTimeExceeded;
        }
    }
}

ViStatus cvuDavuvBasicImpl::configureMultiHorizontalRate(ViSession vi, ViReal64 minSampleRate,
                                                         ViInt32 minNumPts, ViReal64 refPosition,
                                                         ViInt32 numRecords) {
    return underSessionLock(vi, [&](ViStatus) {
        // The numbers after some writes are a message and the position of the parameter at fault,
        // counting vi as 1: minNumPts is 3, refPosition 4 and numRecords 5. Keep them in step with
        // the signature, and with the callers that share these positions.
        OperationSteps steps(vi, OperationSteps::Warnings::Drop);
        (void)(steps.add(Ivi_SetAttributeViBoolean(vi, VI_NULL, VUSCOPE_ATTR_USE_SPEC_INITIAL_X, 0,
                                                   VI_FALSE)) &&
               steps.add(Ivi_SetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 0,
                                                 minNumPts),
                         3083, 3) &&
               steps.add(Ivi_SetAttributeViReal64(vi, VI_NULL, VUSCOPE_ATTR_MIN_SAMPLE_RATE, 0,
                                                  minSampleRate)) &&
               steps.add(Ivi_SetAttributeViReal64(
                             vi, VI_NULL, VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 0, refPosition),
                         3084, 4) &&
               steps.add(Ivi_SetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 0,
                                                 numRecords),
                         3085, 5));
        return steps.result();
    });
}

ViStatus cvuDavuvBasicImpl::configureHorizontalTiming(ViSession vi, ViReal64 minSampleRate,
                                                      ViInt32 minNumPts, ViReal64 refPosition,
                                                      ViInt32 numRecords,
                                                      ViBoolean enforceRealtime) {
    return underSessionLock(vi, [&](ViStatus locked) {
        OperationSteps steps(vi, OperationSteps::Warnings::Keep);
        // The lock's warning goes in before the writes, so it comes ahead of any warning they
        // give.
        steps.keepWarning(locked);
        (void)(steps.add(setAttributeViBoolean(vi, VI_NULL, VUSCOPE_ATTR_HORZ_ENFORCE_REALTIME,
                                               enforceRealtime)) &&
               steps.add(configureMultiHorizontalRate(vi, minSampleRate, minNumPts, refPosition,
                                                      numRecords)));
        return steps.result();
    });
}

ViStatus cvuDavuvBasicImpl::configureHorizontalRate(ViSession vi, ViReal64 minSampleRate,
                                                    ViInt32 minNumPts, ViReal64 refPosition) {
    return configureMultiHorizontalRate(vi, minSampleRate, minNumPts, refPosition, 1);
}

ViStatus cvuDavuvBasicImpl::configureMultiHorizontal(ViSession vi, ViReal64 timePerRecord,
                                                     ViInt32 minNumPts, ViReal64 refPosition,
                                                     ViInt32 numRecords) {
    // The rate is points divided by time: 1000 points in 0.001 s ask for 1000000 samples per
    // second. The division is in floating point, so a time of 0 does not trap but passes an
    // infinite rate on.
    return configureMultiHorizontalRate(vi, static_cast<ViReal64>(minNumPts) / timePerRecord,
                                        minNumPts, refPosition, numRecords);
}

ViStatus cvuDavuvBasicImpl::configureHorizontal(ViSession vi, ViReal64 timePerRecord,
                                                ViInt32 minNumPts, ViReal64 refPosition) {
    return configureMultiHorizontal(vi, timePerRecord, minNumPts, refPosition, 1);
}

// One record with the trigger at its start; the start time then moves the
// trigger (see the start-time callbacks).
ViStatus cvuDavuvBasicImpl::configureAcquisitionRecord(ViSession vi, ViReal64 timePerRecord,
                                                       ViInt32 minNumPts, ViReal64 startTime) {
    return underSessionLock(vi, [&](ViStatus) {
        // 500 points in 0.01 s give a rate of 50000. The start time must be written last, because
        // the first step writes the reference position 0.0 that it then shifts. Its position 4 is
        // that of startTime in this signature.
        OperationSteps steps(vi, OperationSteps::Warnings::Drop);
        (void)(steps.add(configureMultiHorizontalRate(
                   vi, static_cast<ViReal64>(minNumPts) / timePerRecord, minNumPts, 0.0, 1)) &&
               steps.add(Ivi_SetAttributeViReal64(vi, VI_NULL, VUSCOPE_ATTR_ACQUISITION_START_TIME,
                                                  0, startTime),
                         3086, 4));
        return steps.result();
    });
}

// Finite: the samples per record go to the minimum number of points.
ViStatus cvuDavuvBasicImpl::configureNumberOfSamples(ViSession vi, ViConstString channelList,
                                                     ViInt32 finite, ViInt64 numSamples) {
    OperationSteps steps(vi, OperationSteps::Warnings::Keep);
    // The point count is written for the whole session, while the finite flag goes to channelList.
    // For 0, numSamples is not used and the point count stays as it was.
    if (finite == 1) {
        (void)(steps.add(Ivi_SetAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 0,
                                                 numSamples)) &&
               steps.add(Ivi_SetAttributeViBoolean(
                   vi, channelList, VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE, 0, VI_TRUE)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_TRIGGER_TYPE, kTriggerImmediate)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                           kFetchRelativeToPretrigger)));
    } else if (finite == 0) {
        (void)(steps.add(Ivi_SetAttributeViBoolean(
                   vi, channelList, VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE, 0, VI_FALSE)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_TRIGGER_TYPE, kTriggerSoftware)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                           kFetchRelativeToReadPointer)));
    } else {
        // Reached before any write, so a selector other than 0 or 1 leaves the setup unchanged.
        return refuseSelector(vi);
    }
    return steps.result();
}

ViStatus cvuDavuvBasicImpl::configureNumberOfRecords(ViSession vi, ViConstString channelList,
                                                     ViInt32 finite, ViInt64 numRecords) {
    OperationSteps steps(vi, OperationSteps::Warnings::Keep);
    // Finite writes the record count and defaults the fetch to -1 records in mode 0. Continuous
    // ignores numRecords, allows more records than memory holds, and defaults the fetch to 1
    // record in mode 1.
    if (finite == 1) {
        (void)(steps.add(Ivi_SetAttributeViInt64(vi, channelList, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 0,
                                                 numRecords)) &&
               steps.add(Ivi_SetAttributeViBoolean(
                   vi, channelList, VUSCOPE_ATTR_NUMBER_OF_RECORDS_IS_FINITE, 0, VI_TRUE)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, ViInt64{-1})) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_RECORD_MODE, ViInt32{0})));
    } else if (finite == 0) {
        (void)(steps.add(Ivi_SetAttributeViBoolean(
                   vi, channelList, VUSCOPE_ATTR_NUMBER_OF_RECORDS_IS_FINITE, 0, VI_FALSE)) &&
               steps.add(Ivi_SetAttributeViBoolean(
                   vi, channelList, VUSCOPE_ATTR_ALLOW_MORE_RECORDS_THAN_MEMORY, 0, VI_TRUE)) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_NUM_RECORDS, ViInt64{1})) &&
               steps.add(setIfNotSetByUser(vi, VUSCOPE_ATTR_FETCH_RECORD_MODE, ViInt32{1})));
    } else {
        return refuseSelector(vi);
    }
    return steps.result();
}

ViStatus cvuDavuvBasicImpl::sampleRate(ViSession vi, ViReal64* rate) {
    return underSessionLock(vi, [&](ViStatus) -> ViStatus {
        // Checked inside the lock. The 2 is the position of rate in the signature, and 3081 the
        // message.
        if (rate == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 2, 3081);
        return getAttributeViReal64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_SAMPLE_RATE, rate);
    });
}

// The record length attribute is 64 bits wide; a length beyond the 32-bit
// output is refused rather than cut.
ViStatus cvuDavuvBasicImpl::actualRecordLength(ViSession vi, ViInt32* length) {
    return underSessionLock(vi, [&](ViStatus) -> ViStatus {
        if (length == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 2, 3082);
        ViInt64 wide = 0;
        const ViStatus read =
            getAttributeViInt64(vi, VI_NULL, VUSCOPE_ATTR_HORZ_RECORD_LENGTH, &wide);
        if (read < 0) return read;
        // A length of 3000000000 is above 2147483647, so it is refused and the caller's output is
        // left unwritten.
        if (wide < std::numeric_limits<ViInt32>::min() ||
            wide > std::numeric_limits<ViInt32>::max()) {
            Ivi_SetErrorInfo(vi, VI_FALSE, kInvalidValue, 0, VI_NULL);
            return kInvalidValue;
        }
        *length = static_cast<ViInt32>(wide);
        // Can be a warning from the read, in which case the length has been stored all the same.
        return read;
    });
}

}  // namespace vuscopecommon
