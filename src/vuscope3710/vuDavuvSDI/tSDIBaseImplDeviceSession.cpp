// The driver object's acquisition control, probe-compensation and cable-sense
// signals, self test and calibration: each forwards to the bridge or to the
// device-properties object and records what the caller is told.
#include <string>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/InherentQueries.h"
#include "vuDavuvCommon/SessionLock.h"
#include "vuDavuvCommon/UserSettings.h"
#include "vuDavuvSDI/DriverObjectSteps.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {

namespace {

constexpr int kNullOutputMessage = 3221;
constexpr int kNullSelfTestResultMessage = 3100;
constexpr int kNullSelfTestMessageMessage = 3101;
constexpr ViInt32 kProbeCompensationOptions = 4;

// Records 0xBFFA0010 for a calibration selector or option the device lacks.
ViStatus refusedValue(ViSession vi) {
    return recorded(vi, vuscopecommon::kInvalidValue);
}

// A calibration query: which 0 asks self, 1 external; outputs are written only
// when every one of them is given.
template <typename Self, typename External, typename Store>
ViStatus calibrationQuery(ViSession vi, ViInt32 which, Self self, External external,
                          bool outputsGiven, Store store) {
    // Any other selector, such as 2, is refused before the device is asked.
    if (which != 0 && which != 1) return refusedValue(vi);
    const ViStatus asked = recorded(vi, which == 0 ? self() : external());
    if (asked < 0) return asked;
    // Missing outputs are noticed after the query, so a failing query's own status is returned in
    // preference to the null-output one. With one of several pointers null, none is written.
    if (!outputsGiven) {
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, vuscopecommon::kNullOutput, 0,
                                             kNullOutputMessage);
        return vuscopecommon::kNullOutput;
    }
    store();
    return asked;
}

}  // namespace

ViStatus tSDIBaseImpl::commit(ViSession vi) {
    return recorded(vi, bridge_->commit());
}

ViStatus tSDIBaseImpl::uncommit(ViSession vi) {
    return recorded(vi, bridge_->uncommit());
}

ViStatus tSDIBaseImpl::getSessionState(ViSession vi, void*, ViInt32* state) {
    // Checked first, so the bridge is not called with a null state pointer.
    if (state == nullptr) {
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, vuscopecommon::kInvalidValue, 0,
                                             kNullOutputMessage);
        return vuscopecommon::kInvalidValue;
    }
    return recorded(vi, bridge_->getSessionState(state));
}

ViStatus tSDIBaseImpl::sendSoftwareTriggerEdge(ViSession vi, ViInt32 triggerKind) {
    return recorded(vi, bridge_->sendSoftwareTriggerEdge(triggerKind));
}

ViStatus tSDIBaseImpl::getStartTimestampInformation(ViSession vi, ViUInt32* time0, ViUInt32* time1,
                                                    ViUInt32* time2, ViUInt32* time3,
                                                    ViReal64* offset) {
    // The casts change the pointer type alone: the 32 bits the bridge writes are read back as
    // unsigned, so a stored -1 reads as 4294967295.
    return recorded(
        vi, bridge_->getStartTimestampInformation(
                reinterpret_cast<int32_t*>(time0), reinterpret_cast<int32_t*>(time1),
                reinterpret_cast<int32_t*>(time2), reinterpret_cast<int32_t*>(time3), offset));
}

// The bridge's status is returned without being recorded here, unlike in commit and uncommit. The
// same holds for acquisitionStatus and initiateAcquisition.
ViStatus tSDIBaseImpl::abort(ViSession) {
    return bridge_->abort();
}

ViStatus tSDIBaseImpl::acquisitionStatus(ViSession, ViInt32* status) {
    return bridge_->getAcquisitionStatus(status);
}

ViStatus tSDIBaseImpl::initiateAcquisition(ViSession) {
    // The kept samples go before the bridge is asked, so even a refused initiate leaves
    // cachedFetch without them until a later fetch stores new ones.
    cachedChannelData_.clear();
    const ViStatus status = bridge_->initiate();
    // A refused initiate leaves the acquisition held: its records keep their
    // identity, and the running measurements take none of them again.
    if (status >= 0) markMeasurementsStale();
    return status;
}

ViStatus tSDIBaseImpl::probeCompensationSignalStart(ViSession vi) {
    return writeProbeCompensation(vi, VI_TRUE);
}

ViStatus tSDIBaseImpl::probeCompensationSignalStop(ViSession vi) {
    return writeProbeCompensation(vi, VI_FALSE);
}

ViStatus tSDIBaseImpl::writeProbeCompensation(ViSession vi, ViBoolean on) {
    return vuscopecommon::underSessionLock(vi, [&](ViStatus locked) {
        vuscopecommon::StatusSequence sequence;
        sequence.add(locked);
        // This signal is switched through its IVI attribute, whereas writeCableSense calls the
        // bridge directly and records the status itself.
        sequence.add(Ivi_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_IS_PROBE_COMP_ON,
                                               kProbeCompensationOptions, on));
        return sequence.result;
    });
}

ViStatus tSDIBaseImpl::cableSenseSignalStart(ViSession vi) {
    return writeCableSense(vi, VI_TRUE);
}

ViStatus tSDIBaseImpl::cableSenseSignalStop(ViSession vi) {
    return writeCableSense(vi, VI_FALSE);
}

ViStatus tSDIBaseImpl::writeCableSense(ViSession vi, ViBoolean on) {
    return vuscopecommon::underSessionLock(vi, [&](ViStatus locked) {
        vuscopecommon::StatusSequence sequence;
        sequence.add(locked);
        sequence.add(recorded(vi, bridge_->writeCableSenseSignalEnable(on)));
        return sequence.result;
    });
}

ViStatus tSDIBaseImpl::self_test(ViSession vi, ViInt16* result, ViChar* message) {
    // Both pointers are checked before the reset, so a null argument leaves the device's settings
    // as they were. The numbers 2 and 3 are the argument positions, counting vi as 1.
    if (result == nullptr)
        return vumxlDavuvElaborations::reportNullArgument(vi, 2, kNullSelfTestResultMessage);
    if (message == nullptr)
        return vumxlDavuvElaborations::reportNullArgument(vi, 3, kNullSelfTestMessageMessage);
    const ViStatus wasReset = recorded(vi, reset(vi));
    if (wasReset < 0) return wasReset;
    // The outcome is held back unrecorded until result and message have been filled in, so a
    // caller whose self test failed still receives them.
    const ViStatus tested = deviceProperties_->selfTest(vi);
    // Exactly 0 counts as a pass; a positive warning from the test is reported in result as not
    // passed.
    const ViStatus reported =
        recorded(vi, vuscopecommon::setSelfTestResult(vi, tested == 0, result, message));
    if (reported < 0) return reported;
    if (recorded(vi, tested) < 0) return tested;
    // No status is negative at this point, so a nonzero one is a warning, and the earliest step's
    // wins: with reset 0, report 0 and test 5 the caller gets 5.
    for (const ViStatus warning : {wasReset, reported, tested})
        if (warning != VI_SUCCESS) return warning;
    return VI_SUCCESS;
}

ViStatus tSDIBaseImpl::calFetchDate(ViSession vi, ViInt32 which, ViInt32* year, ViInt32* month,
                                    ViInt32* day) {
    // The query writes into this local array, so the caller's three values stay untouched on
    // failure and the device object gets valid addresses even when the caller passed null.
    int32_t date[3] = {};
    return calibrationQuery(
        vi, which,
        [&] { return deviceProperties_->getSelfCalDate(vi, &date[0], &date[1], &date[2]); },
        [&] { return deviceProperties_->getExternalCalDate(vi, &date[0], &date[1], &date[2]); },
        year != nullptr && month != nullptr && day != nullptr,
        [&] {
            *year = date[0];
            *month = date[1];
            *day = date[2];
        });
}

ViStatus tSDIBaseImpl::calFetchTemperature(ViSession vi, ViInt32 which, ViReal64* temperature) {
    // Holds the answer until calibrationQuery has accepted both the status and the caller's
    // pointer.
    double value = 0.0;
    return calibrationQuery(
        vi, which, [&] { return deviceProperties_->getSelfCalTemperature(vi, &value); },
        [&] { return deviceProperties_->getExternalCalTemperature(vi, &value); },
        temperature != nullptr, [&] { *temperature = value; });
}

// The device session is closed for the calibration and opened again at its
// defaults: the program's settings, taken before the close by the walk of the
// reset of the user's settings, are written into the new one, and the
// acquisition of the old one has ended for the measurements too (their
// processing steps and statistics are kept, as the settings are).
ViStatus tSDIBaseImpl::calSelfCalibrate(ViSession vi, ViConstString, ViInt32 option) {
    // Refused before anything is read or closed, so the device session stays open with its
    // settings.
    if (option != 0) return refusedValue(vi);
    std::string path;
    // The path is read while the device session is still open, because the open further down needs
    // it. A failure here or in taking the settings returns before the close.
    const ViStatus read = readString(vi, VUSCOPE_ATTR_FPGA_BITFILE_PATH, path);
    if (recorded(vi, read) < 0) return read;
    vuscopecommon::tUserSettings settings;
    const ViStatus taken = recorded(vi, settings.take(vi, attributeMap_));
    if (taken < 0) return taken;

    const ViStatus closed = recorded(vi, bridge_->close());
    if (closed < 0) return closed;
    // A failed calibration does not return at once: the bridge is closed now and has to be opened
    // again for the session to stay usable. The status is checked after the settings are back.
    const ViStatus calibrated = deviceProperties_->selfCalibrate(vi);
    const ViStatus opened =
        recorded(vi, bridge_->open(vi, resourceName_.c_str(), ioResourceName_.c_str(),
                                   routingDeviceName_.c_str(), path.c_str()));
    // Without a device session there is nothing to write the settings into, so the open's failure
    // is returned and the calibration's outcome is not reported.
    if (opened < 0) return opened;
    markMeasurementsStale();
    cachedChannelData_.clear();
    size_t notPutBack = 0;
    const ViStatus putBack = settings.putBack(vi, notPutBack);
    // This failure comes before the calibration's own, so when both fail the caller is told about
    // the settings. The text gives the extent, for example 3 of the 120 settings.
    if (putBack < 0) {
        const std::string text = std::to_string(notPutBack) + " of the " +
                                 std::to_string(settings.size()) +
                                 " settings could not be written into the device session "
                                 "opened after the self-calibration.";
        Ivi_SetErrorInfo(vi, VI_FALSE, putBack, 0, text.c_str());
        return putBack;
    }
    if (recorded(vi, calibrated) < 0) return calibrated;
    // The list follows the order in which the steps ran, and the first warning is returned: a
    // close giving 7 and a calibration giving 3 yield 7.
    for (const ViStatus warning : {read, taken, closed, opened, calibrated, putBack})
        if (warning != VI_SUCCESS) return warning;
    return VI_SUCCESS;
}

}  // namespace vuscopesdi
