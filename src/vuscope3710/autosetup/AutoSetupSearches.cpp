// The auto-setup's searches: the vertical range of every channel with the
// trigger channel and level, then the timebase from the trigger channel's
// strongest spectral line.
#include <algorithm>
#include <cmath>

#include "autosetup/AutoSetup.h"
#include "autosetup/Conversions.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuscope3710Attributes.h"

namespace vuscopeautosetup {

namespace {

// Compared exactly with the impedance read back from a channel, and written as is by
// searchVerticalWithRetry, so the value must be one that survives the round trip unchanged.
constexpr double kOneMegaohm = 1e6;

// The three acquisitions of one record that measure a pass of the vertical search.
struct PassAcquisition {
    // Passed on as minimums, so the instrument may sample faster or longer than asked.
    double minSampleRate;
    ViInt32 minPoints;
};
// Taken as asked, each record spans 15 ms (150 / 10000, 165 / 11000, 165000 / 11000000). The
// differing rates matter for periodic signals: 110 kHz is a whole multiple of both 10 kHz and 11
// kHz and would sample as a constant in the first two records, but gets 100 samples per period in
// the third.
constexpr PassAcquisition kPassAcquisitions[] = {{10000.0, 150}, {11000.0, 165}, {11000000.0, 165000}};
constexpr int64_t kSettleMs = 150;
constexpr int32_t kVerticalAcquisitionTimeoutMs = 2000;
constexpr double kMeasurementTimeout = 2.0;
constexpr ViInt32 kMeasurementMaximum = 6;
constexpr ViInt32 kMeasurementMinimum = 7;
constexpr ViInt32 kMeasurementLineFrequency = 1008;
constexpr ViInt32 kMeasurementLineAmplitude = 1009;
// Headroom over the measured swing: a swing of 2 V asks for a range of 2.2 V, which is then
// coerced to an entry of the channel's range table.
constexpr double kRangeMargin = 1.1;
// Each step of the search narrows the range to a twentieth, for example 10 V, 0.5 V, 0.025 V.
constexpr double kShrinkFactor = 0.05;
constexpr double kTriggerShare = 0.1;

constexpr ViInt32 kFirstProbePoints = 16384;
constexpr double kReferencePosition = 50.0;
// Each slower probe covers a hundred times the duration with the same number of points, and so
// resolves frequencies a hundred times lower.
constexpr double kProbeRateStep = 0.01;
constexpr double kStrongLineShare = 0.2;
constexpr double kWeakLineShare = 0.05;
// In units of rate / points, the width of one spectral bin. At 1 GS/s and 16384 points a bin is
// about 61 kHz wide, so a line below about 92 kHz is left to a slower probe.
constexpr double kMinimumBins = 1.5;
// With kPeriodsPerRecord this aims at 250 * 4 = 1000 points per record whenever neither the rate
// nor the length is limited or coerced.
constexpr double kSamplesPerPeriod = 1000.0 * 0.25;
constexpr double kPeriodsPerRecord = 4.0;
constexpr ViInt32 kFallbackPoints = 1000;

// The two tables are replaced together because searchVertical uses an index found in the range
// table to read the fraction table.
void useDefaultTables(ChannelState& channel, const TableSet& tables) noexcept {
    channel.rangeTable = tables.rangesDefault;
    channel.fractionTable = tables.fractionsDefault;
}

}  // namespace

// Reads entries 0 and count - 1, so the results are the smallest and largest values only for a
// table in ascending order, which the callers rely on. On an error the outputs not yet read keep
// the caller's values.
ViStatus AutoSetup::real64Bounds(IviRangeTablePtr table, double& first, double& last) {
    StatusKeeper keeper;
    ViInt32 entries = 0;
    if (keeper.failed(ivi_->Ivi_GetRangeTableNumEntries(table, &entries)) ||
        keeper.failed(ivi_->Ivi_GetViReal64EntryFromIndex(0, table, nullptr, nullptr, &first, nullptr, nullptr)))
        return keeper.result();
    keeper.failed(ivi_->Ivi_GetViReal64EntryFromIndex(entries - 1, table, nullptr, nullptr, &last, nullptr, nullptr));
    return keeper.result();
}

// The integer counterpart of real64Bounds, used for record lengths, with the same dependence on
// the table's order.
ViStatus AutoSetup::int32Bounds(IviRangeTablePtr table, ViInt32& first, ViInt32& last) {
    StatusKeeper keeper;
    ViInt32 entries = 0;
    if (keeper.failed(ivi_->Ivi_GetRangeTableNumEntries(table, &entries)) ||
        keeper.failed(ivi_->Ivi_GetViInt32EntryFromIndex(0, table, nullptr, nullptr, &first, nullptr, nullptr)))
        return keeper.result();
    keeper.failed(ivi_->Ivi_GetViInt32EntryFromIndex(entries - 1, table, nullptr, nullptr, &last, nullptr, nullptr));
    return keeper.result();
}

// Takes coupling and enabled state from the instrument as they stand, and picks the table pair by
// comparing the impedance with defaultImpedance_. Stops at the first error, leaving later channels
// unfilled.
ViStatus AutoSetup::readChannelSettings(ChannelStates& channels) {
    StatusKeeper keeper;
    for (int i = 0; i < channelCount_; ++i) {
        ChannelState& channel = channels[static_cast<size_t>(i)];
        if (keeper.failed(channelName(i + 1)) ||
            keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, name(), VUSCOPE_ATTR_INPUT_IMPEDANCE,
                                                               &channel.impedance)) ||
            keeper.failed(scope_->vuDavuv_GetAttributeViInt32(vi_, name(), VUSCOPE_ATTR_VERTICAL_COUPLING,
                                                              &channel.coupling)) ||
            keeper.failed(scope_->vuDavuv_GetAttributeViBoolean(vi_, name(), VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                                &channel.enabled)))
            return keeper.result();
        if (channel.impedance == defaultImpedance_) {
            useDefaultTables(channel, tables_);
        } else if (tables_.rangesOther == nullptr || tables_.fractionsOther == nullptr) {
            // No library call reported this error, so it is recorded here as well as kept. Without
            // the check a null table would reach the range lookups of searchVertical.
            record(vuscopecommon::kInternalError);
            keeper.failed(vuscopecommon::kInternalError);
            return keeper.result();
        } else {
            channel.rangeTable = tables_.rangesOther;
            channel.fractionTable = tables_.fractionsOther;
        }
    }
    return keeper.result();
}

// The alternative to readChannelSettings for table sets with impedanceDrivenSetup. Only the
// impedance is read: it decides both the table pair and the coupling, so the coupling set on the
// channel before is not preserved. The enabled state is not filled in here.
ViStatus AutoSetup::readChannelImpedances(ChannelStates& channels) {
    StatusKeeper keeper;
    for (int i = 0; i < channelCount_; ++i) {
        ChannelState& channel = channels[static_cast<size_t>(i)];
        if (keeper.failed(channelName(i + 1)) ||
            keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, name(), VUSCOPE_ATTR_INPUT_IMPEDANCE,
                                                               &channel.impedance)))
            return keeper.result();
        if (channel.impedance == kOneMegaohm) {
            channel.rangeTable = tables_.rangesOther;
            channel.fractionTable = tables_.fractionsOther;
            channel.coupling = 0;
        } else {
            useDefaultTables(channel, tables_);
            channel.coupling = 1;
        }
    }
    return keeper.result();
}

// Starts every channel at its largest range and narrows it pass by pass until the channel shows a
// signal or runs out of ranges, then configures the final ranges and picks the trigger channel.
// probes and amplitudes must hold channelCount_ values. triggerIndex is 0-based, unlike the index
// channelName takes, and -1 when no channel qualifies.
ViStatus AutoSetup::searchVertical(int* triggerIndex, double* triggerLevel, double* amplitudes,
                                   const double* probes) {
    StatusKeeper keeper;
    ChannelStates channels;
    // The lower limit of 0 keeps a negative channel count from turning into a huge size_t.
    if (resizeOrMemoryFull(channels, static_cast<size_t>(std::max(channelCount_, 0))) != 0) {
        record(vuscopecommon::kOutOfMemory);
        return vuscopecommon::kOutOfMemory;
    }
    if (keeper.failed(tables_.impedanceDrivenSetup ? readChannelImpedances(channels) : readChannelSettings(channels)))
        return keeper.result();
    ViBoolean ris = VI_FALSE;
    if (keeper.failed(scope_->vuDavuv_GetAttributeViBoolean(vi_, nullptr, VUSCOPE_ATTR_RIS_IN_AUTO_SETUP_ENABLE, &ris)))
        return keeper.result();

    for (int i = 0; i < channelCount_; ++i) {
        ChannelState& channel = channels[static_cast<size_t>(i)];
        double smallest = 0.0, largest = 0.0;
        if (keeper.failed(channelName(i + 1)) || keeper.failed(real64Bounds(channel.rangeTable, smallest, largest)))
            return keeper.result();
        channel.probeAttenuation = probes[i];
        // Ranges in ChannelState are at the probe tip while the table holds values at the input:
        // with a probe attenuation of 10, a largest entry of 10 V becomes 100 V.
        channel.scaledMaxRange = channel.probeAttenuation * largest;
        channel.scaledMinRange = channel.probeAttenuation * smallest;
        channel.range = channel.scaledMaxRange;
        // The search measures every channel, so a disabled one is switched on by the
        // ConfigureVertical call below. Unless it is at 1 megaohm its impedance is reset first,
        // and the state kept here is updated to match.
        if (!channel.enabled) {
            if (channel.impedance != kOneMegaohm) {
                if (keeper.failed(scope_->vuDavuv_ResetAttribute(vi_, name(), VUSCOPE_ATTR_INPUT_IMPEDANCE)))
                    return keeper.result();
                channel.impedance = defaultImpedance_;
                useDefaultTables(channel, tables_);
            }
            channel.enabled = VI_TRUE;
        }
        if (keeper.failed(scope_->vuDavuv_ConfigureVertical(vi_, name(), channel.range, 0.0, channel.coupling,
                                                            channel.probeAttenuation, channel.enabled)) ||
            keeper.failed(scope_->vuDavuv_SetAttributeViReal64(vi_, name(), VUSCOPE_ATTR_MAX_INPUT_FREQUENCY,
                                                               ris ? -1.0 : 0.0)) ||
            keeper.failed(scope_->vuDavuv_ClearWaveformProcessing(vi_, name())))
            return keeper.result();
        channel.resolved = VI_FALSE;
    }
    // One wait after all channels are configured, rather than one per channel.
    clock_->sleepMilliseconds(kSettleMs);

    // A channel that stays unresolved has its range cut to a twentieth, so with a positive
    // smallest range the loop ends. With a smallest range of 0.05 V, a silent channel goes from 10
    // V to 0.5 V (0.05 is not above 0.5) and then resolves without a signal (0.05 is above 0.025).
    for (;;) {
        if (failedRecorded(keeper, acquireVerticalPass(channels, ris != VI_FALSE))) return keeper.result();
        // The test stands between measuring and judging: once the last channel resolves below, one
        // more pass acquires, without fetching measurements, before the loop ends.
        if (std::all_of(channels.begin(), channels.end(), [](const ChannelState& c) { return c.resolved != 0; }))
            break;
        for (ChannelState& channel : channels) {
            if (channel.resolved) continue;
            // Every range is configured with offset 0, so what must fit is twice the larger
            // excursion from zero, not the peak-to-peak value. A signal from -0.2 V to 1 V gives 2
            // V, although it spans only 1.2 V.
            const double peak = 2.0 * std::max(std::fabs(channel.maximum), std::fabs(channel.minimum));
            ViInt32 index = 0;
            double fraction = 0.0;
            // The fraction table must run parallel to the range table: the index of the entry
            // chosen for the peak selects the share of the current range that the peak has to
            // reach.
            if (keeper.failed(ivi_->Ivi_GetViReal64EntryFromValue(peak, channel.rangeTable, nullptr, nullptr,
                                                                  nullptr, &index, nullptr, nullptr)) ||
                keeper.failed(ivi_->Ivi_GetViReal64EntryFromIndex(index, channel.fractionTable, nullptr, nullptr,
                                                                  &fraction, nullptr, nullptr)))
                return keeper.result();
            // Large enough to be measured at this range: with a fraction of 0.1, say, a peak of 2
            // V counts at 10 V but not at 50 V. The final range then follows from the peak, not
            // from the range in use.
            if (peak >= fraction * channel.range) {
                channel.resolved = VI_TRUE;
                channel.hasSignal = VI_TRUE;
                channel.midpoint = (channel.maximum + channel.minimum) / 2.0;
                channel.range = kRangeMargin * peak;
            } else if (channel.scaledMinRange > kShrinkFactor * channel.range) {
                channel.resolved = VI_TRUE;
                channel.hasSignal = VI_FALSE;
                channel.midpoint = 0.0;
                channel.range = channel.scaledMaxRange;
            } else {
                channel.range = kShrinkFactor * channel.range;
            }
        }
    }

    // Silent channels take the range of the lowest-numbered channel with a signal. If there is
    // none, they stay at their largest range. This runs before the coercion below, so each
    // borrowed value is still fitted to the borrower's own table.
    const ChannelState* firstWithSignal =
        std::find_if(channels.begin(), channels.end(), [](const ChannelState& c) { return c.hasSignal != 0; });
    if (firstWithSignal != channels.end()) {
        const double signalRange = firstWithSignal->range;
        for (ChannelState& channel : channels)
            if (!channel.hasSignal) channel.range = signalRange;
    }
    for (int i = 0; i < channelCount_; ++i) {
        ChannelState& channel = channels[static_cast<size_t>(i)];
        // Peak-to-peak over the last pass that measured this channel. searchTimebase judges
        // spectral lines against this value.
        amplitudes[i] = channel.maximum - channel.minimum;
        double coerced = 0.0;
        // Back to input units for the table lookup, then to probe-scaled units again: 22 V with a
        // probe attenuation of 10 is looked up as 2.2 V, and an entry of 4 V would give 40 V.
        if (keeper.failed(channelName(i + 1)) ||
            keeper.failed(ivi_->Ivi_GetViReal64EntryFromValue(channel.range / channel.probeAttenuation,
                                                              channel.rangeTable, nullptr, nullptr, &coerced, nullptr,
                                                              nullptr, nullptr)))
            return keeper.result();
        channel.range = coerced * channel.probeAttenuation;
        if (keeper.failed(scope_->vuDavuv_ConfigureVertical(vi_, name(), channel.range, 0.0, channel.coupling,
                                                            channel.probeAttenuation, channel.enabled)))
            return keeper.result();
    }
    *triggerIndex = -1;
    // Counting down makes the lowest-numbered qualifying channel win. Having a signal is not
    // enough, because a steady level has one too: between 0.99 V and 1.01 V the peak is 2.02 V and
    // the range 2.222 V before coercion, but the swing of 0.02 V is far below a tenth of that, so
    // no edge trigger is placed on it.
    for (int i = channelCount_ - 1; i >= 0; --i) {
        ChannelState& channel = channels[static_cast<size_t>(i)];
        if (channel.hasSignal && channel.maximum - channel.minimum >= kTriggerShare * channel.range) {
            channel.midpoint = (channel.minimum + channel.maximum) / 2.0;
            *triggerIndex = i;
        }
    }
    // The level is written only when a channel was found, so callers must look at the index first.
    if (*triggerIndex != -1) *triggerLevel = channels[static_cast<size_t>(*triggerIndex)].midpoint;
    return keeper.result();
}

// One pass: the unresolved channels at their current range, three
// acquisitions, and each unresolved channel's extremes over them.
ViStatus AutoSetup::acquireVerticalPass(ChannelStates& channels, bool ris) {
    StatusKeeper keeper;
    for (int i = 0; i < channelCount_; ++i) {
        const ChannelState& channel = channels[static_cast<size_t>(i)];
        // Resolved channels are neither reconfigured nor measured again, which keeps the extremes
        // they were judged by.
        if (channel.resolved) continue;
        if (keeper.failed(channelName(i + 1)) ||
            keeper.failed(scope_->vuDavuv_ConfigureVertical(vi_, name(), channel.range, 0.0, channel.coupling,
                                                            channel.probeAttenuation, channel.enabled)))
            return keeper.result();
    }
    bool first = true;
    for (const PassAcquisition& acquisition : kPassAcquisitions) {
        bool done = false;
        // The last argument enforces real-time sampling unless ris is set. Measurements are
        // fetched only after the wait reports a complete record.
        if (keeper.failed(scope_->vuDavuv_ConfigureHorizontalTiming(vi_, acquisition.minSampleRate,
                                                                    acquisition.minPoints, 0.0, 1, !ris)) ||
            keeper.failed(scope_->vuDavuv_InitiateAcquisition(vi_)) ||
            keeper.failed(waitForAcquisition(kVerticalAcquisitionTimeoutMs, done, acquisition.minPoints)))
            return keeper.result();
        if (!done) {
            // Kept but not recorded here: searchVertical hands this function's result to
            // failedRecorded, which does it.
            keeper.failed(vuscopecommon::kMaxTimeExceeded);
            return keeper.result();
        }
        for (int i = 0; i < channelCount_; ++i) {
            ChannelState& channel = channels[static_cast<size_t>(i)];
            if (channel.resolved) continue;
            double minimum = 0.0, maximum = 0.0;
            if (keeper.failed(channelName(i + 1)) ||
                keeper.failed(scope_->vuDavuv_FetchMeasurement(vi_, name(), kMeasurementTimeout, kMeasurementMinimum,
                                                               &minimum)) ||
                keeper.failed(scope_->vuDavuv_FetchMeasurement(vi_, name(), kMeasurementTimeout, kMeasurementMaximum,
                                                               &maximum)))
                return keeper.result();
            // The first acquisition overwrites instead of combining. Otherwise extremes from the
            // previous pass, taken at a range twenty times wider, would carry over into this one.
            channel.minimum = first ? minimum : std::min(channel.minimum, minimum);
            channel.maximum = first ? maximum : std::max(channel.maximum, maximum);
        }
        first = false;
    }
    return keeper.result();
}

// Repeats the vertical search at 1 megaohm when the first found no trigger channel, provided the
// product allows it and no channel's probe attenuation was set by the user. The second search
// reads the impedances back from the instrument, so the new value also selects its tables.
ViStatus AutoSetup::searchVerticalWithRetry(int* triggerIndex, double* triggerLevel, double* amplitudes,
                                            const double* probes) {
    StatusKeeper keeper;
    if (keeper.failed(searchVertical(triggerIndex, triggerLevel, amplitudes, probes))) return keeper.result();
    bool userProbe = false;
    for (int i = 1; i <= channelCount_; ++i) {
        ViBoolean wasSet = VI_FALSE;
        if (keeper.failed(channelName(i)) ||
            keeper.failed(scope_->vuDavuv_AttributeWasSetByUser(vi_, name(), VUSCOPE_ATTR_PROBE_ATTENUATION, &wasSet)))
            return keeper.result();
        if (wasSet == 1) userProbe = true;
    }
    if (!impedanceRetry(productCode_) || userProbe || *triggerIndex != -1) return keeper.result();
    for (int i = 1; i <= channelCount_; ++i)
        if (keeper.failed(channelName(i)) ||
            keeper.failed(scope_->vuDavuv_SetAttributeViReal64(vi_, name(), VUSCOPE_ATTR_INPUT_IMPEDANCE, kOneMegaohm)))
            return keeper.result();
    if (keeper.failed(searchVertical(triggerIndex, triggerLevel, amplitudes, probes))) return keeper.result();
    // The retry found nothing either, so the settings it changed are reset. After a successful
    // retry the channels stay at 1 megaohm. The first failing reset ends the loop and its error is
    // returned.
    if (*triggerIndex == -1)
        for (ViAttr attribute : {VUSCOPE_ATTR_VERTICAL_COUPLING, VUSCOPE_ATTR_VERTICAL_RANGE, VUSCOPE_ATTR_INPUT_IMPEDANCE})
            if (keeper.failed(scope_->vuDavuv_ResetAttribute(vi_, "", attribute))) break;
    return keeper.result();
}

// Five times the record's duration plus 1 s in real time, or eighty times that allowance plus 5 s
// above the real-time rate. For 16384 points at 1 MS/s that is 81 + 1000 = 1081 ms, or 6553 + 5000
// = 11553 ms.
int32_t AutoSetup::timebaseTimeout(double points, double rate, double maxRealTimeRate) const noexcept {
    const double recordMs = points / rate * 1000.0 * 5.0;
    // The constant is added in 64 bits because the saturated part may already be the largest
    // int32_t. The clamp below brings the sum back into range.
    const int64_t timeout = rate > maxRealTimeRate ? truncateSaturated<int32_t>(recordMs * 4.0 * 20.0) + int64_t{5000}
                                                   : truncateSaturated<int32_t>(recordMs) + int64_t{1000};
    return static_cast<int32_t>(std::clamp<int64_t>(timeout, INT32_MIN, INT32_MAX));
}

// Probes the trigger channel from the fastest rate downwards and hands the first strong spectral
// line to finalTimebase. If the rates run out, the best weaker line is used, and failing that
// timebaseFallback. Expects the index, amplitudes and level from searchVertical, whose vertical
// settings must still be in place.
ViStatus AutoSetup::searchTimebase(int triggerIndex, const double* amplitudes, double triggerLevel) {
    StatusKeeper keeper;
    ViBoolean ris = VI_FALSE;
    double maxRealTimeRate = 0.0, minRate = 0.0, maxRate = 0.0;
    ViInt32 minLength = 0, maxLength = 0;
    if (keeper.failed(scope_->vuDavuv_GetAttributeViBoolean(vi_, nullptr, VUSCOPE_ATTR_RIS_IN_AUTO_SETUP_ENABLE, &ris)) ||
        keeper.failed(scope_->vuDavuv_GetAttributeViReal64(vi_, nullptr, VUSCOPE_ATTR_MAX_REAL_TIME_SAMPLING_RATE,
                                                           &maxRealTimeRate)) ||
        keeper.failed(real64Bounds(tables_.sampleRates, minRate, maxRate)) ||
        keeper.failed(int32Bounds(tables_.recordLengths, minLength, maxLength)))
        return keeper.result();
    if (ris) {
        if (keeper.failed(scope_->vuDavuv_SetAttributeViInt32(vi_, nullptr, VUSCOPE_ATTR_RIS_NUM_AVERAGES, 4)) ||
            keeper.failed(scope_->vuDavuv_SetAttributeViInt32(vi_, nullptr, VUSCOPE_ATTR_RIS_METHOD, 1)))
            return keeper.result();
    } else {
        // Without ris neither the probes nor the final rate may exceed the real-time rate, which
        // also keeps the trigger setup and the longer timeout below from applying.
        maxRate = maxRealTimeRate;
    }
    // Must come before amplitudes is indexed with triggerIndex.
    if (triggerIndex == -1) return timebaseFallback(keeper, maxRealTimeRate);
    if (keeper.failed(channelName(triggerIndex + 1))) return keeper.result();
    // The trigger channel's name stays in the buffer: nothing below asks for another.
    const char* channel = name();
    const double channelAmplitude = amplitudes[triggerIndex];
    double rate = maxRate;
    const double points = kFirstProbePoints;
    double previousAmplitude = 0.0, lastFrequency = 0.0;
    for (;;) {
        if (keeper.failed(scope_->vuDavuv_ConfigureHorizontalTiming(vi_, rate, kFirstProbePoints, kReferencePosition,
                                                                    1, !ris)))
            return keeper.result();
        if (rate > maxRealTimeRate && keeper.failed(configureTrigger(channel, triggerLevel))) return keeper.result();
        bool done = false;
        if (keeper.failed(scope_->vuDavuv_InitiateAcquisition(vi_)) ||
            failedRecorded(keeper, waitForAcquisition(timebaseTimeout(points, rate, maxRealTimeRate), done, points)))
            return keeper.result();
        double frequency = 0.0, amplitude = 0.0;
        // If the record has to be forced, frequency and amplitude stay 0: the probe counts as
        // having found no line and the search goes on at a slower rate.
        if (done) {
            if (keeper.failed(scope_->vuDavuv_FetchMeasurement(vi_, channel, kMeasurementTimeout,
                                                               kMeasurementLineFrequency, &frequency)) ||
                keeper.failed(scope_->vuDavuv_FetchMeasurement(vi_, channel, kMeasurementTimeout,
                                                               kMeasurementLineAmplitude, &amplitude)))
                return keeper.result();
        } else if (keeper.failed(forceTriggerAndWait(points))) {
            return keeper.result();
        }
        bool fallback = false;
        // Both conditions are needed: a strong line too close to zero frequency is poorly resolved
        // at this rate. At 1 GS/s a 50 kHz line is refused (the limit is about 92 kHz), while at
        // 10 MS/s the limit is about 916 Hz and it passes.
        if (amplitude >= kStrongLineShare * channelAmplitude && frequency >= kMinimumBins * rate / points) {
            if (keeper.failed(finalTimebase(keeper, channel, frequency, triggerLevel, ris != VI_FALSE, maxRealTimeRate,
                                            minRate, maxRate, minLength, maxLength, fallback)))
                return keeper.result();
            return fallback ? timebaseFallback(keeper, maxRealTimeRate) : keeper.result();
        }
        // Remembers the best weak line. A later one replaces it only at more than twice its
        // amplitude, so after 0.03 V a line of 0.05 V is ignored and one of 0.07 V is taken.
        // Otherwise amplitude carries the earlier value into the next round.
        if (amplitude > 2.0 * previousAmplitude)
            lastFrequency = frequency;
        else
            amplitude = previousAmplitude;
        rate *= kProbeRateStep;
        if (rate < minRate) {
            // amplitude is now that of the remembered line, which belongs to lastFrequency and not
            // necessarily to this probe. For a 1 V signal it has to reach 0.05 V to be used.
            if (amplitude < kWeakLineShare * channelAmplitude) return timebaseFallback(keeper, maxRealTimeRate);
            if (keeper.failed(finalTimebase(keeper, channel, lastFrequency, triggerLevel, ris != VI_FALSE,
                                            maxRealTimeRate, minRate, maxRate, minLength, maxLength, fallback)))
                return keeper.result();
            return fallback ? timebaseFallback(keeper, maxRealTimeRate) : keeper.result();
        }
        previousAmplitude = amplitude;
    }
}

// The sample rate and record length for the line at frequency, and the edge
// trigger; fallback tells that the record did not come even when forced.
ViStatus AutoSetup::finalTimebase(StatusKeeper& keeper, const char* channel, double frequency, double triggerLevel,
                                  bool ris, double maxRealTimeRate, double minRate, double maxRate,
                                  ViInt32 minLength, ViInt32 maxLength, bool& fallback) {
    // The rate uses the true frequency. Only the record length below uses the value raised to 1
    // Hz, which avoids a division by zero and limits the record to four seconds' worth of points
    // before the table bounds apply.
    double rate = kSamplesPerPeriod * frequency;
    if (frequency < 1.0) frequency = 1.0;
    rate = std::min(std::max(rate, minRate), maxRate);
    ViInt32 points = 0;
    // The coerced rate replaces the wanted one before the length is computed, so the record still
    // covers four periods. A 1 kHz line asks for 250 kS/s and 1000 points; if the table gives 500
    // kS/s, the length becomes 2000.
    if (keeper.failed(ivi_->Ivi_GetViReal64EntryFromValue(rate, tables_.sampleRates, nullptr, nullptr, &rate, nullptr,
                                                          nullptr, nullptr)))
        return keeper.result();
    const ViInt32 wanted =
        std::min(std::max(truncateSaturated<ViInt32>(kPeriodsPerRecord * rate / frequency), minLength), maxLength);
    if (keeper.failed(ivi_->Ivi_GetViInt32EntryFromValue(wanted, tables_.recordLengths, nullptr, nullptr, &points,
                                                         nullptr, nullptr, nullptr)) ||
        keeper.failed(scope_->vuDavuv_ConfigureHorizontalTiming(vi_, rate, points, kReferencePosition, 1, !ris)) ||
        keeper.failed(configureTrigger(channel, triggerLevel)))
        return keeper.result();
    bool done = false;
    if (keeper.failed(scope_->vuDavuv_InitiateAcquisition(vi_)) ||
        failedRecorded(keeper, waitForAcquisition(timebaseTimeout(points, rate, maxRealTimeRate), done, points)))
        return keeper.result();
    if (done) {
        keeper.failed(configureTrigger(channel, triggerLevel));
        return keeper.result();
    }
    // The edge trigger did not fire in time. The record is forced and the instrument is left on an
    // immediate trigger instead.
    if (keeper.failed(forceTriggerAndWait(points)) || keeper.failed(scope_->vuDavuv_ConfigureTriggerImmediate(vi_)))
        return keeper.result();
    // At a real-time rate the timebase just configured is kept. Above it the caller switches to
    // timebaseFallback. Earlier returns leave the flag as the caller set it.
    fallback = rate > maxRealTimeRate;
    return keeper.result();
}

// 1000 points at the maximum real-time rate, an immediate trigger and every
// channel enabled; the warning that no usable signal was found.
ViStatus AutoSetup::timebaseFallback(StatusKeeper& keeper, double maxRealTimeRate) {
    // Real-time sampling is enforced here even when the ris setting is on, since the rate is the
    // real-time maximum.
    if (keeper.failed(scope_->vuDavuv_ConfigureHorizontalTiming(vi_, maxRealTimeRate, kFallbackPoints,
                                                                kReferencePosition, 1, VI_TRUE)) ||
        keeper.failed(scope_->vuDavuv_ConfigureTriggerImmediate(vi_)))
        return keeper.result();
    for (int i = channelCount_; i >= 1; --i)
        if (keeper.failed(channelName(i)) ||
            keeper.failed(scope_->vuDavuv_SetAttributeViBoolean(vi_, name(), VUSCOPE_ATTR_CHANNEL_ENABLED, VI_TRUE)))
            return keeper.result();
    // A warning already kept, by this search or earlier in the run, takes precedence, so the
    // missing signal is then neither recorded nor returned.
    if (!keeper.hasWarning() && !runWarningKept_) {
        record(vuscopecommon::kAutoSetupNoSignalFound);
        keeper.failed(vuscopecommon::kAutoSetupNoSignalFound);
    }
    return keeper.result();
}

}  // namespace vuscopeautosetup
