// The auto-setup of a session: finds a vertical range for every channel, an
// edge trigger at the middle of the first usable signal and a timebase that
// shows about four periods of that signal's strongest spectral line. It drives
// the instrument only through the generic scope library's and the IVI engine's
// run-time tables (neither owned), so every step passes the driver's checks.
#pragma once

#include <cstdint>

#include "autosetup/Allocation.h"
#include "autosetup/AutoSetupInterface.h"
#include "autosetup/ChannelState.h"
#include "autosetup/Clock.h"
#include "autosetup/StatusKeeper.h"
#include "autosetup/TableSet.h"
#include "support/vuhtl/Vector.h"

namespace vuscopeautosetup {

using ChannelStates = vuhtl::Vector<ChannelState>;
using ChannelValues = vuhtl::Vector<double>;
using NameBuffer = vuhtl::Vector<char>;

class AutoSetup final : public AutoSetupInterface {
  public:
    AutoSetup(int vi, int channelCount, vuscope_wrapper::VUDavuvLibrary* scope, ivi_wrapper::IVILibrary* ivi) noexcept;
    ~AutoSetup() override;
    AutoSetup(const AutoSetup&) = delete;
    AutoSetup& operator=(const AutoSetup&) = delete;

    ViStatus run() override;

    // Steps of a run (the run's table set must be in place).
    ViStatus resetAcquisitionSettings();
    ViStatus resetHorizontalAttributes();
    // Fills buffer with the name of the channel at the 1-based index.
    ViStatus getChannelName(int index, NameBuffer& buffer);
    ViStatus configureTrigger(const char* channel, double level);
    // timeoutMs -1: no limit. done tells whether the acquisition completed.
    ViStatus waitForAcquisition(int32_t timeoutMs, bool& done, double targetPoints);
    ViStatus forceTriggerAndWait(double targetPoints);

    // The searches (autosetup/AutoSetupSearches.cpp). amplitudes and probes
    // hold one value per channel.
    ViStatus searchVertical(int* triggerIndex, double* triggerLevel, double* amplitudes, const double* probes);
    ViStatus searchVerticalWithRetry(int* triggerIndex, double* triggerLevel, double* amplitudes,
                                     const double* probes);
    ViStatus readChannelSettings(ChannelStates& channels);
    ViStatus readChannelImpedances(ChannelStates& channels);
    ViStatus searchTimebase(int triggerIndex, const double* amplitudes, double triggerLevel);

    // For tests: the time source and the table-set lookup.
    void setClock(Clock& clock) noexcept { clock_ = &clock; }
    void setTableSetLookup(TableSetLookup lookup) noexcept { lookup_ = lookup; }
    // The table set in use (for the steps run on their own).
    void setTableSet(const TableSet& tables) noexcept { tables_ = tables; }

    int32_t productCode() const noexcept { return productCode_; }
    double defaultImpedance() const noexcept { return defaultImpedance_; }

  private:
    ViStatus runLocked(StatusKeeper& keeper);
    // Records status with the engine's error information.
    void record(ViStatus status) noexcept;
    // Adds a step's status that is recorded: an error always, a warning when
    // it is the operation's first. True when it is an error.
    bool failedRecorded(StatusKeeper& keeper, ViStatus status) noexcept;
    // The name of the channel at the 1-based index, in nameBuffer_.
    ViStatus channelName(int index) { return getChannelName(index, nameBuffer_); }
    const char* name() const noexcept { return nameBuffer_.data(); }
    // The coerced values of the first and last entries of a range table.
    ViStatus real64Bounds(IviRangeTablePtr table, double& first, double& last);
    ViStatus int32Bounds(IviRangeTablePtr table, ViInt32& first, ViInt32& last);
    ViStatus acquireVerticalPass(ChannelStates& channels, bool ris);
    ViStatus finalTimebase(StatusKeeper& keeper, const char* channel, double frequency, double triggerLevel,
                           bool ris, double maxRealTimeRate, double minRate, double maxRate, ViInt32 minLength,
                           ViInt32 maxLength, bool& fallback);
    ViStatus timebaseFallback(StatusKeeper& keeper, double maxRealTimeRate);
    int32_t timebaseTimeout(double points, double rate, double maxRealTimeRate) const noexcept;

    ViSession vi_;
    vuscope_wrapper::VUDavuvLibrary* scope_;
    ivi_wrapper::IVILibrary* ivi_;
    TableSet tables_;
    int32_t productCode_ = -1;
    int channelCount_;
    double defaultImpedance_ = 0.0;

    Clock* clock_;
    TableSetLookup lookup_;
    NameBuffer nameBuffer_;
    // A warning the run kept before the timebase search.
    bool runWarningKept_ = false;
};

}  // namespace vuscopeautosetup
