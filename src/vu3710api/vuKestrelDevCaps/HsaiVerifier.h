// The checks of requested settings against a digitizer's capabilities, for
// callers that only verify (channel settings, clock settings).
#pragma once

#include <cstdint>

namespace hsaiCommon {

// Narrow interface for code that checks settings but reads no capabilities. Its methods have the
// same signatures as their counterparts in HsaiDevCaps, so a class derived from both can override
// both with one definition. A signature changed in one interface must be changed in the other too,
// or that single definition no longer serves both.
class HsaiVerifier {
  public:
    virtual ~HsaiVerifier() = default;

    virtual double verifyBandwidth(int32_t impedance, double bandwidth) const = 0;
    virtual uint32_t verifyChannel(uint32_t channel) const = 0;
    virtual void unsupportedOperation15() const = 0;
    virtual int32_t verifyImpedance(uint32_t impedance) const = 0;
    virtual int32_t verifyCoupling(uint32_t coupling) const = 0;
    virtual double verifyRangeAdjust(double rangeAdjust) const = 0;
    virtual double verifyVerticalRange(int32_t impedance, double range) const = 0;
    // Offset and range are both doubles, so swapped arguments compile without an error; the offset
    // comes first.
    virtual double verifyVerticalOffset(int32_t impedance, double offset, double range) const = 0;
    virtual int32_t verifyTimeout(int32_t timeout) const = 0;
    virtual double verifyExternalClockRate(double rate) const = 0;
    virtual double verifyReferenceClockRate(double rate) const = 0;
    virtual int32_t verifyExternalClockSource(uint32_t source) const = 0;
    virtual int32_t verifyReferenceClockSource(uint32_t source) const = 0;
    virtual int32_t verifyExportedClock(uint32_t clock) const = 0;
    virtual int32_t verifyOutputTerminal(uint32_t terminal) const = 0;
};

}  // namespace hsaiCommon
