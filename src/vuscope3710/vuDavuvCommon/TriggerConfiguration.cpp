// The driver object's trigger operations: ordered writes of the trigger
// attributes, each step with the elaboration its failure carries; exported
// signals and the software trigger.
#include <cstring>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/OperationSteps.h"
#include "vuDavuvCommon/OutputTerminals.h"
#include "vuDavuvCommon/SessionLock.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

namespace {

// The values that go into VUSCOPE_ATTR_TRIGGER_TYPE. Each complete configureTrigger function below
// passes its own one to configureTriggerSource.
constexpr ViInt32 kEdge = 1;
constexpr ViInt32 kWidth = 2;
constexpr ViInt32 kRunt = 3;
constexpr ViInt32 kGlitch = 4;
constexpr ViInt32 kTV = 5;
constexpr ViInt32 kImmediate = 6;
constexpr ViInt32 kHysteresis = 1001;
constexpr ViInt32 kDigital = 1002;
constexpr ViInt32 kWindow = 1003;
constexpr ViInt32 kSoftware = 1004;

// Source names that are written to the trigger source attribute or matched against a caller's
// source. The match is exact, upper and lower case included.
constexpr const char* kImmediateSource = "VAL_IMMEDIATE";
constexpr const char* kSoftwareSource = "VAL_SW_TRIG_FUNC";
constexpr const char* kExternalSource = "VAL_EXTERNAL";
constexpr int kNone = 0;
constexpr int kNoText = OperationSteps::kNoText;
constexpr ViInt32 kSoftwareEdgeAdvance = 2;

// A null text matches nothing, and the test before strcmp is needed because strcmp must not be
// given a null pointer.
bool isText(ViConstString text, const char* expected) {
    return text != nullptr && std::strcmp(text, expected) == 0;
}

// This and the next two setters write for the whole session: VI_NULL names no channel, and the
// option flags are 0. They return the engine's bare status; a caller that wants an elaboration
// with it goes through OperationSteps::add or report.
ViStatus setInt(ViSession vi, ViAttr id, ViInt32 value) {
    return Ivi_SetAttributeViInt32(vi, VI_NULL, id, 0, value);
}
ViStatus setReal(ViSession vi, ViAttr id, ViReal64 value) {
    return Ivi_SetAttributeViReal64(vi, VI_NULL, id, 0, value);
}
ViStatus setText(ViSession vi, ViAttr id, ViConstString value) {
    return Ivi_SetAttributeViString(vi, VI_NULL, id, 0, value);
}

// Records the status with its elaboration and hands the same status back, so that a refusal is one
// return statement at the caller.
ViStatus report(ViSession vi, ViStatus status, int elaboration) {
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, status, 0, elaboration);
    return status;
}

// First error, first warning; steps run while the session is locked and the
// lock's own warning counts as the first one.
template <typename Steps>
ViStatus lockedSteps(ViSession vi, Steps steps) {
    // The sequence lives here and not in the steps body, so a body may stop early with a plain
    // return: the result is still read from the sequence afterwards.
    return underSessionLock(vi, [&](ViStatus locked) {
        OperationSteps sequence(vi, OperationSteps::Warnings::Keep);
        sequence.keepWarning(locked);
        steps(sequence);
        return sequence.result();
    });
}

// First error, first warning, without a lock of its own.
template <typename Steps>
ViStatus unlockedSteps(ViSession vi, Steps steps) {
    // Nothing here keeps another thread's writes from falling between two steps. A caller that
    // needs the writes to stay together holds the session lock around the call.
    OperationSteps sequence(vi, OperationSteps::Warnings::Keep);
    steps(sequence);
    return sequence.result();
}

// The output-terminal attribute of an exported signal (0: none).
ViAttr outputTerminalAttribute(ViInt32 signal) {
    // 14 has no case, so it yields 0 like an unknown number. exportSignal then tries the clock
    // table and, finding nothing there either, refuses the signal.
    switch (signal) {
        case 1:
            return VUSCOPE_ATTR_EXPORTED_REF_TRIGGER_OUTPUT_TERMINAL;
        case 2:
            return VUSCOPE_ATTR_EXPORTED_START_TRIGGER_OUTPUT_TERMINAL;
        case 3:
            return VUSCOPE_ATTR_END_OF_ACQUISITION_EVENT_OUTPUT_TERMINAL;
        case 4:
            return VUSCOPE_ATTR_END_OF_RECORD_EVENT_OUTPUT_TERMINAL;
        case 5:
            return VUSCOPE_ATTR_EXPORTED_ADVANCE_TRIGGER_OUTPUT_TERMINAL;
        case 6:
            return VUSCOPE_ATTR_READY_FOR_ADVANCE_EVENT_OUTPUT_TERMINAL;
        case 7:
            return VUSCOPE_ATTR_READY_FOR_START_EVENT_OUTPUT_TERMINAL;
        case 8:
            return VUSCOPE_ATTR_READY_FOR_START_OR_ADVANCE_EVENT_OUTPUT_TERMINAL;
        case 9:
            return VUSCOPE_ATTR_READY_FOR_REF_ARM_EVENT_OUTPUT_TERMINAL;
        case 10:
            return VUSCOPE_ATTR_READY_FOR_REF_EVENT_OUTPUT_TERMINAL;
        case 11:
            return VUSCOPE_ATTR_ASYNC_REF_EVENT_OUTPUT_TERMINAL;
        case 12:
            return VUSCOPE_ATTR_STARTED_EVENT_OUTPUT_TERMINAL;
        case 13:
            return VUSCOPE_ATTR_5V_OUT_OUTPUT_TERMINAL;
        case 15:
            return VUSCOPE_ATTR_TIMER_EVENT_OUTPUT_TERMINAL;
        default:
            return 0;
    }
}

// The attribute whose whole value an exported clock signal replaces (0: none).
ViAttr clockTerminalAttribute(ViInt32 signal) {
    // These numbers do not overlap those of outputTerminalAttribute, so a signal is found in one
    // table at most and the order in which exportSignal asks them does not change the outcome.
    switch (signal) {
        case 100:
            return VUSCOPE_ATTR_OUTPUT_CLOCK_SOURCE;
        case 101:
            return VUSCOPE_ATTR_EXPORT_SAMP_CLK_OUTPUT_TERM;
        default:
            return 0;
    }
}

}  // namespace

// Type, source, then (unless holdoff and delay are both set) delay and holdoff.
ViStatus cvuDavuvBasicImpl::configureTriggerSource(ViSession vi, ViConstString triggerSource,
                                                   ViInt32 triggerType, ViReal64 delay,
                                                   ViReal64 holdoff) {
    // This pair is refused before anything is written, so the session keeps its former trigger
    // type and source. A null source is not taken for the immediate one and goes on to the writes.
    if (isText(triggerSource, kImmediateSource) && triggerType == kDigital)
        return report(vi, kImmediateDigitalTrigger, 3167);
    // Built with Drop, where the two helpers above use Keep. The complete functions below look at
    // this result for an error only.
    OperationSteps steps(vi, OperationSteps::Warnings::Drop);
    // The last number of each add in this function is the place of the value in the parameter
    // list, counting vi as 1: triggerType is 3, triggerSource 2, delay 4 and holdoff 5. Keep them
    // in step when the parameters change.
    if (!steps.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_TYPE, triggerType), 3136, 3) ||
        !steps.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource), 3149, 2)) {
        return steps.result();
    }
    // The two exclude each other only when both are above zero: holdoff 0.5 with delay 0.0 goes
    // on, holdoff 0.5 with delay 0.1 is refused. By then the type and source are written, while
    // delay and holdoff keep their former values.
    if (holdoff > 0.0 && delay > 0.0) {
        // VI_FALSE is the engine's overwrite flag: an error already recorded for the session is
        // kept rather than replaced.
        Ivi_SetErrorInfo(vi, VI_FALSE, kHoldoffAndDelay, 0, VI_NULL);
        return kHoldoffAndDelay;
    }
    (void)(steps.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_DELAY_TIME, delay), 3152, 4) &&
           steps.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_HOLDOFF, holdoff), 3150, 5));
    return steps.result();
}

// ---- Complete functions: the common trigger settings, then the type's own.

namespace {

// The common part has already run when this is entered, since its status is an argument; then is
// only a callable and runs here. An error of the common part skips it. Otherwise the result is
// that of then alone, so a positive sourceStatus is not passed on.
template <typename Then>
ViStatus sourceThen(ViStatus sourceStatus, Then then) {
    return sourceStatus < 0 ? sourceStatus : then();
}

}  // namespace

// Takes holdoff before delay, while configureTriggerSource wants delay before holdoff; the other
// complete functions that take both do the same. Both are ViReal64, so the compiler does not
// notice a swap.
ViStatus cvuDavuvBasicImpl::configureTriggerEdge(ViSession vi, ViConstString triggerSource,
                                                 ViReal64 level, ViInt32 slope,
                                                 ViInt32 triggerCoupling, ViReal64 holdoff,
                                                 ViReal64 delay) {
    // The type's own part takes coupling before slope, the reverse of this function's parameters,
    // and both are ViInt32.
    return sourceThen(configureTriggerSource(vi, triggerSource, kEdge, delay, holdoff),
                      [&] { return configureEdgeTrigger(vi, level, triggerCoupling, slope); });
}

// Type, source, delay and holdoff are written outside the lock that configureHysteresisTrigger
// takes for its own four writes.
ViStatus cvuDavuvBasicImpl::configureTriggerHysteresis(ViSession vi, ViConstString triggerSource,
                                                       ViReal64 level, ViReal64 hysteresis,
                                                       ViInt32 slope, ViInt32 triggerCoupling,
                                                       ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kHysteresis, delay, holdoff), [&] {
        // The two integers come first here and the two reals last, unlike in this function's own
        // parameter list.
        return configureHysteresisTrigger(vi, triggerCoupling, slope, level, hysteresis);
    });
}

// The order of the two levels is checked at the very end, by configureWindowTrigger. A call
// refused for it has already changed the type, the source and the window settings.
ViStatus cvuDavuvBasicImpl::configureTriggerWindow(ViSession vi, ViConstString triggerSource,
                                                   ViReal64 lowLevel, ViReal64 highLevel,
                                                   ViInt32 windowMode, ViInt32 triggerCoupling,
                                                   ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kWindow, delay, holdoff), [&] {
        return configureWindowTrigger(vi, triggerCoupling, windowMode, lowLevel, highLevel);
    });
}

// The type written is kTV (5). The video settings follow without a session lock of their own,
// unlike those of the edge, hysteresis, window and digital types.
ViStatus cvuDavuvBasicImpl::configureTriggerVideo(ViSession vi, ViConstString triggerSource,
                                                  ViBoolean enableDCRestore, ViInt32 signalFormat,
                                                  ViInt32 event, ViInt32 lineNumber,
                                                  ViInt32 polarity, ViInt32 triggerCoupling,
                                                  ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kTV, delay, holdoff), [&] {
        return configureVideoTrigger(vi, enableDCRestore, signalFormat, event, lineNumber, polarity,
                                     triggerCoupling);
    });
}

// level and width are moved behind the three integers for configureGlitchTrigger. The integers
// keep their order: polarity, condition, coupling.
ViStatus cvuDavuvBasicImpl::configureTriggerGlitch(ViSession vi, ViConstString triggerSource,
                                                   ViReal64 level, ViReal64 width, ViInt32 polarity,
                                                   ViInt32 glitchCondition, ViInt32 triggerCoupling,
                                                   ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kGlitch, delay, holdoff), [&] {
        return configureGlitchTrigger(vi, polarity, glitchCondition, triggerCoupling, level, width);
    });
}

// The two thresholds are passed on in the order low, high. No comparison of them is made here or
// in configureWidthTrigger; only the window levels are compared in this code.
ViStatus cvuDavuvBasicImpl::configureTriggerWidth(ViSession vi, ViConstString triggerSource,
                                                  ViReal64 level, ViReal64 lowThreshold,
                                                  ViReal64 highThreshold, ViInt32 polarity,
                                                  ViInt32 condition, ViInt32 triggerCoupling,
                                                  ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kWidth, delay, holdoff), [&] {
        return configureWidthTrigger(vi, polarity, condition, triggerCoupling, level, lowThreshold,
                                     highThreshold);
    });
}

// A runt trigger has two thresholds and no level: neither this function nor configureRuntTrigger
// writes VUSCOPE_ATTR_TRIGGER_LEVEL, which keeps its former value.
ViStatus cvuDavuvBasicImpl::configureTriggerRunt(ViSession vi, ViConstString triggerSource,
                                                 ViReal64 lowThreshold, ViReal64 highThreshold,
                                                 ViInt32 polarity, ViInt32 triggerCoupling,
                                                 ViReal64 holdoff, ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kRunt, delay, holdoff), [&] {
        return configureRuntTrigger(vi, polarity, triggerCoupling, lowThreshold, highThreshold);
    });
}

// The one complete function that can meet the refusal at the top of configureTriggerSource: a
// source of "VAL_IMMEDIATE" returns kImmediateDigitalTrigger, and the slope is not written.
ViStatus cvuDavuvBasicImpl::configureTriggerDigital(ViSession vi, ViConstString triggerSource,
                                                    ViInt32 slope, ViReal64 holdoff,
                                                    ViReal64 delay) {
    return sourceThen(configureTriggerSource(vi, triggerSource, kDigital, delay, holdoff),
                      [&] { return configureDigitalTrigger(vi, slope); });
}

// A software trigger has no settings of its own, so the common part is the whole operation and its
// status is returned directly. Source and type are fixed here and always agree.
ViStatus cvuDavuvBasicImpl::configureTriggerSoftware(ViSession vi, ViReal64 holdoff,
                                                     ViReal64 delay) {
    return configureTriggerSource(vi, kSoftwareSource, kSoftware, delay, holdoff);
}

// The two zeros pass the check that holdoff and delay are not both set, and they are written, so
// values left by an earlier trigger configuration do not remain.
ViStatus cvuDavuvBasicImpl::configureTriggerImmediate(ViSession vi) {
    return configureTriggerSource(vi, kImmediateSource, kImmediate, 0.0, 0.0);
}

// ---- Type-specific operations.

ViStatus cvuDavuvBasicImpl::configureEdgeTrigger(ViSession vi, ViReal64 level,
                                                 ViInt32 triggerCoupling, ViInt32 slope) {
    // The && chain stops at the first add that returns false, so later attributes are not written
    // after a failure. The value of the chain is discarded because s already holds the status; the
    // same pattern is used by the functions below.
    return lockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3143) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_SLOPE, slope), 3146));
    });
}

// Level, slope, hysteresis, then coupling: the coupling comes last here, while
// configureEdgeTrigger writes it before the slope. The order decides which failure is reported
// when several values are bad.
ViStatus cvuDavuvBasicImpl::configureHysteresisTrigger(ViSession vi, ViInt32 triggerCoupling,
                                                       ViInt32 slope, ViReal64 level,
                                                       ViReal64 hysteresis) {
    return lockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_SLOPE, slope), 3146) &&
               s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_HYSTERESIS, hysteresis), 3147) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3143));
    });
}

// The four writes, then the order of the levels (a NaN passes).
ViStatus cvuDavuvBasicImpl::configureWindowTrigger(ViSession vi, ViInt32 triggerCoupling,
                                                   ViInt32 windowMode, ViReal64 lowLevel,
                                                   ViReal64 highLevel) {
    return lockedSteps(vi, [&](OperationSteps& s) {
        // The comparison ends the chain, so it is reached only when the four writes succeeded. A
        // failed write is therefore reported with its own elaboration and not as a wrong order of
        // levels.
        if (s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_WINDOW_LOW_LEVEL, lowLevel), 3145) &&
            s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_WINDOW_HIGH_LEVEL, highLevel), 3144) &&
            s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3143) &&
            s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_WINDOW_MODE, windowMode), 3142) &&
            lowLevel >= highLevel) {
            // Adding the status as a step makes it the result of the sequence. Equal levels are
            // refused too: low 1.0 with high 1.0 ends here, low 0.5 with high 1.0 does not. The
            // written values are not taken back.
            s.add(kInvalidValue, 3141);
        }
    });
}

// Shares elaboration 3146 with the slope writes of the edge and hysteresis triggers, since it is
// the same attribute.
ViStatus cvuDavuvBasicImpl::configureDigitalTrigger(ViSession vi, ViInt32 slope) {
    return lockedSteps(
        vi, [&](OperationSteps& s) { s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_SLOPE, slope), 3146); });
}

// A failure here carries 3151, as in the video, glitch, width and runt functions; the edge,
// hysteresis and window functions give 3143 for the same attribute.
ViStatus cvuDavuvBasicImpl::configureTriggerCoupling(ViSession vi, ViInt32 triggerCoupling) {
    return lockedSteps(vi, [&](OperationSteps& s) {
        s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3151);
    });
}

// lineNumber is written whatever event was chosen, so it must be acceptable to the attribute even
// for an event that does not use a line.
ViStatus cvuDavuvBasicImpl::configureVideoTrigger(ViSession vi, ViBoolean enableDCRestore,
                                                  ViInt32 signalFormat, ViInt32 event,
                                                  ViInt32 lineNumber, ViInt32 polarity,
                                                  ViInt32 triggerCoupling) {
    // The elaborations do not follow the order of the writes: the line number has 3153 and is
    // written before the polarity, which has 3154.
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(Ivi_SetAttributeViBoolean(vi, VI_NULL, VUSCOPE_ATTR_ENABLE_DC_RESTORE, 0,
                                               enableDCRestore),
                     3157) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_SIGNAL_FORMAT, signalFormat), 3156) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_EVENT, event), 3155) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_LINE_NUMBER, lineNumber), 3153) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_POLARITY, polarity), 3154) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3151));
    });
}

// Writes neither the trigger type nor the line number. The type has to be set by another call,
// such as configureTrigger with 5, and the line by configureTVTriggerLineNumber.
ViStatus cvuDavuvBasicImpl::configureTVTriggerSource(ViSession vi, ViConstString triggerSource,
                                                     ViInt32 signalFormat, ViInt32 event,
                                                     ViInt32 polarity) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource), kNone) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_SIGNAL_FORMAT, signalFormat), 3156) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_EVENT, event), 3155) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_POLARITY, polarity), 3154));
    });
}

// A warning is reported like an error and returned.
ViStatus cvuDavuvBasicImpl::configureTVTriggerLineNumber(ViSession vi, ViInt32 lineNumber) {
    // A single write needs no sequence, so the status is tested directly against VI_SUCCESS.
    const ViStatus status = setInt(vi, VUSCOPE_ATTR_TV_TRIGGER_LINE_NUMBER, lineNumber);
    return status != VI_SUCCESS ? report(vi, status, 3153) : status;
}

// Writes level, width, polarity, condition and coupling but no source or type;
// configureTriggerGlitch has set those two before it calls this.
ViStatus cvuDavuvBasicImpl::configureGlitchTrigger(ViSession vi, ViInt32 polarity,
                                                   ViInt32 glitchCondition, ViInt32 triggerCoupling,
                                                   ViReal64 level, ViReal64 width) {
    // Only level and coupling name an elaboration; the three glitch attributes leave add's second
    // argument out.
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setReal(vi, VUSCOPE_ATTR_GLITCH_WIDTH, width)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_GLITCH_POLARITY, polarity)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_GLITCH_CONDITION, glitchCondition)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3151));
    });
}

// Both thresholds are written before polarity and condition, so a refused threshold leaves those
// two, and the coupling, as they were.
ViStatus cvuDavuvBasicImpl::configureWidthTrigger(ViSession vi, ViInt32 polarity, ViInt32 condition,
                                                  ViInt32 triggerCoupling, ViReal64 level,
                                                  ViReal64 lowThreshold, ViReal64 highThreshold) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setReal(vi, VUSCOPE_ATTR_WIDTH_LOW_THRESHOLD, lowThreshold)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_WIDTH_HIGH_THRESHOLD, highThreshold)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_WIDTH_POLARITY, polarity)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_WIDTH_CONDITION, condition)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3151));
    });
}

// The same steps as configureRuntTriggerSource, except that this one ends with the coupling and
// that one starts with the source.
ViStatus cvuDavuvBasicImpl::configureRuntTrigger(ViSession vi, ViInt32 polarity,
                                                 ViInt32 triggerCoupling, ViReal64 lowThreshold,
                                                 ViReal64 highThreshold) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setReal(vi, VUSCOPE_ATTR_RUNT_LOW_THRESHOLD, lowThreshold)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_RUNT_HIGH_THRESHOLD, highThreshold)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_RUNT_POLARITY, polarity)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_COUPLING, triggerCoupling), 3151));
    });
}

// The source takes the place of the coupling that configureGlitchTrigger writes. The trigger type,
// coupling, holdoff and delay stay as they are, so the glitch type has to be chosen by a separate
// call.
ViStatus cvuDavuvBasicImpl::configureGlitchTriggerSource(ViSession vi, ViConstString triggerSource,
                                                         ViReal64 level, ViReal64 width,
                                                         ViInt32 polarity,
                                                         ViInt32 glitchCondition) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setReal(vi, VUSCOPE_ATTR_GLITCH_WIDTH, width)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_GLITCH_POLARITY, polarity)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_GLITCH_CONDITION, glitchCondition)));
    });
}

// The source goes first, so a refused source leaves the level and the width settings unchanged.
// The trigger type is not written here.
ViStatus cvuDavuvBasicImpl::configureWidthTriggerSource(ViSession vi, ViConstString triggerSource,
                                                        ViReal64 level, ViReal64 lowThreshold,
                                                        ViReal64 highThreshold, ViInt32 polarity,
                                                        ViInt32 condition) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) &&
               s.add(setReal(vi, VUSCOPE_ATTR_WIDTH_LOW_THRESHOLD, lowThreshold)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_WIDTH_HIGH_THRESHOLD, highThreshold)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_WIDTH_POLARITY, polarity)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_WIDTH_CONDITION, condition)));
    });
}

// Chooses the source and the runt settings only: a session set to another trigger type stays on it
// until that type is changed by another call.
ViStatus cvuDavuvBasicImpl::configureRuntTriggerSource(ViSession vi, ViConstString triggerSource,
                                                       ViReal64 lowThreshold,
                                                       ViReal64 highThreshold, ViInt32 polarity) {
    return unlockedSteps(vi, [&](OperationSteps& s) {
        (void)(s.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_RUNT_LOW_THRESHOLD, lowThreshold)) &&
               s.add(setReal(vi, VUSCOPE_ATTR_RUNT_HIGH_THRESHOLD, highThreshold)) &&
               s.add(setInt(vi, VUSCOPE_ATTR_RUNT_POLARITY, polarity)));
    });
}

// Type, the source an immediate or software type implies, then holdoff.
ViStatus cvuDavuvBasicImpl::configureTrigger(ViSession vi, ViInt32 triggerType, ViReal64 holdoff) {
    // Each return in this body only leaves the steps; lockedSteps still reads the sequence's
    // result. The trigger delay is not touched.
    return lockedSteps(vi, [&](OperationSteps& s) {
        if (!s.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_TYPE, triggerType), 3136)) return;
        // Type 6 gives "VAL_IMMEDIATE" and type 1004 gives "VAL_SW_TRIG_FUNC". Any other type,
        // such as 1 for edge, gives null, and the source set earlier stays.
        const char* implied = triggerType == kImmediate  ? kImmediateSource
                              : triggerType == kSoftware ? kSoftwareSource
                                                         : nullptr;
        if (implied != nullptr &&
            !s.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, implied), kNoText))
            return;
        // Reached for the types that imply no source as well, so the holdoff is written whenever
        // the steps before it succeeded.
        s.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_HOLDOFF, holdoff), 3150);
    });
}

// Source, level and slope, then the trigger type the source implies: edge
// (with no hysteresis) for a channel, unchanged for the external input (no
// hysteresis), immediate for "VAL_IMMEDIATE", digital for a terminal.
ViStatus cvuDavuvBasicImpl::configureEdgeTriggerSource(ViSession vi, ViConstString triggerSource,
                                                       ViReal64 level, ViInt32 slope) {
    // Unlike the functions built on lockedSteps, this one takes the lock directly, because what
    // follows the three common writes depends on the kind of source.
    return underSessionLock(vi, [&](ViStatus locked) -> ViStatus {
        OperationSteps common(vi, OperationSteps::Warnings::Keep);
        common.keepWarning(locked);
        // The trigger type is changed only after these three succeed, so a refused source, level
        // or slope leaves the former type in place.
        if (!common.add(setText(vi, VUSCOPE_ATTR_TRIGGER_SOURCE, triggerSource), 3149) ||
            !common.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_LEVEL, level), 3148) ||
            !common.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_SLOPE, slope), 3146)) {
            return common.result();
        }
        ViConstString coerced = VI_NULL;
        // The engine decides whether the source is a channel. Only the status of this call matters
        // here; the coerced name is not used afterwards.
        const ViStatus channel = Ivi_CoerceChannelName(vi, triggerSource, &coerced);
        // Every status except the unknown name takes this branch, errors included. The first add
        // below then stops on such an error before the type is written.
        if (channel != IVI_ERROR_UNKNOWN_CHANNEL_NAME) {
            OperationSteps steps(vi, OperationSteps::Warnings::Keep);
            if (!steps.add(channel, kNoText)) return steps.result();
            (void)(steps.add(setInt(vi, VUSCOPE_ATTR_TRIGGER_TYPE, kEdge)) &&
                   steps.add(setReal(vi, VUSCOPE_ATTR_TRIGGER_HYSTERESIS, 0.0)));
            return steps.result();
        }
        // The unknown name was only the answer to a question, not a failure of this call, so the
        // error information it may have left is cleared for the session and, with 0, for the
        // calling thread. Otherwise a caller could read an error after a successful call.
        Ivi_ClearErrorInfo(vi);
        Ivi_ClearErrorInfo(0);
        // One write is left in each of the three cases from here on, so its status is returned as
        // it comes, with no elaboration added.
        if (isText(triggerSource, kExternalSource))
            return setReal(vi, VUSCOPE_ATTR_TRIGGER_HYSTERESIS, 0.0);
        if (isText(triggerSource, kImmediateSource))
            return setInt(vi, VUSCOPE_ATTR_TRIGGER_TYPE, kImmediate);
        // Every remaining source counts as a terminal. A text that the source attribute refuses
        // has already ended the call at the first write.
        return setInt(vi, VUSCOPE_ATTR_TRIGGER_TYPE, kDigital);
    });
}

// Signals 1 to 15 join the terminal to the signal's list; the clock signals
// replace their attribute's value; 0 exports nothing.
ViStatus cvuDavuvBasicImpl::exportSignal(ViSession vi, ViInt32 signal,
                                         ViConstString outputTerminal) {
    // Success is returned without a look at outputTerminal, and terminals exported earlier are
    // left alone.
    if (signal == 0) return VI_SUCCESS;
    // Both lookups use 0 for no attribute, so the first nonzero answer decides: signal 1 ends
    // here, 100 and 101 go on to the clock table.
    if (const ViAttr list = outputTerminalAttribute(signal); list != 0)
        return addOutputTerminal(vi, list, outputTerminal);
    if (const ViAttr clock = clockTerminalAttribute(signal); clock != 0)
        return setAttributeViString(vi, "", clock, outputTerminal);
    // Numbers in neither table, such as 14 or 102, end here with nothing written.
    return report(vi, kInvalidValue, 3132);
}

// Sends edge 2 through sendSoftwareTriggerEdge. Any status other than VI_SUCCESS, a warning
// included, is recorded without an elaboration and returned unchanged.
ViStatus cvuDavuvBasicImpl::sendSWTrigger(ViSession vi) {
    const ViStatus status = sendSoftwareTriggerEdge(vi, kSoftwareEdgeAdvance);
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

}  // namespace vuscopecommon
