// A simulated instrument behind the auto-setup's two run-time tables: per
// channel a signal (offset, amplitude, frequency), impedance, probe
// attenuation and enabled flag; maximum and minimum clipped to the configured
// range; the strongest line when the record resolves it; acquisitions that
// complete at once, after some polls or never. Every generic call is logged.
#pragma once

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "autosetup/Clock.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace vutest::autosetup {

// Time moves by the sleeps (and by a step per reading when set).
class FakeClock final : public vuscopeautosetup::Clock {
  public:
    // The comma operator adds the step first and then returns the time from before it. With now at
    // 1000 and a step of 5 the caller gets 1000 and the next reading gives 1005, so a loop that
    // only watches the clock still reaches its deadline.
    int64_t nowMilliseconds() noexcept override { return now += stepPerRead, now - stepPerRead; }
    void sleepMilliseconds(int64_t milliseconds) noexcept override {
        // Zero and negative sleeps are recorded too, so a test sees each request, but only a
        // positive one moves the time; the clock cannot be set back through here.
        sleeps.push_back(milliseconds);
        if (milliseconds > 0) now += milliseconds;
    }
    int64_t now = 1000;
    int64_t stepPerRead = 0;
    std::vector<int64_t> sleeps;
};

// State of one simulated input. The signal fields and the probe are set by the test, while
// impedance, enabled and range are also rewritten by the calls under test, so reading them back
// shows the last setting that was accepted.
struct FakeChannel {
    double offset = 0.0;
    double amplitude = 0.0;  // peak, volts
    double frequency = 0.0;  // Hz
    double impedance = 1e6;
    double probe = 1.0;
    ViBoolean enabled = VI_TRUE;
    ViInt32 coupling = 1;
    // Full scale from bottom to top, centred on zero: the initial 100 lets measurements through
    // from -50 to 50 V.
    double range = 100.0;    // last configured
};

// How the fake decides that an acquisition is done; complete() turns the choice into an answer for
// both the status call and the points-done attribute.
enum class Completion { AtOnce, AfterPolls, Never };

// The IVI engine side: the range-table functions of the engine stand-in, the
// error information kept here.
class FakeEngine final : public ivi_wrapper::IVILibrary {
  public:
    FakeEngine() {
        functions().Ivi_GetRangeTableNumEntries = &::Ivi_GetRangeTableNumEntries;
        functions().Ivi_GetViInt32EntryFromValue = &::Ivi_GetViInt32EntryFromValue;
        functions().Ivi_GetViInt32EntryFromIndex = &::Ivi_GetViInt32EntryFromIndex;
        functions().Ivi_GetViReal64EntryFromValue = &::Ivi_GetViReal64EntryFromValue;
        functions().Ivi_GetViReal64EntryFromIndex = &::Ivi_GetViReal64EntryFromIndex;
    }
    ViStatus Ivi_SetErrorInfo(ViSession, ViBoolean, ViStatus primary, ViStatus, ViConstString) override {
        // The history takes each status, zero included, while the current error is simply
        // overwritten: a later call replaces an earlier error instead of keeping the first.
        recorded.push_back(primary);
        error = primary;
        return VI_SUCCESS;
    }
    ViStatus Ivi_ClearErrorInfo(ViSession) override {
        // Clearing resets the current error only. The recorded history stays, so a test can still
        // find an error that the code under test has cleared.
        ++clears;
        error = 0;
        return VI_SUCCESS;
    }
    std::vector<ViStatus> recorded;
    ViStatus error = 0;
    int clears = 0;
};

// Each override follows one pattern: enter() logs the call and may answer a scripted failure, and
// only after a zero status does the override touch the simulated state or its output.
// Configuration calls store rate, points, records, range, enabled and impedance; attribute reads
// and measurements are then computed from these and from the FakeChannel signals. A failing call
// is therefore logged but changes nothing else. Overrides that look in `unbound` do so before
// enter(), so a call handed to the base class leaves no log entry of its own.
class FakeInstrument final : public vuscope_wrapper::VUDavuvLibrary {
  public:
    // The engine is held by reference and must outlive the instrument. Channels are numbered from
    // 0 and named by that number, so a count of 2 gives "0" and "1".
    explicit FakeInstrument(FakeEngine& engine, int count = 1) : channels(static_cast<size_t>(count)), engine_(engine) {}

    // --- what a test sets
    std::vector<FakeChannel> channels;
    ViInt32 productCode = 0x7820;
    double defaultImpedance = 1e6;
    double maxRealTimeRate = 1e9;
    ViInt32 pollInterval = 0;
    ViInt32 sampleMode = 0;
    ViBoolean ris = VI_FALSE;
    Completion completion = Completion::AtOnce;
    // Read only with Completion::AfterPolls. With 3, the first two status calls after an initiate
    // answer 0 and the third answers 1; with 0 the acquisition is complete before any poll.
    int pollsToComplete = 0;
    // Attribute values read instead of the simulated ones.
    std::map<ViAttr, double> forcedReals;
    // (frequency, amplitude) answers of 1008 and 1009 in place of the rule.
    std::deque<std::pair<double, double>> scriptedLines;
    // Function name -> status of its next calls (after `after` good ones).
    struct Failure {
        // Any non-zero status ends the call early, so a positive one, a warning, also leaves
        // outputs unwritten and state unchanged. Only a negative one is passed on to the engine as
        // an error.
        ViStatus status;
        // Counts down with each good call and then stays at 0. The entry is not removed, so from
        // that point every call fails until the test erases it.
        int after = 0;
    };
    // Keys are the names given to enter(), without the vuDavuv_ prefix, such as
    // "ConfigureVertical".
    std::map<std::string, Failure> failures;
    // Entries treated as unbound: the table's own forward runs.
    std::set<std::string> unbound;

    // --- what a test reads
    std::vector<std::string> log;
    // Counted only when the call succeeds, so a scripted lock failure does not upset a comparison
    // of the two.
    int locks = 0, unlocks = 0;
    struct Timing {
        double rate;
        ViInt32 points;
        double reference;
        ViInt32 records;
        ViBoolean enforce;
    };
    // Holds accepted timing calls in order. A call refused through `failures` appears in the log
    // but not here.
    std::vector<Timing> timings;
    std::vector<std::pair<std::string, double>> verticals;  // channel, range
    struct Edge {
        std::string source;
        double level;
        ViInt32 slope, coupling;
    };
    std::vector<Edge> edges;

    // Matches from the start of the entry. "ConfigureTrigger" finds both the edge and the
    // immediate calls; adding the opening bracket, as in "ConfigureTriggerEdge(", narrows it to
    // one function.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& entry : log)
            if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
        return out;
    }

    // --- the generic library's functions
    ViStatus vuDavuv_GetAttributeViInt32(ViSession vi, ViConstString ch, ViAttr id, ViInt32* value) override {
        // The base class version is called by its qualified name; an ordinary call would come
        // straight back to this override.
        if (unbound.count("GetAttributeViInt32")) return VUDavuvLibrary::vuDavuv_GetAttributeViInt32(vi, ch, id, value);
        if (ViStatus s = enter("GetAttributeViInt32", ch, id)) return s;
        switch (id) {
            case VUSCOPE_ATTR_PRODUCT_CODE: *value = productCode; break;
            case VUSCOPE_ATTR_HORZ_MIN_NUM_PTS: *value = minPoints_; break;
            // The record length is the one integer read that obeys forcedReals. The forced value
            // is cut to a whole number by the cast.
            case VUSCOPE_ATTR_HORZ_RECORD_LENGTH: *value = static_cast<ViInt32>(real(id, minPoints_)); break;
            case VUSCOPE_ATTR_POLL_INTERVAL: *value = pollInterval; break;
            case VUSCOPE_ATTR_HORZ_NUM_RECORDS: *value = records_; break;
            case VUSCOPE_ATTR_SAMPLE_MODE: *value = sampleMode; break;
            case VUSCOPE_ATTR_VERTICAL_COUPLING: *value = channel(ch).coupling; break;
            // An attribute missing from the switch fails instead of giving a made-up value, so
            // code that starts reading a new attribute needs a case here.
            default: return unknown(id);
        }
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_GetAttributeViReal64(ViSession vi, ViConstString ch, ViAttr id, ViReal64* value) override {
        if (unbound.count("GetAttributeViReal64"))
            return VUDavuvLibrary::vuDavuv_GetAttributeViReal64(vi, ch, id, value);
        if (ViStatus s = enter("GetAttributeViReal64", ch, id)) return s;
        switch (id) {
            case VUSCOPE_ATTR_MIN_SAMPLE_RATE: *value = real(id, minRate_); break;
            case VUSCOPE_ATTR_MAX_REAL_TIME_SAMPLING_RATE: *value = real(id, maxRealTimeRate); break;
            // Progress is all or nothing: 0 until the acquisition is complete, then the full
            // configured point count. Reading it does not count as a poll, so under AfterPolls
            // only status calls bring completion nearer.
            case VUSCOPE_ATTR_POINTS_DONE: *value = real(id, complete() ? minPoints_ : 0.0); break;
            case VUSCOPE_ATTR_HORZ_SAMPLE_RATE: *value = real(id, minRate_); break;
            case VUSCOPE_ATTR_PROBE_ATTENUATION: *value = channel(ch).probe; break;
            case VUSCOPE_ATTR_INPUT_IMPEDANCE: *value = channel(ch).impedance; break;
            default: return unknown(id);
        }
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_GetAttributeViBoolean(ViSession, ViConstString ch, ViAttr id, ViBoolean* value) override {
        if (ViStatus s = enter("GetAttributeViBoolean", ch, id)) return s;
        if (id == VUSCOPE_ATTR_RIS_IN_AUTO_SETUP_ENABLE)
            *value = ris;
        else if (id == VUSCOPE_ATTR_CHANNEL_ENABLED)
            *value = channel(ch).enabled;
        else
            return unknown(id);
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_GetAttributeWithOptionsViReal64(ViSession, ViConstString ch, ViAttr id, ViInt32 options,
                                                     ViReal64* value) override {
        if (ViStatus s = enter("GetAttributeWithOptionsViReal64", ch, id, options)) return s;
        // Just one question is answered here, the default input impedance asked for with option
        // value 2. Other options or attributes fail, which keeps the default apart from the
        // present impedance.
        if (id != VUSCOPE_ATTR_INPUT_IMPEDANCE || options != 2) return unknown(id);
        *value = defaultImpedance;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_SetAttributeViInt32(ViSession, ViConstString ch, ViAttr id, ViInt32 value) override {
        if (ViStatus s = enter("SetAttributeViInt32", ch, id, value)) return s;
        // Other integer attributes are accepted and logged, but reading them back does not show
        // the written value.
        if (id == VUSCOPE_ATTR_HORZ_NUM_RECORDS) records_ = value;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_SetAttributeViReal64(ViSession, ViConstString ch, ViAttr id, ViReal64 value) override {
        if (ViStatus s = enter("SetAttributeViReal64", ch, id, value)) return s;
        // Impedance is the only real attribute that takes effect. Writing a sample rate this way,
        // for example, leaves the simulated timing as it was.
        if (id == VUSCOPE_ATTR_INPUT_IMPEDANCE) channel(ch).impedance = value;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_SetAttributeViString(ViSession, ViConstString ch, ViAttr id, ViConstString value) override {
        return enter("SetAttributeViString", ch, id, value);
    }
    ViStatus vuDavuv_SetAttributeViBoolean(ViSession, ViConstString ch, ViAttr id, ViBoolean value) override {
        if (ViStatus s = enter("SetAttributeViBoolean", ch, id, value)) return s;
        if (id == VUSCOPE_ATTR_CHANNEL_ENABLED) channel(ch).enabled = value;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_ResetAttribute(ViSession, ViConstString ch, ViAttr id) override {
        if (ViStatus s = enter("ResetAttribute", ch, id)) return s;
        // One record is also the value a new instrument starts with, so the reset restores the
        // initial state.
        if (id == VUSCOPE_ATTR_HORZ_NUM_RECORDS) records_ = 1;
        if (id == VUSCOPE_ATTR_INPUT_IMPEDANCE) channel(ch).impedance = defaultImpedance;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_AttributeWasSetByUser(ViSession, ViConstString ch, ViAttr id, ViBoolean* wasSet) override {
        if (ViStatus s = enter("AttributeWasSetByUser", ch, id)) return s;
        *wasSet = VI_FALSE;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_ConfigureAcquisition(ViSession, ViInt32 type) override {
        return enter("ConfigureAcquisition", type);
    }
    ViStatus vuDavuv_ConfigureClock(ViSession, ViConstString in, ViConstString out, ViConstString sync,
                                    ViBoolean master) override {
        return enter("ConfigureClock", in, out, sync, master);
    }
    ViStatus vuDavuv_ConfigureTriggerImmediate(ViSession) override { return enter("ConfigureTriggerImmediate"); }
    ViStatus vuDavuv_ConfigureTriggerEdge(ViSession, ViConstString source, ViReal64 level, ViInt32 slope,
                                          ViInt32 coupling, ViReal64 holdoff, ViReal64 delay) override {
        if (ViStatus s = enter("ConfigureTriggerEdge", source, level, slope, coupling, holdoff, delay)) return s;
        edges.push_back({source, level, slope, coupling});
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_ConfigureVertical(ViSession vi, ViConstString ch, ViReal64 range, ViReal64 offset,
                                       ViInt32 coupling, ViReal64 probe, ViBoolean enabled) override {
        if (unbound.count("ConfigureVertical"))
            return VUDavuvLibrary::vuDavuv_ConfigureVertical(vi, ch, range, offset, coupling, probe, enabled);
        if (ViStatus s = enter("ConfigureVertical", ch, range, offset, coupling, probe, enabled)) return s;
        // The driver refuses a range that is not a positive number.
        if (!(range > 0.0) || !std::isfinite(range)) return static_cast<ViStatus>(0xBFFA0010);
        // Reached only with a finite range above zero. A refused range keeps the channel's earlier
        // range and enabled flag and adds nothing to `verticals`, though the attempt is in the
        // log.
        channel(ch).range = range;
        channel(ch).enabled = enabled;
        verticals.emplace_back(ch, range);
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_ConfigureHorizontalTiming(ViSession, ViReal64 rate, ViInt32 points, ViReal64 reference,
                                               ViInt32 records, ViBoolean enforce) override {
        if (ViStatus s = enter("ConfigureHorizontalTiming", rate, points, reference, records, enforce))
            return s;
        // Rate and points together decide which signal frequencies FetchMeasurement can resolve,
        // so a new timing changes what it reports for the same signal.
        minRate_ = rate;
        minPoints_ = points;
        records_ = records;
        timings.push_back({rate, points, reference, records, enforce});
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_InitiateAcquisition(ViSession) override {
        if (ViStatus s = enter("InitiateAcquisition")) return s;
        // Polls are counted per acquisition. Without this, a second acquisition under AfterPolls
        // would be complete from the start.
        polls_ = 0;
        forced_ = false;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_Abort(ViSession) override { return enter("Abort"); }
    ViStatus vuDavuv_AcquisitionStatus(ViSession vi, ViInt32* status) override {
        if (unbound.count("AcquisitionStatus")) return VUDavuvLibrary::vuDavuv_AcquisitionStatus(vi, status);
        if (ViStatus s = enter("AcquisitionStatus")) return s;
        // Counted before complete() looks at it, so the present call is included: with
        // pollsToComplete at 1 the first status call already answers 1.
        ++polls_;
        *status = complete() ? 1 : 0;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_SendSoftwareTriggerEdge(ViSession, ViInt32 which) override {
        if (ViStatus s = enter("SendSoftwareTriggerEdge", which)) return s;
        forced_ = true;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_ClearWaveformProcessing(ViSession, ViConstString ch) override {
        return enter("ClearWaveformProcessing", ch);
    }
    ViStatus vuDavuv_ClearWaveformMeasurementStats(ViSession, ViConstString ch, ViInt32 which) override {
        return enter("ClearWaveformMeasurementStats", ch, which);
    }
    ViStatus vuDavuv_FetchMeasurement(ViSession vi, ViConstString ch, ViReal64 timeout, ViInt32 measurement,
                                      ViReal64 result[]) override {
        if (unbound.count("FetchMeasurement"))
            return VUDavuvLibrary::vuDavuv_FetchMeasurement(vi, ch, timeout, measurement, result);
        if (ViStatus s = enter("FetchMeasurement", ch, timeout, measurement)) return s;
        const FakeChannel& c = channel(ch);
        // The limits are plus and minus half the range; the configured vertical offset does not
        // move them. For a range of 2 and a signal of offset 0.5 and amplitude 1, the maximum 1.5
        // is clipped to 1 and the minimum stays at -0.5.
        const double half = c.range / 2.0;
        auto clip = [half](double v) { return v > half ? half : (v < -half ? -half : v); };
        // Stays at zero when no line can be resolved. The frequency must be at least rate / points
        // and below half the rate: 1e6 samples per second over 1000 points covers 1 kHz up to, but
        // not including, 500 kHz. Before any timing is configured no frequency qualifies.
        std::pair<double, double> line{0.0, 0.0};
        if (measurement == 1008 || measurement == 1009) {
            if (!scriptedLines.empty()) {
                line = scriptedLines.front();
                // Only 1009 removes the pair, so 1008 followed by 1009 reads both halves of the
                // same one. Asking for 1009 alone uses up a pair as well. Once the queue is empty
                // the rule applies again.
                if (measurement == 1009) scriptedLines.pop_front();
            } else if (minRate_ / minPoints_ <= c.frequency && c.frequency < minRate_ / 2.0) {
                // The amplitude is a peak value and the line is reported as RMS: a peak of 1 V
                // gives about 0.707. Clipping is not applied to it.
                line = {c.frequency, c.amplitude / std::sqrt(2.0)};
            }
        }
        switch (measurement) {
            case 6: *result = clip(c.offset + c.amplitude); break;
            case 7: *result = clip(c.offset - c.amplitude); break;
            case 1008: *result = line.first; break;
            case 1009: *result = line.second; break;
            default: return static_cast<ViStatus>(0xBFFA4014);
        }
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_GetChannelName(ViSession vi, ViInt32 index, ViInt32 size, ViChar name[]) override {
        if (unbound.count("GetChannelName")) return VUDavuvLibrary::vuDavuv_GetChannelName(vi, index, size, name);
        if (ViStatus s = enter("GetChannelName", index, size)) return s;
        // Indexes start at 1 while names start at "0", so index 1 is named "0". The check comes
        // before the size query, which means a bad index fails even when only the size is asked
        // for.
        if (index < 1 || index > static_cast<ViInt32>(channels.size())) return static_cast<ViStatus>(0xBFFA0051);
        const std::string text = std::to_string(index - 1);
        // A size of 0 asks for the needed length including the terminating null, returned as a
        // positive status: 2 for the name "0". The name pointer is not touched in that case.
        if (size == 0) return static_cast<ViStatus>(text.size() + 1);
        std::snprintf(name, static_cast<size_t>(size), "%s", text.c_str());
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_LockSession(ViSession, ViBoolean*) override {
        if (ViStatus s = enter("LockSession")) return s;
        ++locks;
        return VI_SUCCESS;
    }
    ViStatus vuDavuv_UnlockSession(ViSession, ViBoolean*) override {
        if (ViStatus s = enter("UnlockSession")) return s;
        ++unlocks;
        return VI_SUCCESS;
    }

  private:
    // Strings are quoted, so that an empty string and a null pointer look different in the log: ""
    // against null.
    static std::string text(const char* value) { return value == nullptr ? "null" : std::string("\"") + value + "\""; }
    static std::string text(double value) {
        char buffer[32];
        // %g keeps six significant digits and drops trailing zeros, so 1e6 is logged as 1e+06 and
        // 2.0 as 2. Expected log texts have to use this form.
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    static std::string text(int value) { return std::to_string(value); }
    static std::string text(unsigned short value) { return std::to_string(value); }
    // The attribute id needs its own overload, since an unsigned type converts equally well to
    // int, to double and to unsigned short and the call would be ambiguous.
    static std::string text(ViAttr value) { return std::to_string(value); }
    // Logs the call and answers the scripted failure, if any (an error is
    // recorded as the driver would).
    template <typename... Args>
    ViStatus enter(const char* function, Args... args) {
        // The fold adds the arguments from left to right with commas between them.
        // ConfigureVertical on channel "0" with range 2, offset 0, coupling 1, probe 1 and enabled
        // 1 is logged as ConfigureVertical("0",2,0,1,1,1).
        std::string entry;
        ((entry += (entry.empty() ? "" : ",") + text(args)), ...);
        log.push_back(std::string(function) + "(" + entry + ")");
        auto failure = failures.find(function);
        if (failure == failures.end()) return VI_SUCCESS;
        // With `after` at 2 the first two calls pass and lower it to 0; the third is the first to
        // fail.
        if (failure->second.after > 0) {
            --failure->second.after;
            return VI_SUCCESS;
        }
        if (failure->second.status < 0) engine_.Ivi_SetErrorInfo(0, VI_FALSE, failure->second.status, 0, nullptr);
        return failure->second.status;
    }
    FakeChannel& channel(const char* name) {
        // A null or empty name means channel 0. The number is read from the front of the text, so
        // a list such as "0,1" reaches channel 0. A text without a leading number, or a number
        // beyond the channels, throws and does not return a status.
        const size_t index = name != nullptr && *name != '\0' ? std::stoul(name) : 0;
        return channels.at(index);
    }
    double real(ViAttr id, double simulated) const {
        // A forced value wins whatever the configuration calls have stored, and it holds until the
        // test removes it.
        auto forced = forcedReals.find(id);
        return forced != forcedReals.end() ? forced->second : simulated;
    }
    bool complete() const {
        switch (completion) {
            case Completion::AtOnce: return true;
            case Completion::AfterPolls: return polls_ >= pollsToComplete;
            case Completion::Never: return false;
        }
        return false;
    }
    // Returned directly, without passing through enter(), so the engine has no error recorded for
    // it.
    static ViStatus unknown(ViAttr) { return static_cast<ViStatus>(0xBFFA0012); }

    FakeEngine& engine_;
    double minRate_ = 0.0;
    ViInt32 minPoints_ = 0;
    ViInt32 records_ = 1;
    int polls_ = 0;
    bool forced_ = false;
};

}  // namespace vutest::autosetup
