// The capabilities of the Kestrel digitizer family: every table and constant
// the configuration code needs, the checks of requested settings against
// them, and the coercions of requested values onto the device's discrete
// settings. A variant fills the tables in initializeTables; afterwards the
// object never changes, so any thread may use it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "vuKestrelDevCaps/HsaiDevCaps.h"
#include "vuKestrelDevCaps/HsaiVerifier.h"

namespace hsaiKestrel {

class KestrelDevCaps : public hsaiCommon::HsaiDevCaps, public hsaiCommon::HsaiVerifier {
  public:
    // Setting codes.
    static constexpr int32_t kImpedance50Ohm = 1;
    static constexpr int32_t kImpedance1MOhm = 2;
    static constexpr int32_t kBandwidthSettingLimited = 0;
    static constexpr int32_t kBandwidthSettingFull = 1;

    KestrelDevCaps() = default;
    KestrelDevCaps(const KestrelDevCaps&) = delete;
    KestrelDevCaps& operator=(const KestrelDevCaps&) = delete;
    ~KestrelDevCaps() override = default;

    int32_t getModelKind() const override { return modelKind; }
    int32_t getNumberOfChannels() const override { return numberOfChannels; }
    int32_t getAdcResolutionBits() const override { return adcResolutionBits; }
    double getOnboardSampleClockRate() const override { return onboardSampleClockRate; }
    double getFpgaClockRate() const override { return fpgaClockRate; }
    int32_t getOverloadResetWait() const override { return overloadResetWait; }
    int32_t getCommitTimeout() const override { return commitTimeout; }
    int32_t getIntegerParameter() const override { return integerParameter; }
    int32_t getClockSettleTime() const override { return clockSettleTime; }
    int32_t getSettlingParameter0() const override { return settlingParameter0; }
    int32_t getSettlingParameter1() const override { return settlingParameter1; }
    int32_t getSettlingParameter2() const override { return settlingParameter2; }
    int32_t getImpedanceSettlingParameter(uint32_t impedance) const override;
    double getMaximumSampleRate() const override { return maximumSampleRate; }
    // The full bandwidth at an impedance; 0 stands for the default (1 MOhm).
    double getFullBandwidth(uint32_t impedance) const override;
    void unsupportedOperation1() const override;
    void unsupportedOperation2() const override;
    void unsupportedOperation3() const override;
    void unsupportedOperation4() const override;
    void unsupportedOperation5() const override;
    void unsupportedOperation6() const override;
    void unsupportedOperation7() const override;
    void unsupportedOperation8() const override;
    void unsupportedOperation9() const override;
    void unsupportedOperation10() const override;
    double getTdcClockPeriod() const override { return tdcClockPeriod; }
    double getTimebaseAdjustmentResolution() const override { return timebaseAdjustmentResolution; }
    // Types 0 and 1 are the full bandwidth, 3 the 150 MHz limit.
    double getBandwidth(int32_t bandwidthType, int32_t impedance) const override;
    std::vector<int32_t> getAllowedBandwidthTypes() const override { return {3, 1}; }
    std::vector<int32_t> getAllowedCouplings() const override { return allowedCouplings; }
    std::vector<int32_t> getAllowedImpedances() const override { return allowedImpedances; }
    // The range voltages up to the impedance's largest range (50 Ohm for
    // impedance 1, 1 MOhm for any other value).
    std::vector<double> getAllowedVerticalRanges(int32_t impedance) const override;
    void unsupportedOperation11() const override;
    void unsupportedOperation12() const override;
    void unsupportedOperation13() const override;
    void unsupportedOperation14() const override;
    double verifyBandwidth(int32_t impedance, double bandwidth) const override;
    uint32_t verifyChannel(uint32_t channel) const override;
    void unsupportedOperation15() const override;
    int32_t verifyImpedance(uint32_t impedance) const override;
    int32_t verifyCoupling(uint32_t coupling) const override;
    double verifyRangeAdjust(double rangeAdjust) const override;
    double verifyVerticalOffset(int32_t impedance, double offset, double range) const override;
    double verifyVerticalRange(int32_t impedance, double range) const override;
    int32_t verifyTimeout(int32_t timeout) const override;
    double verifyExternalClockRate(double rate) const override;
    int32_t verifyExternalClockSource(uint32_t source) const override;
    double verifyReferenceClockRate(double rate) const override;
    int32_t verifyReferenceClockSource(uint32_t source) const override;
    int32_t verifyExportedClock(uint32_t clock) const override;
    int32_t verifyOutputTerminal(uint32_t terminal) const override;
    // Path 0 is the primary front-end path, path 1 the 1 MOhm offset path.
    double getOffsetLimit(int32_t path, uint32_t rangeSetting) const override;
    int32_t getStageMaximumRangeSetting(int32_t stage) const override;
    std::vector<int32_t> getSelectionList0() const override { return {0, 1}; }
    std::vector<int32_t> getSelectionList1(int32_t selector) const override;
    std::vector<int32_t> getSelectionList2(int32_t selector) const override;

    int32_t getSettlingStartValue() const { return settlingStartValue; }
    int32_t getOnboardRefPhaseDacSettleTime() const { return onboardRefPhaseDacSettleTime; }
    int32_t getHardwareInitParameter() const { return hardwareInitParameter; }
    bool getFrontEndControlFlag() const { return frontEndControlFlag; }
    int32_t getOnboardSampleClockParameter() const { return onboardSampleClockParameter; }
    int32_t getTimebaseAdjustmentScale() const { return timebaseAdjustmentScale; }
    uint16_t getClockSettingsTailParameter() const { return clockSettingsTailParameter; }
    int32_t getExternalRefClockParameter() const { return externalRefClockParameter; }
    int32_t getOnboardRefClockParameter() const { return onboardRefClockParameter; }
    int32_t getExternalSampleClockParameter() const { return externalSampleClockParameter; }
    int32_t getExternalRefPhaseDacCode() const { return externalRefPhaseDacCode; }
    int32_t getDefaultOnboardPhaseDacCode() const { return defaultOnboardPhaseDacCode; }
    double getIoConnectorAnalogDelay() const { return ioConnectorAnalogDelay; }

    // The smallest range setting whose full scale reaches the request (or
    // lies within 1e-8 below it); requests up to the smallest range give the
    // first setting. Above the largest range, or NaN, fails with 0xBFFA8320.
    int32_t getVerticalRangeSetting(double range) const;
    // The bandwidth setting (0 limited, 1 full) for a requested bandwidth at
    // an impedance: the first whose bandwidth exceeds or is within 1e-8 of
    // the request. Above every bandwidth, NaN or an unknown impedance fails
    // with 0xBFFA831F and the list of valid settings.
    int32_t getBandwidthSetting(int32_t impedance, double bandwidth) const;
    // 1 when the offset's magnitude is beyond what the primary path covers at
    // the range setting, else 0.
    int32_t isOffsetBeyondRangeLimit(int32_t rangeSetting, double offset) const;
    // Fails with 0xBFFA835B unless the onboard sample clock runs with an
    // external or PXI reference and the phase DAC is enabled.
    void checkPhaseDacUsable(int32_t sampleClockState, int32_t referenceSourceState,
                             bool phaseDacEnabled) const;

  protected:
    int32_t modelKind = 0;
    int32_t numberOfChannels = 0;
    int32_t adcResolutionBits = 0;
    std::map<int32_t, double> rangeVolts;
    double maxRange50Ohm = 0.0;
    double maxRange1MOhm = 0.0;
    int32_t rangeSettingCount = 0;
    std::vector<int32_t> allowedCouplings;
    int32_t defaultCoupling = 0;
    std::vector<int32_t> allowedImpedances;
    int32_t defaultImpedance = 0;
    std::map<int32_t, double> bandwidths50Ohm;
    std::map<int32_t, double> bandwidths1MOhm;
    double fullBandwidth50Ohm = 0.0;
    double fullBandwidth1MOhm = 0.0;
    double minOffset50Ohm = 0.0;
    double maxOffset50Ohm = 0.0;
    std::map<int32_t, double> minOffset1MOhm;
    std::map<int32_t, double> maxOffset1MOhm;
    std::map<int32_t, double> primaryPathOffsetLimit;
    double minReferenceClockRate = 0.0;
    double maxReferenceClockRate = 0.0;
    std::vector<int32_t> allowedReferenceClockSources;
    std::vector<int32_t> allowedExternalClockSources;
    double minExternalClockRate = 0.0;
    double maxExternalClockRate = 0.0;
    double onboardSampleClockRate = 0.0;
    double fpgaClockRate = 0.0;
    std::vector<int32_t> allowedExportedClocks;
    std::vector<int32_t> allowedOutputTerminals;
    std::array<uint16_t, 10> dacCodeLimits{};
    int32_t clockSettleTime = 0;
    int32_t onboardRefPhaseDacSettleTime = 0;
    int32_t overloadResetWait = 0;
    int32_t settlingParameter0 = 0;
    int32_t settlingParameter1 = 0;
    int32_t settlingParameter2 = 0;
    std::map<int32_t, int32_t> impedanceSettlingParameter;
    int32_t hardwareInitParameter = 0;
    int32_t settlingConstant1 = 0;
    int32_t settlingConstant2 = 0;
    int32_t settlingStartValue = 0;
    double maximumSampleRate = 0.0;
    int32_t commitTimeout = 0;
    int32_t integerParameter = 0;
    double tdcClockPeriod = 0.0;
    double timebaseAdjustmentResolution = 0.0;
    double ioConnectorAnalogDelay = 0.0;
    bool frontEndControlFlag = false;
    uint16_t auxClockWord = 0;
    int32_t onboardSampleClockParameter = 0;
    int32_t timebaseAdjustmentScale = 0;
    uint16_t clockSettingsTailParameter = 0;
    int32_t externalRefClockParameter = 0;
    int32_t onboardRefClockParameter = 0;
    int32_t externalSampleClockParameter = 0;
    int32_t externalRefPhaseDacCode = 0;
    int32_t defaultOnboardPhaseDacCode = 0;

  private:
    // The bandwidth map of an impedance, or an empty one for another value.
    std::map<int32_t, double> bandwidthsOf(int32_t impedance) const;
};

}  // namespace hsaiKestrel
