// The abstract device through which everything above the hardware reaches it:
// the commit builders, the session's actions and read-only hardware
// attributes, and the synchronisation client. The real and the simulated
// device implement it; callers never learn which one they hold. The interface
// carries no lock: every caller is serialised by the scope session's mutex.
// Every operation reports a failure by throwing vuerr::Exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vusdo/hardware/SynchronizationInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// One fetch of one group of channels of one record (the acquisition engine's).
class FetchContext;
struct FetchParameters;

class HardwareInterface : public SynchronizationInterface {
  public:
    ~HardwareInterface() override = default;

    // Hands one channel's input settings to the device; the two integer
    // settings are read by neither device.
    virtual void configureChannel(int32_t channel, int32_t unusedA, int32_t unusedB,
                                  double impedance, double range, double offset) = 0;
    // Appends the trigger types the device supports.
    virtual void getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) = 0;
    // Programs the reference (analog) trigger. The level words are the signed
    // level codes multiplied by 2^32 - 1; slopeOrWindowMode is the slope code,
    // or the window code of a window trigger; autoTrigger is the trigger
    // modifier (2: auto trigger); the wait times are in FPGA clocks.
    virtual void configureAnalogTrigger(uint8_t channel, int32_t triggerType,
                                        uint64_t highLevelWord, uint64_t lowLevelWord,
                                        uint8_t highResolution, int32_t slopeOrWindowMode,
                                        int32_t autoTrigger, uint32_t longWaitTime,
                                        uint32_t shortWaitTime, int32_t coupling) = 0;
    // The start-to-reference and reference-to-reference holdoffs, in FPGA clocks.
    virtual void setTriggerTiming(uint64_t startToReference, uint64_t referenceToReference) = 0;
    virtual void setTriggerDelay(uint64_t delay) = 0;
    // Sources are clocking terminal values; rates in Hz.
    virtual void commitClockSettings(int32_t referenceClockSource, int32_t sampleClockSource,
                                     double referenceClockRate, double sampleClockRate) = 0;
    // Exports the reference clock to a clocking terminal, or stops exporting
    // it for terminal 1 (no source).
    virtual void setReferenceClockExport(int32_t terminal) = 0;
    virtual void setDecimationFactor(int32_t factor) = 0;
    virtual void setCalibrationSignal(CalSignal signal) = 0;
    // The start trigger's, the advance trigger's and the arm-reference
    // trigger's source, from the trigger type and slope.
    virtual void configureTriggerSource0(TriggerType type, TriggerSlope slope) = 0;
    virtual void configureTriggerSource1(TriggerType type, TriggerSlope slope) = 0;
    virtual void configureTriggerSource2(TriggerType type, TriggerSlope slope) = 0;
    // Resolution bits, onboard memory size and noise level of a simulated
    // device; the real device ignores them.
    virtual void setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                         double noiseLevel) = 0;
    virtual void initiateAcquisition() = 0;
    // Stops the acquisition and waits for the engine to report done.
    virtual void abortAcquisition() = 0;
    virtual double readTemperature() = 0;
    virtual uint32_t getNumberOfChannels() = 0;
    // The onboard acquisition memory size in bytes.
    virtual uint64_t getHardwareTraits() = 0;
    // The datapath's time count.
    virtual uint64_t readDatapathStatus() = 0;
    // A constant answer whose role the device gives no sign of.
    virtual uint32_t constantQueryA() = 0;
    // One overload bit per channel.
    virtual uint8_t readChannelOverloadMask() = 0;
    virtual bool isPllLocked() = 0;
    // Six device status flags, among them: the clocking status reports a
    // fault (flag0), the PLL is unlocked (flag1), a DC-power fault (flag3), a
    // channel is overloaded (flag4).
    virtual void getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3,
                                      bool& flag4, bool& flag5) = 0;
    virtual void sendSoftwareTrigger(int32_t kind) = 0;
    // A channel's scaling gain and offset from its settings.
    virtual void getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t ignored,
                                        bool digitalCorrection, double& gain, double& offset,
                                        double impedance, double range, double verticalOffset,
                                        double bandwidth, double digitalRangeAdjust) = 0;
    // True when the acquisition is done.
    virtual bool getAcquisitionStatus() = 0;
    virtual void configureFetchFifo(uint32_t depthInBytes) = 0;
    // Fetches one group of channels of one record into the context.
    virtual void fetch(FetchContext& context, int32_t timeoutMs) = 0;
    // Decides, before any sample of the context is transferred, every
    // refusal its fetch gives before its transfer (its record awaited up to
    // the time-out, its window against the record, its timestamps), by the
    // code its fetch runs; reads no sample and moves no read pointer.
    // True when its fetch can still fail once the transfer began. A device
    // without it leaves every refusal to the fetch (true).
    virtual bool settleFetch(FetchContext& context, int32_t timeoutMs);
    // Refuses, without waiting for anything, what the fetch of context
    // refuses of its window whatever the record's progress: the window
    // against the record written to its end (fetchWindowSize's rule), a
    // start before the record or more than one past it among them. The
    // session asks it of every context before it settles any. A device
    // without it leaves these refusals to settleFetch (nothing refused).
    virtual void checkFetchWindow(FetchContext& context);
    // The samples the fetch of context delivers once its record is written to
    // its end, from the window that fetch computes, refused as that fetch
    // refuses it; reads no sample and moves no read pointer. A device without
    // it refuses (0xBFFA0011).
    virtual uint64_t fetchWindowSize(FetchContext& context);
    // recordLength is pretrigger plus posttrigger samples; mustFitInMemory is
    // the inverse of the allow-more-records-than-memory setting.
    virtual void configureAcquisition(uint64_t records, uint64_t recordLength,
                                      uint64_t pretriggerSamples, bool mustFitInMemory,
                                      uint32_t enabledChannelMask, uint64_t recordPadding) = 0;
    // The number of records acquired.
    virtual uint64_t getRecordStatus() = 0;
    // The record's samples a fetch with these parameters, relativeTo and
    // offset (the read pointer already added) would still deliver: those
    // written from the fetch's first sample to the record's last, placed as
    // the fetch places them (the record's length, the residual trigger
    // delay), 0 where the fetch refuses its start; valid tells whether the
    // record has started (the engine has come to it and it awaits its
    // trigger no longer): a record not started gives 0.
    virtual uint64_t getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                         const FetchParameters& parameters, bool& valid) = 0;
    virtual bool readTriggerStatus() = 0;
    // False asks the caller to reinitialise the device.
    virtual bool isHardwareConfigured() = 0;
    // The acquisition settings for `records` records of `recordLength`
    // samples: maxSamplesPerChannel for that many records, maxRecords for that
    // record size, and the samples per record and pretrigger samples as
    // acquired.
    virtual void calculateSettings(uint64_t records, uint64_t pretriggerSamples,
                                   uint64_t recordLength, uint32_t channelCount,
                                   uint64_t recordPadding, int32_t sampleWidthBits,
                                   uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                                   uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) = 0;
    // Rebuilds the configuration and acquisition machinery after a fresh
    // bitfile download.
    virtual void reinitialize() = 0;
    // Returns the acquisition engine to the unconfigured state.
    virtual void unconfigure() = 0;
    virtual uint32_t constantQueryB() = 0;
    virtual void setProbeCompensationEnabled(bool enabled) = 0;
    virtual uint32_t constantQueryC() = 0;
    // Not supported by this device (0xBFFA0011).
    virtual void notSupportedB() = 0;
    virtual std::string getDeviceInformation() = 0;
    // Told after the session released every route it made (true).
    virtual void routesReleased(bool allReleased) { (void)allReleased; }
};

}  // namespace vusdo
