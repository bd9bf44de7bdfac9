// The hardware object of a real device: initialises the board (register bus,
// subsystem map, configuration, acquisition engine, synchronisation and scope
// FPGA subsystems, then probe compensation, settling, status and memory
// checks and the channel filters), maps every hardware-interface operation
// onto them, fetches records with their timestamps, rebuilds everything after
// a fresh bitfile download, and keeps the five flags that tell the Lockstep
// client its clocks changed.
#pragma once

#include <array>
#include <boost/noncopyable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rocout/session/RoCoSessionInterface.h"
#include "vu3710API/hardware/AutoFPGASessionHandler.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710API/hardware/UmbraHardwareInterface.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vuDavuvFPGA_cpp/TimestampUtilities.h"
#include "vumrecacq/FetchWindow.h"
#include "vusdo/fetch/SettledWindow.h"

namespace vuifw {
class FIFORegBus;
class SubsystemMap;
class Context;
}  // namespace vuifw

namespace vu3710API {

// Which timestamps a caller of readRecordTimestamps needs (bits may be or-ed).
enum TimestampNeeds : uint32_t {
    kNeedStart = 1,
    kNeedReference = 2,
    kNeedSubSampleOffset = 4,
    kNeedSynchronizedReference = 8,
};

// True when t holds every timestamp of needed.
bool hasTimestamps(const vuDavuvFPGA::RecordTimestamps& t, uint32_t needed) noexcept;

// Polls the engine for a record's timestamps until those of needed are all
// present, or (time-out not -1) until timeoutMs have passed; returns what was
// found. words is the storage the engine's words are read into (reused, so a
// poll allocates nothing once it has grown). Engine and decoder errors pass
// through.
vuDavuvFPGA::RecordTimestamps readRecordTimestamps(AcquisitionEngine& engine, uint64_t record,
                                                   int32_t timeoutMs, uint32_t needed,
                                                   std::vector<uint64_t>& words);

class UmbraHardware : public UmbraHardwareInterface, private boost::noncopyable {
  public:
    // Runs initialize; a failure destroys what was built and leaves the constructor.
    UmbraHardware(std::shared_ptr<AutoFPGASessionHandler> session, std::string devicePath,
                  CalibrationData calibration, DeviceCapabilities capabilities,
                  std::shared_ptr<rocout::RoCoSessionInterface> routeControl,
                  std::string routeDeviceName,
                  UmbraHardwareParts parts = installedUmbraHardwareParts());
    ~UmbraHardware() override;

    // Synchronisation side.
    double readTdcMeasurement(uint32_t timeout) override;
    void configureLockstepGenerator(uint32_t positiveDutyCycle,
                                    uint32_t negativeDutyCycle) override;
    void resetLockstepGenerator(uint32_t value, int32_t timeoutMs) override;
    void measureTdcAfterSettling() override;
    void setTdcParameter() override;
    void sendSyncPulse() override;
    void configureTriggerSync(bool startTriggerIsLockstepped, bool isStartTriggerMaster,
                              bool referenceTriggerIsLockstepped,
                              bool isReferenceTriggerMaster) override;
    double adjustTimebase(bool flag, double seconds) override;
    void adjustCoarseTimebase(uint32_t steps) override;
    double getTimebaseAdjustment() override;
    void adjustReferenceTriggers(uint64_t record, const std::vector<int64_t>& adjustments,
                                 int32_t timeoutMs) override;
    double computeTriggerTimeOffset(uint64_t record, int32_t timeoutMs, bool& valid) override;
    bool hasPendingChanges() override;

    // Device side.
    void configureChannel(int32_t channel, int32_t unusedA, int32_t unusedB, double impedance,
                          double range, double offset) override;
    void getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) override;
    void configureAnalogTrigger(uint8_t channel, int32_t triggerType, uint64_t highLevelWord,
                                uint64_t lowLevelWord, uint8_t highResolution,
                                int32_t slopeOrWindowMode, int32_t autoTrigger,
                                uint32_t longWaitTime, uint32_t shortWaitTime,
                                int32_t coupling) override;
    void setTriggerTiming(uint64_t startToReference, uint64_t referenceToReference) override;
    void setTriggerDelay(uint64_t delay) override;
    void commitClockSettings(int32_t referenceClockSource, int32_t sampleClockSource,
                             double referenceClockRate, double sampleClockRate) override;
    void setReferenceClockExport(int32_t terminal) override;
    void setDecimationFactor(int32_t factor) override;
    void setCalibrationSignal(vusdo::CalSignal signal) override;
    void configureTriggerSource0(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void configureTriggerSource1(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void configureTriggerSource2(vusdo::TriggerType type, vusdo::TriggerSlope slope) override;
    void setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                 double noiseLevel) override;
    void initiateAcquisition() override;
    void abortAcquisition() override;
    double readTemperature() override;
    uint32_t getNumberOfChannels() override;
    uint64_t getHardwareTraits() override;
    uint64_t readDatapathStatus() override;
    uint32_t constantQueryA() override { return 0; }
    uint8_t readChannelOverloadMask() override;
    bool isPllLocked() override;
    void getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3, bool& flag4,
                              bool& flag5) override;
    void sendSoftwareTrigger(int32_t kind) override;
    void getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t ignored,
                                bool digitalCorrection, double& gain, double& offset,
                                double impedance, double range, double verticalOffset,
                                double bandwidth, double digitalRangeAdjust) override;
    bool getAcquisitionStatus() override;
    void configureFetchFifo(uint32_t depthInBytes) override;
    void fetch(vusdo::FetchContext& context, int32_t timeoutMs) override;
    // Keeps the window it found in the context, which fetch then transfers
    // without looking for it again. Its transfer can fail while the
    // acquisition is not done (a record overwritten by a later one).
    bool settleFetch(vusdo::FetchContext& context, int32_t timeoutMs) override;
    // The window against the record written to its end (fetchWindowSize).
    void checkFetchWindow(vusdo::FetchContext& context) override;
    void configureAcquisition(uint64_t records, uint64_t recordLength, uint64_t pretriggerSamples,
                              bool mustFitInMemory, uint32_t enabledChannelMask,
                              uint64_t recordPadding) override;
    uint64_t getRecordStatus() override;
    // The window of the record as written to its end: its samples from the
    // first pretrigger one, the reference trigger after the pretrigger
    // samples (vumrecacq::windowOfWrittenRecord).
    uint64_t fetchWindowSize(vusdo::FetchContext& context) override;
    uint64_t getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                 const vusdo::FetchParameters& parameters, bool& valid) override;
    bool readTriggerStatus() override;
    bool isHardwareConfigured() override;
    void calculateSettings(uint64_t records, uint64_t pretriggerSamples, uint64_t recordLength,
                           uint32_t channelCount, uint64_t recordPadding, int32_t sampleWidthBits,
                           uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                           uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) override;
    void reinitialize() override;
    void unconfigure() override;
    uint32_t constantQueryB() override { return 0; }
    void setProbeCompensationEnabled(bool enabled) override;
    uint32_t constantQueryC() override { return 0; }
    void notSupportedB() override;
    std::string getDeviceInformation() override;

    // This module's channel and converter operations.
    void setInterleavingOffsetCorrectionEnabled(uint32_t channel, bool enabled) override;
    void setChannelFilterMode(uint32_t channel, double highPassFrequency) override;
    void setAdcInterleavingEngineFrozen(bool frozen) override;
    void setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                           bool skipOffsetSettling, double impedance, double range, double offset,
                           double bandwidth, double digitalRangeAdjust) override;

    // Builds the register bus and every part over it, then checks the board.
    void initialize();
    // Clears a channel overload before an acquisition starts.
    void recoverFromOverload();

  private:
    enum ResyncFlag { kClockCommitted, kClockStatusLost, kLockstepChanged, kInitialA, kInitialB };

    // The parts; each fails with -52006 while it is absent (after a failed
    // reinitialize, until one succeeds).
    HighLevelVerify& verify();
    HighLevelCommit& commit();
    AcquisitionEngine& engine();
    SynchronizationBlocks& sync();
    ScopeFpgaSubsystems& scope();

    // Where the engine's fetch of a context starts: its selector, its start
    // and the record's span among the engine's samples.
    struct FetchPlan {
        uint8_t selector = 0;
        int64_t start = 0;
        vumrecacq::RecordSpan span;
    };
    // The refusals of a context's fetch that come before the engine is
    // asked for its window (the record's start and trigger timestamps,
    // waited for up to the time-out) and where the engine's fetch starts.
    FetchPlan planFetch(vusdo::FetchContext& context, int32_t timeoutMs);
    // The plan and the window the engine finds for it (waited for up to the
    // time-out, refused as the engine refuses it); transfers nothing.
    vusdo::SettledWindow findWindow(vusdo::FetchContext& context, int32_t timeoutMs);
    // The whole samples by which the residual trigger delay moves record
    // from the engine's first pretrigger sample (0 without a residual delay),
    // from its timestamps (waited for timeoutMs); none while it lacks them.
    std::optional<int64_t> residualDelayShift(uint64_t record, double residualDelay, double dt,
                                              int32_t timeoutMs);
    // Destroys the parts in the reverse order of their construction.
    void releaseParts() noexcept;
    void configureTriggerSource(int source, vusdo::TriggerType type, vusdo::TriggerSlope slope);
    // Writes a channel filter code through get and set; when it changed,
    // reloads the channel's filters and starts the settling timer.
    template <typename Get, typename Set>
    void changeFilter(uint32_t channel, uint8_t code, uint32_t settling, Get get, Set set);

    std::shared_ptr<AutoFPGASessionHandler> session_;
    std::string devicePath_;
    CalibrationData calibration_;
    DeviceCapabilities capabilities_;
    std::shared_ptr<rocout::RoCoSessionInterface> routeControl_;
    std::string routeDeviceName_;
    UmbraHardwareParts parts_;
    std::unique_ptr<RegisterBusFpgaResources> registerBusResources_;
    std::unique_ptr<vuifw::FIFORegBus> bus_;
    std::unique_ptr<vuifw::SubsystemMap> subsystemMap_;
    vuifw::Context* board_ = nullptr;
    std::unique_ptr<HighLevelVerify> verify_;
    std::unique_ptr<HighLevelCommit> commit_;
    std::unique_ptr<AcquisitionEngine> engine_;
    std::unique_ptr<SynchronizationBlocks> sync_;
    std::unique_ptr<ScopeFpgaSubsystems> scope_;
    bool initialized_ = false;
    std::array<bool, 5> resync_{true, true, true, true, true};
    // The timestamp words of the record being fetched, kept so that fetching
    // record after record allocates nothing (the session lock serialises use).
    std::vector<uint64_t> timestampWords_;
};

}  // namespace vu3710API
