// A device without a module: every configuration is accepted and ignored,
// status queries give the fixed answers of a healthy device, and a fetch fills
// the caller's buffers with generated waveforms (a sine on even channels, a
// square wave on odd channels, with uniform noise) and plausible timing. The
// noise and each record's phase and trigger offset are drawn from the
// device's own random generator (the minimal standard generator,
// std::minstd_rand), one per device and so one per session, started from
// kRandomSeed (1) when the device is made: a session's signal depends on
// nothing but its own calls, and the program's rand() is left alone.
// Its records are triggered at once, unless the reference trigger
// waits, as on a module: with a software trigger each record of an initiated
// acquisition waits for a software reference trigger (kind 2), and with an
// edge or hysteresis trigger whose level the channel's waveform never crosses
// no record comes (an auto trigger never waits). The device model
// (UmbraSimulated) adds its own operations.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class SimulatedDevice : public virtual HardwareInterface {
  public:
    // The waveforms of the simulated channels.
    class WaveformGenerator {
      public:
        explicit WaveformGenerator(uint32_t channelCount);

        void setSignal(int32_t resolutionBits, double noiseLevel) noexcept;
        void setSampleRate(double samplesPerSecond) noexcept { sampleRate_ = samplesPerSecond; }
        void setRecordShape(uint64_t recordLength, uint64_t pretriggerSamples) noexcept;
        void setRandomTriggerOffset(bool random) noexcept { randomTriggerOffset_ = random; }
        // Range and offset of a channel (out of range: std::out_of_range).
        void setChannelScaling(int32_t channel, double range, double offset);
        // Forgets the last record and restarts every channel at time 0.
        void resetPositions() noexcept;
        // Starts the random generator again from seed.
        void restartRandom(uint32_t seed) noexcept;
        // Whether the channel's codes (32-bit, as generated) cross level,
        // rising or falling.
        bool crosses(uint32_t channel, int64_t level, bool rising) const noexcept;

        struct InitialX {
            double absolute = 0.0;
            double relative = 0.0;
        };
        // Writes count samples of channel `channel` of record into
        // destination in the data type's form (other types write nothing).
        InitialX generate(uint32_t channel, uint64_t record, uint64_t count, int64_t start,
                          FetchRelativeTo relativeTo, FetchDataType dataType, void* destination);

      private:
        struct ChannelScaling {
            double range = 0.0;
            double offset = 0.0;
        };
        struct RecordDraws {
            double phase;
            double triggerOffset;
        };
        // The random phase and trigger offset of a record, shared by its channels.
        RecordDraws drawRecordOffsets(uint64_t record);
        // The generator's next number over 2147483647, in (0, 1).
        double draw() noexcept;

        uint32_t channelCount_;
        int32_t resolutionBits_ = 0;
        double noiseLevel_ = 0.0;
        double sampleRate_ = 0.0;
        uint64_t recordLength_ = 0;
        uint64_t pretriggerSamples_ = 0;
        bool randomTriggerOffset_ = false;
        uint64_t lastRecord_ = ~uint64_t{0};
        double phase_ = 0.0;
        double triggerOffset_ = 0.0;
        std::vector<ChannelScaling> scaling_;
        std::vector<double> positions_;
        std::minstd_rand random_;
    };

    // The seed every device's random generator starts from.
    static constexpr uint32_t kRandomSeed = 1;

    explicit SimulatedDevice(uint32_t channelCount = 2);
    ~SimulatedDevice() override = default;

    // Starts the device's random generator again from seed: the draws that
    // follow are those of a device made with that seed (a test's way to have
    // the same signal again).
    void restartRandom(uint32_t seed) noexcept { generator_.restartRandom(seed); }

    double readTdcMeasurement(uint32_t) override { return 0.0; }
    void configureLockstepGenerator(uint32_t, uint32_t) override {}
    void resetLockstepGenerator(uint32_t, int32_t) override {}
    void measureTdcAfterSettling() override {}
    void setTdcParameter() override {}
    void sendSyncPulse() override {}
    void configureTriggerSync(bool, bool, bool, bool) override {}
    double adjustTimebase(bool, double) override { return 0.0; }
    void adjustCoarseTimebase(uint32_t) override {}
    double getTimebaseAdjustment() override { return 0.0; }
    void adjustReferenceTriggers(uint64_t, const std::vector<int64_t>&, int32_t) override {}
    double computeTriggerTimeOffset(uint64_t, int32_t, bool& valid) override {
        valid = false;
        return 0.0;
    }
    bool hasPendingChanges() override { return true; }

    void configureChannel(int32_t channel, int32_t unusedA, int32_t unusedB, double impedance,
                          double range, double offset) override;
    void getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) override;
    void configureAnalogTrigger(uint8_t channel, int32_t triggerType, uint64_t highLevelWord,
                                uint64_t lowLevelWord, uint8_t highResolution,
                                int32_t slopeOrWindowMode, int32_t autoTrigger,
                                uint32_t longWaitTime, uint32_t shortWaitTime,
                                int32_t coupling) override;
    void setTriggerTiming(uint64_t, uint64_t) override {}
    void setTriggerDelay(uint64_t) override {}
    void commitClockSettings(int32_t, int32_t, double, double) override {}
    void setReferenceClockExport(int32_t) override {}
    void setDecimationFactor(int32_t) override {}
    void setCalibrationSignal(CalSignal) override {}
    void configureTriggerSource0(TriggerType, TriggerSlope) override {}
    void configureTriggerSource1(TriggerType, TriggerSlope) override {}
    void configureTriggerSource2(TriggerType, TriggerSlope) override {}
    void setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                 double noiseLevel) override;
    void initiateAcquisition() override;
    void abortAcquisition() override {}
    double readTemperature() override { return 25.0; }
    uint32_t getNumberOfChannels() override { return 2; }
    // 1 610 612 736 bytes of acquisition memory.
    uint64_t getHardwareTraits() override { return 0x60000000; }
    uint64_t readDatapathStatus() override { return 0; }
    uint32_t constantQueryA() override { return 0; }
    uint8_t readChannelOverloadMask() override { return 0; }
    bool isPllLocked() override { return true; }
    void getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3, bool& flag4,
                              bool& flag5) override;
    // Kind 2, the reference trigger, triggers the next waiting record.
    void sendSoftwareTrigger(int32_t kind) override;
    // gain = range * 0.5, times 1.25 without digital correction; offset 0.
    void getScalingCoefficients(uint32_t channel, int32_t coupling, uint32_t ignored,
                                bool digitalCorrection, double& gain, double& offset,
                                double impedance, double range, double verticalOffset,
                                double bandwidth, double digitalRangeAdjust) override;
    // Complete when every record is triggered.
    bool getAcquisitionStatus() override { return triggeredRecords() >= records_; }
    void configureFetchFifo(uint32_t) override {}
    // Generates the context's channels; the time-out is not used.
    void fetch(FetchContext& context, int32_t timeoutMs) override;
    // The span the fetch resolves, refused as there; the generated record
    // never fails its fetch afterwards.
    bool settleFetch(FetchContext& context, int32_t timeoutMs) override;
    // The span the fetch resolves, refused as there.
    void checkFetchWindow(FetchContext& context) override;
    // The span the fetch resolves (resolveFetchSpan).
    uint64_t fetchWindowSize(FetchContext& context) override;
    void configureAcquisition(uint64_t records, uint64_t recordLength, uint64_t pretriggerSamples,
                              bool mustFitInMemory, uint32_t enabledChannelMask,
                              uint64_t recordPadding) override;
    uint64_t getRecordStatus() override { return triggeredRecords(); }
    // The samples a fetch from relativeTo and offset (the read pointer
    // added) would deliver of the complete record, to its last: the window
    // resolveFetchSpan gives, 0 where it refuses the start; none (and not
    // valid) for a record still waiting for its trigger.
    uint64_t getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                 const FetchParameters& parameters, bool& valid) override;
    bool readTriggerStatus() override { return false; }
    bool isHardwareConfigured() override { return true; }
    // A zero divisor (records, record length plus padding, a sample width
    // below 8 bits or a channel count of 0) is refused with 0xBFFA0010.
    void calculateSettings(uint64_t records, uint64_t pretriggerSamples, uint64_t recordLength,
                           uint32_t channelCount, uint64_t recordPadding, int32_t sampleWidthBits,
                           uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                           uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) override;
    void reinitialize() override {}
    void unconfigure() override {}
    uint32_t constantQueryB() override { return 1; }
    void setProbeCompensationEnabled(bool) override {}
    uint32_t constantQueryC() override { return 0; }
    std::string getDeviceInformation() override { return "Not Available"; }

  protected:
    WaveformGenerator& generator() noexcept { return generator_; }
    // Whether record, one of the acquisition's, still waits for its trigger.
    bool awaitsTrigger(uint64_t record) const noexcept {
        return record >= triggeredRecords() && record < records_;
    }

    // The acquisition as configured: every record complete.
    struct RecordShape {
        uint64_t records = 0;
        uint64_t recordLength = 0;
        uint64_t pretriggerSamples = 0;
        bool operator==(const RecordShape&) const = default;
    };
    // One record's window a fetch asks for: its reference point (the read
    // pointer read as the start), the offset from it (the read pointer's
    // position added), the samples asked for and the record's length (0:
    // not bounded).
    struct FetchRequest {
        uint64_t record = 0;
        FetchRelativeTo relativeTo{};
        int64_t startPosition = 0;
        uint64_t sampleCount = 0;
        uint64_t recordLength = 0;
        bool operator==(const FetchRequest&) const = default;
    };
    // The record's first sample a fetch of request starts at and the samples
    // it gets. Here the whole requested count from the start position (its
    // reference point's sample of the record plus the offset, at least 0); a
    // device model refuses or cuts windows the way its real fetch does.
    struct FetchSpan {
        uint64_t firstSample = 0;
        uint64_t sampleCount = 0;
    };
    virtual FetchSpan resolveFetchSpan(const FetchRequest& request, const RecordShape& shape);
    // The span a fetch of the context resolves, of the acquisition as configured.
    FetchSpan spanOf(FetchContext& context);

  private:
    // The reference trigger as configured.
    struct ReferenceTrigger {
        int32_t type = static_cast<int32_t>(TriggerType::Immediate);
        uint32_t channel = 0;
        int64_t highCode = 0;
        int64_t lowCode = 0;
        bool rising = true;
        bool autoTrigger = false;
    };

    // The records of the acquisition triggered so far, the first ones.
    uint64_t triggeredRecords() const noexcept;
    // Whether the records of an acquisition initiated now would wait for a
    // level their trigger channel never crosses.
    bool levelNeverCrossed() const noexcept;

    intptr_t simulationValue_ = -1;
    uint64_t records_ = 0;
    uint64_t recordLength_ = 0;
    uint64_t pretriggerSamples_ = 0;
    ReferenceTrigger trigger_;
    bool neverTriggered_ = false;    // decided at the last initiate
    uint64_t softwareTriggers_ = 0;  // since the last initiate
    // The count getAvailableSamples gave last, with the request and the
    // acquisition's shape it came from: a poll asking the same of the same
    // acquisition is answered with it, any other request works it out anew.
    struct AvailableCount {
        bool known = false;
        FetchRequest request;
        RecordShape shape;
        uint64_t samples = 0;
    };
    AvailableCount lastAvailable_;
    WaveformGenerator generator_;
};

}  // namespace vusdo
