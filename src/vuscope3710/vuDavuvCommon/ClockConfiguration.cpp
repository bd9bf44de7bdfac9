// The driver object's clock and acquisition settings: clock sources, sample
// clock delay, acquisition type, sample mode and the sample layout query.
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/OperationSteps.h"
#include "vuDavuvCommon/SessionLock.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

// The master flag is accepted and not used.
ViStatus cvuDavuvBasicImpl::configureClock(ViSession vi, ViConstString inputClockSource,
                                           ViConstString outputClockSource,
                                           ViConstString clockSyncPulseSource, ViBoolean) {
    // The three writes run under one session lock, so that other code taking this lock does not
    // run between them.
    return underSessionLock(vi, [&](ViStatus) {
        // The steps are chained with &&: when add returns false, the remaining writes are skipped
        // and the sources already written stay as set. For example, if the output source is
        // refused, the input source is already changed and the sync pulse source is never written.
        OperationSteps steps(vi, OperationSteps::Warnings::Drop);
        (void)(steps.add(Ivi_SetAttributeViString(vi, VI_NULL, VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, 0,
                                                  inputClockSource),
                         3130, 2) &&
               steps.add(Ivi_SetAttributeViString(vi, VI_NULL, VUSCOPE_ATTR_OUTPUT_CLOCK_SOURCE, 0,
                                                  outputClockSource),
                         3129, 3) &&
               steps.add(Ivi_SetAttributeViString(vi, VI_NULL, VUSCOPE_ATTR_CLOCK_SYNC_PULSE_SOURCE,
                                                  0, clockSyncPulseSource),
                         3128, 4));
        return steps.result();
    });
}

// A warning is reported like an error and returned.
ViStatus cvuDavuvBasicImpl::adjustSampleClockRelativeDelay(ViSession vi, ViReal64 delay) {
    const ViStatus status =
        Ivi_SetAttributeViReal64(vi, VI_NULL, VUSCOPE_ATTR_SAMP_CLK_RELATIVE_DELAY, 0, delay);
    // The test is against VI_SUCCESS and not for a negative value, so positive statuses get error
    // information too.
    if (status != VI_SUCCESS) vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, status, 0, 3133);
    return status;
}

// Same operation as configureAcquisitionType, so a change there changes both.
ViStatus cvuDavuvBasicImpl::configureAcquisition(ViSession vi, ViInt32 acquisitionType) {
    return configureAcquisitionType(vi, acquisitionType);
}

ViStatus cvuDavuvBasicImpl::configureAcquisitionType(ViSession vi, ViInt32 acquisitionType) {
    OperationSteps steps(vi, OperationSteps::Warnings::Drop);
    // The value add returns is not needed because no further step depends on it; the outcome is
    // read from result().
    steps.add(
        Ivi_SetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_ACQUISITION_TYPE, 0, acquisitionType),
        3103, 2);
    return steps.result();
}

ViStatus cvuDavuvBasicImpl::sampleMode(ViSession vi, ViInt32* sampleModeOut) {
    // Checked first, so the engine is not called with a null output. A failure of the read itself
    // is returned without error information being added here.
    if (sampleModeOut == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 2, 3102);
    return Ivi_GetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_SAMPLE_MODE, 0, sampleModeOut);
}

// Two components per sample with interleaved data, or with interleaved I/Q
// data for the kinds 1 to 8; otherwise one.
ViStatus cvuDavuvBasicImpl::getComponentCount(ViSession vi, ViInt32 kind, ViInt32* countOut) {
    // Must come before the default of 1 is stored, which already writes through the pointer.
    if (countOut == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 3, 0);
    *countOut = 1;
    ViBoolean interleaved = VI_FALSE;
    ViBoolean interleavedIQ = VI_FALSE;
    const ViStatus first = Ivi_GetAttributeViBoolean(
        vi, VI_NULL, VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA, 0, &interleaved);
    // On this error, and on that of the second read, the caller's count has already been set to 1.
    if (first < 0) return first;
    const ViStatus second = Ivi_GetAttributeViBoolean(
        vi, VI_NULL, VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA, 0, &interleavedIQ);
    if (second < 0) return second;
    // With only the I/Q attribute true, kinds 1 and 8 give 2 while 0 and 9 give 1; with the plain
    // interleaved attribute true, every kind gives 2.
    if (interleaved || (interleavedIQ && kind >= 1 && kind <= 8)) *countOut = 2;
    // Both statuses are zero or positive here, so this returns the first warning, or success when
    // neither read gave one.
    return first != VI_SUCCESS ? first : second;
}

}  // namespace vuscopecommon
