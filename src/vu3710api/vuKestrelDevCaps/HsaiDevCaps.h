// What a digitizer's capability object answers: channel count, resolution,
// clock rates, settling constants, bandwidths and allowed settings, and the
// checks of requested settings against them. Operations that the family
// declares but this device does not offer always fail.
#pragma once

#include <cstdint>
#include <vector>

namespace hsaiCommon {

// Abstract interface through which callers read a digitizer's limits and have requested settings
// checked without knowing the device class. The get methods report stored capabilities; the verify
// methods take a request and hand back the value to use, or raise. KestrelDevCaps implements the
// queries and checks on tables that a device class fills through initializeTables(), so that call
// has to come before the others.
class HsaiDevCaps {
  public:
    // Virtual, so that deleting a device's object through this interface runs the derived
    // destructors.
    virtual ~HsaiDevCaps() = default;

    virtual int32_t getModelKind() const = 0;
    virtual int32_t getNumberOfChannels() const = 0;
    virtual int32_t getAdcResolutionBits() const = 0;
    virtual double getOnboardSampleClockRate() const = 0;
    virtual double getFpgaClockRate() const = 0;
    virtual int32_t getOverloadResetWait() const = 0;
    virtual int32_t getCommitTimeout() const = 0;
    virtual int32_t getIntegerParameter() const = 0;
    virtual int32_t getClockSettleTime() const = 0;
    virtual int32_t getSettlingParameter0() const = 0;
    virtual int32_t getSettlingParameter1() const = 0;
    virtual int32_t getSettlingParameter2() const = 0;
    // KestrelDevCaps accepts just the two impedance codes here and raises for 0, where
    // getFullBandwidth would take the default impedance.
    virtual int32_t getImpedanceSettlingParameter(uint32_t impedance) const = 0;
    virtual double getMaximumSampleRate() const = 0;
    virtual double getFullBandwidth(uint32_t impedance) const = 0;
    // The numbered operations keep their place in the interface; KestrelDevCaps raises the
    // not-implemented error from each of them.
    virtual void unsupportedOperation1() const = 0;
    virtual void unsupportedOperation2() const = 0;
    virtual void unsupportedOperation3() const = 0;
    virtual void unsupportedOperation4() const = 0;
    virtual void unsupportedOperation5() const = 0;
    virtual void unsupportedOperation6() const = 0;
    virtual void unsupportedOperation7() const = 0;
    virtual void unsupportedOperation8() const = 0;
    virtual void unsupportedOperation9() const = 0;
    virtual void unsupportedOperation10() const = 0;
    virtual double getTdcClockPeriod() const = 0;
    virtual double getTimebaseAdjustmentResolution() const = 0;
    // In KestrelDevCaps, types 0 and 1 both give the full bandwidth and 3 the limited one; other
    // types raise.
    virtual double getBandwidth(int32_t bandwidthType, int32_t impedance) const = 0;
    virtual std::vector<int32_t> getAllowedBandwidthTypes() const = 0;
    virtual std::vector<int32_t> getAllowedCouplings() const = 0;
    virtual std::vector<int32_t> getAllowedImpedances() const = 0;
    virtual std::vector<double> getAllowedVerticalRanges(int32_t impedance) const = 0;
    virtual void unsupportedOperation11() const = 0;
    virtual void unsupportedOperation12() const = 0;
    virtual void unsupportedOperation13() const = 0;
    virtual void unsupportedOperation14() const = 0;
    // The limit depends on the impedance, so the impedance should be verified first:
    // KestrelDevCaps does not replace 0 by the default here.
    virtual double verifyBandwidth(int32_t impedance, double bandwidth) const = 0;
    virtual uint32_t verifyChannel(uint32_t channel) const = 0;
    virtual void unsupportedOperation15() const = 0;
    // Use the returned value and not the argument: KestrelDevCaps turns 0 into the default
    // impedance, and verifyCoupling does the same for the coupling.
    virtual int32_t verifyImpedance(uint32_t impedance) const = 0;
    virtual int32_t verifyCoupling(uint32_t coupling) const = 0;
    virtual double verifyRangeAdjust(double rangeAdjust) const = 0;
    // The permitted offset can depend on the range, so KestrelDevCaps verifies the range first and
    // may raise the range error before it looks at the offset.
    virtual double verifyVerticalOffset(int32_t impedance, double offset, double range) const = 0;
    virtual double verifyVerticalRange(int32_t impedance, double range) const = 0;
    virtual int32_t verifyTimeout(int32_t timeout) const = 0;
    virtual double verifyExternalClockRate(double rate) const = 0;
    virtual int32_t verifyExternalClockSource(uint32_t source) const = 0;
    virtual double verifyReferenceClockRate(double rate) const = 0;
    virtual int32_t verifyReferenceClockSource(uint32_t source) const = 0;
    virtual int32_t verifyExportedClock(uint32_t clock) const = 0;
    virtual int32_t verifyOutputTerminal(uint32_t terminal) const = 0;
    // KestrelDevCaps knows paths 0 and 1 and raises for others; path 1 also refuses range settings
    // 1 to 3.
    virtual double getOffsetLimit(int32_t path, uint32_t rangeSetting) const = 0;
    virtual int32_t getStageMaximumRangeSetting(int32_t stage) const = 0;
    virtual std::vector<int32_t> getSelectionList0() const = 0;
    virtual std::vector<int32_t> getSelectionList1(int32_t selector) const = 0;
    virtual std::vector<int32_t> getSelectionList2(int32_t selector) const = 0;
    // A device class has to call this from its own constructor, as Umbra1GSpsDevCaps does, since a
    // base constructor cannot reach a derived override.
    virtual void initializeTables() = 0;
};

}  // namespace hsaiCommon
