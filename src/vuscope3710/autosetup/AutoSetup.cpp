// The auto-setup's run and the steps it shares with the searches.
#include "autosetup/AutoSetup.h"

#include <algorithm>

#include "autosetup/Conversions.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuscope3710Attributes.h"

namespace vuscopeautosetup {

namespace {

// Passed as the terminal of the exported reference trigger and as the three clock sources, which
// turns those connections off.
constexpr const char* kNoSource = "VAL_NO_SOURCE";
// Option of the typed getter that reads an attribute's default value.
constexpr ViInt32 kDefaultValueOption = 2;
constexpr ViInt32 kAllMeasurements = 10000;
constexpr ViInt32 kAcquisitionComplete = 1;
constexpr ViInt32 kSoftwareTriggerEdge = 2;
constexpr ViInt32 kForcedWaitMinimumMs = 5000;
// A wait sleeps for this part of the expected time and then polls again, so an expected 200 ms
// gives a 180 ms sleep.
constexpr double kEstimateShare = 0.9;

}  // namespace

// The table set is only a placeholder until run() copies in the one for the model. The clock and
// the table lookup are kept as pointers and start with the real implementations.
AutoSetup::AutoSetup(int vi, int channelCount, vuscope_wrapper::VUDavuvLibrary* scope,
                     ivi_wrapper::IVILibrary* ivi) noexcept
    : vi_(static_cast<ViSession>(vi)),
      scope_(scope),
      ivi_(ivi),
      tables_{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 0, 0},
      channelCount_(channelCount),
      clock_(&monotonicClock()),
      lookup_(&vuscopecommon::findModelRangeTables) {}

AutoSetup::~AutoSetup() = default;

// Used for statuses that arise in this class, such as a failed allocation or a timeout, so that
// the session's error information holds them as well as the return value.
void AutoSetup::record(ViStatus status) noexcept {
    ivi_->Ivi_SetErrorInfo(vi_, VI_FALSE, status, 0, nullptr);
}

// Records every error but only the first warning. The test must come before keeper.failed(),
// because it asks whether a warning was held before this status was handed over.
bool AutoSetup::failedRecorded(StatusKeeper& keeper, ViStatus status) noexcept {
    if (status < 0 || (status > 0 && !keeper.hasWarning())) record(status);
    return keeper.failed(status);
}

// Reads the model data, locks the session, does the work in runLocked() and unlocks again. The
// keeper is shared with runLocked(), so its failures come back through keeper.result() and its
// return value can be ignored.
ViStatus AutoSetup::run() {
    StatusKeeper keeper;
    runWarningKept_ = false;
    if (keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, "", VUSCOPE_ATTR_PRODUCT_CODE, &productCode_)))
        return keeper.result();
    if (keeper.failed(scope_->vuDavuv_GetAttributeWithOptionsViReal64(vi_, nullptr, VUSCOPE_ATTR_INPUT_IMPEDANCE,
                                                                      kDefaultValueOption, &defaultImpedance_)))
        return keeper.result();
    const TableSet* tables = lookup_(productCode_);
    // An unknown model ends the run before the lock is taken, so there is nothing to unlock and no
    // setting has been changed.
    if (tables == nullptr) return vuscopecommon::kInvalidValue;
    tables_ = *tables;

    if (keeper.failed(scope_->vuDavuv_LockSession(vi_, nullptr))) return keeper.result();
    runLocked(keeper);
    nameBuffer_.freeStorage();
    // Reached whether runLocked() succeeded or not; an early return between the lock and this line
    // would leave the session locked.
    keeper.failed(scope_->vuDavuv_UnlockSession(vi_, nullptr));
    return keeper.result();
}

// Stops the running acquisition, brings the settings to a known state, searches the vertical
// settings and then the timebase, and finally clears the measurement statistics. The first failure
// ends the sequence, and settings changed up to then are not restored here.
ViStatus AutoSetup::runLocked(StatusKeeper& keeper) {
    if (keeper.failed(scope_->vuDavuv_Abort(vi_))) return keeper.result();

    // A negative count is raised to 0 before the cast, since -1 would otherwise become a huge
    // unsigned size.
    const size_t count = static_cast<size_t>(std::max(channelCount_, 0));
    ChannelValues amplitudes;
    ChannelValues probes;
    if (resizeOrMemoryFull(amplitudes, count) != 0 || resizeOrMemoryFull(probes, count) != 0) {
        record(vuscopecommon::kOutOfMemory);
        keeper.failed(vuscopecommon::kOutOfMemory);
        return keeper.result();
    }

    // Channels are numbered from 1 but the arrays from 0, so channel 1 uses probes[0]. The
    // channelName() call must succeed before name() is used for that channel.
    for (int i = 1; i <= channelCount_; ++i) {
        if (keeper.failed(channelName(i))) return keeper.result();
        if (keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, name(), VUSCOPE_ATTR_PROBE_ATTENUATION,
                                                               &probes[i - 1])))
            return keeper.result();
    }
    if (keeper.failed(resetAcquisitionSettings())) return keeper.result();
    if (keeper.failed(resetHorizontalAttributes())) return keeper.result();

    // The vertical search receives these by pointer and the timebase search takes them afterwards,
    // together with the amplitudes, so the two searches cannot change places.
    int triggerIndex = -1;
    double triggerLevel = 0.0;
    const ViStatus vertical = tables_.impedanceDrivenSetup
                                  ? searchVerticalWithRetry(&triggerIndex, &triggerLevel, amplitudes.data(), probes.data())
                                  : searchVertical(&triggerIndex, &triggerLevel, amplitudes.data(), probes.data());
    if (keeper.failed(vertical)) return keeper.result();
    // Taken between the searches, so it tells whether the run already held a warning before the
    // timebase search began.
    runWarningKept_ = keeper.hasWarning();
    if (keeper.failed(searchTimebase(triggerIndex, amplitudes.data(), triggerLevel))) return keeper.result();

    for (int i = channelCount_; i >= 1; --i) {
        if (keeper.failed(channelName(i))) return keeper.result();
        if (keeper.failed(scope_->vuDavuv_ClearWaveformMeasurementStats(vi_, name(), kAllMeasurements)))
            return keeper.result();
    }
    return keeper.result();
}

// Prepares plain acquisitions for the searches: no exported reference trigger, no external clock
// sources, an immediate trigger and a single record.
ViStatus AutoSetup::resetAcquisitionSettings() {
    StatusKeeper keeper;
    if (keeper.failed(scope_->vuDavuv_ConfigureAcquisition(vi_, 0))) return keeper.result();
    if (keeper.failed(scope_->vuDavuv_SetAttributeViString(vi_, nullptr,
                                                           VUSCOPE_ATTR_EXPORTED_REF_TRIGGER_OUTPUT_TERMINAL, kNoSource)))
        return keeper.result();
    const ViStatus clock = scope_->vuDavuv_ConfigureClock(vi_, kNoSource, kNoSource, kNoSource, 0);
    // This one status is tolerated. It never reaches the keeper, and the session's error
    // information is cleared so that the failure does not linger after a successful run.
    if (clock == vuscopecommon::kClockConfigurationNotApplicable)
        ivi_->Ivi_ClearErrorInfo(vi_);
    else if (keeper.failed(clock))
        return keeper.result();
    if (keeper.failed(scope_->vuDavuv_ConfigureTriggerImmediate(vi_))) return keeper.result();
    if (keeper.failed(scope_->vuDavuv_ResetAttribute(vi_, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS)))
        return keeper.result();
    keeper.failed(scope_->vuDavuv_SetAttributeViInt32(vi_, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1));
    return keeper.result();
}

// Attributes are reset in table order, and a row whose flag is false is skipped. The flags come
// from the model's table set, except for the maximum input frequency, which depends on the product
// code. The first failure stops the remaining resets.
ViStatus AutoSetup::resetHorizontalAttributes() {
    const struct {
        bool reset;
        ViAttr attribute;
    } steps[] = {
        {tables_.resetMinSampleRate != 0, VUSCOPE_ATTR_MIN_SAMPLE_RATE},
        {tables_.resetMinNumPts != 0, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS},
        {tables_.resetTimePerRecord != 0, VUSCOPE_ATTR_HORZ_TIME_PER_RECORD},
        {!impedanceRetry(productCode_), VUSCOPE_ATTR_MAX_INPUT_FREQUENCY},
        {tables_.resetInterleaving != 0, VUSCOPE_ATTR_ENABLE_TIME_INTERLEAVED_SAMPLING},
    };
    StatusKeeper keeper;
    for (const auto& step : steps)
        if (step.reset && keeper.failed(scope_->vuDavuv_ResetAttribute(vi_, "", step.attribute))) break;
    return keeper.result();
}

// Asks twice: a call with size 0 returns the needed buffer size as a positive value, and the
// second call fills the buffer. A negative value from the first call is an error and is returned
// before the buffer is touched.
ViStatus AutoSetup::getChannelName(int index, NameBuffer& buffer) {
    const ViStatus size = scope_->vuDavuv_GetChannelName(vi_, index, 0, const_cast<ViChar*>(""));
    if (size < 0) return size;
    const ViStatus grown = resizeOrMemoryFull(buffer, static_cast<size_t>(size));
    if (grown < 0) {
        // The allocation failure does not come from a driver call, so it has to be recorded here.
        record(grown);
        return grown;
    }
    return scope_->vuDavuv_GetChannelName(vi_, index, size, buffer.data());
}

// Without edge triggering in the model's tables, the channel and level are ignored and the
// acquisition triggers at once.
ViStatus AutoSetup::configureTrigger(const char* channel, double level) {
    if (tables_.useEdgeTrigger) return scope_->vuDavuv_ConfigureTriggerEdge(vi_, channel, level, 1, 1, 0.0, 0.0);
    return scope_->vuDavuv_ConfigureTriggerImmediate(vi_);
}

// Sets done when the acquisition is complete or targetPoints have been acquired. Running out of
// time is not an error: done stays false and the caller decides. A timeout of -1 waits without
// limit, and 0 returns after the attribute reads without asking for the acquisition state.
ViStatus AutoSetup::waitForAcquisition(int32_t timeoutMs, bool& done, double targetPoints) {
    done = false;
    StatusKeeper keeper;
    ViInt32 minPoints = 0, poll = 0, records = 0;
    double rate = 0.0, maxRealTimeRate = 0.0;
    if (keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, &minPoints)) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_MIN_SAMPLE_RATE, &rate)) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_MAX_REAL_TIME_SAMPLING_RATE,
                                                           &maxRealTimeRate)) ||
        (rate > maxRealTimeRate &&
         keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, "", VUSCOPE_ATTR_POLL_INTERVAL, &poll))) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS, &records)))
        return keeper.result();
    if (timeoutMs == 0) return keeper.result();

    const int64_t start = clock_->nowMilliseconds();
    ViInt32 state = 0;
    if (keeper.failed(scope_->vuDavuv_AcquisitionStatus(vi_, &state))) return keeper.result();
    // With a target of 0 the loop condition 0 > 0 would be false at once and an acquisition
    // without data would count as done, so at least one point is required.
    if (targetPoints == 0.0) targetPoints = 1.0;
    double pointsDone = 0.0;
    if (state != kAcquisitionComplete &&
        keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_POINTS_DONE, &pointsDone)))
        return keeper.result();
    int64_t elapsed = 0;
    while (state != kAcquisitionComplete && targetPoints > pointsDone) {
        if (timeoutMs != -1 && elapsed >= timeoutMs) return keeper.result();
        // Without a time limit no estimate is made and the state is polled every millisecond.
        int64_t sleep = 1;
        if (timeoutMs != -1) {
            // Expected seconds for the points still due. With 1000 minimum points, 1 record, 1000
            // target points, none done and a rate of 10000, this is 2000 / 10000 = 0.2 s, giving
            // an estimate of 180 ms.
            const double expected = (static_cast<double>(minPoints) * records + (targetPoints - pointsDone)) / rate;
            const int64_t estimate = truncateSaturated<int64_t>(expected * 1000.0 * kEstimateShare);
            const int64_t remaining = timeoutMs - elapsed;
            // If only 100 ms remain of the timeout, a 180 ms estimate is cut to 100; otherwise the
            // larger of estimate and poll interval is used.
            sleep = remaining < estimate ? remaining : std::max<int64_t>(estimate, poll);
        }
        clock_->sleepMilliseconds(sleep);
        if (keeper.failed(scope_->vuDavuv_AcquisitionStatus(vi_, &state)) ||
            keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_POINTS_DONE, &pointsDone)))
            return keeper.result();
        elapsed = clock_->nowMilliseconds() - start;
    }
    done = true;
    return keeper.result();
}

// Ends an acquisition whose trigger has not come by sending a software trigger and waiting for the
// points. In any sample mode other than 0 it aborts the acquisition instead and returns without
// waiting.
ViStatus AutoSetup::forceTriggerAndWait(double targetPoints) {
    StatusKeeper keeper;
    ViInt32 mode = 0;
    if (keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, nullptr, VUSCOPE_ATTR_SAMPLE_MODE, &mode)))
        return keeper.result();
    if (mode != 0) {
        keeper.failed(scope_->vuDavuv_Abort(vi_));
        return keeper.result();
    }
    double rate = 0.0;
    ViInt32 length = 0;
    if (keeper.failed(scope_->vuDavuv_SendSoftwareTriggerEdge(vi_, kSoftwareTriggerEdge)) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_HORZ_SAMPLE_RATE, &rate)) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, nullptr, VUSCOPE_ATTR_HORZ_RECORD_LENGTH, &length)))
        return keeper.result();
    const int32_t timeout =
        std::max(kForcedWaitMinimumMs, truncateSaturated<int32_t>(10.0 * static_cast<double>(length) / rate));
    bool done = false;
    if (failedRecorded(keeper, waitForAcquisition(timeout, done, targetPoints))) return keeper.result();
    // The wait reports a timeout only through done, so it is turned into an error status here and
    // recorded, as no driver call has raised it.
    if (!done) {
        record(vuscopecommon::kMaxTimeExceeded);
        keeper.failed(vuscopecommon::kMaxTimeExceeded);
    }
    return keeper.result();
}

}  // namespace vuscopeautosetup
