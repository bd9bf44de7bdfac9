/*
 * Computes dependent channel and clock settings from values that are already coerced. Each rule
 * reads its inputs through reader accessors and writes one result through a writer accessor,
 * keeping no state between calls. The impedance rules share one tolerant comparison, and some
 * write nothing when no case matches.
 */
#include "vu3710API/expert/DeviceCoercions.h"

#include "atat/ranges/DefaultComparison.h"
#include "vu3710API/hardware/Conversion.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"

namespace vu3710API {

namespace {

bool sameImpedance(double impedance, double ohms) {
    // Compares with a tolerance, so an impedance that differs from the constant only by rounding
    // still selects its case.
    return atat::DefaultComparison<double>::equals(impedance, ohms);
}

}  // namespace

int impedanceCode(double impedance) {
    // The capabilities number impedances as the hardware does.
    static_assert(hsaiKestrel::KestrelDevCaps::kImpedance50Ohm == 1 &&
                  hsaiKestrel::KestrelDevCaps::kImpedance1MOhm == 2);
    return impedanceToCode(impedance);
}

void computeMaximumOffset(midt::CoercedReaderAccessor<double>& range,
                          midt::CoercedReaderAccessor<double>& impedance,
                          midt::CoercedWriterAccessor<double>& maximumOffset) {
    if (sameImpedance(impedance.get(), kOneMegaohm)) {
        const double volts = range.get();
        // The limit shrinks as the range grows: a 10 V range gives 250 - 5 = 245 V and a 100 V
        // range gives 200 V. The test is strict, so exactly 1 V still gives 5 V.
        maximumOffset.set(volts > 1.0 ? 250.0 - 0.5 * volts : 5.0);
    } else if (sameImpedance(impedance.get(), kFiftyOhms)) {
        maximumOffset.set(0.0);
    }
}

void computeAllowedVerticalRanges(midt::CoercedReaderAccessor<double>& impedance,
                                  midt::CoercedWriterAccessor<std::vector<double>>& ranges) {
    const double ohms = impedance.get();
    if (sameImpedance(ohms, kOneMegaohm)) {
        ranges.set({0.25, 0.5, 1.0, 2.5, 5.0, 10.0, 25.0, 50.0, 100.0});
    } else if (sameImpedance(ohms, kFiftyOhms)) {
        // The same steps as the first five at 1 MOhm, stopping at 5 V.
        ranges.set({0.25, 0.5, 1.0, 2.5, 5.0});
    }
}

void computeDatapathResolution(midt::CoercedReaderAccessor<bool>& hardwareCalibration,
                               midt::CoercedWriterAccessor<unsigned int>& resolution) {
    resolution.set(hardwareCalibration.get() ? 18u : 14u);
}

void computeAllowedReferenceClockDestinations(
    midt::CoercedReaderAccessor<vusdo::ClockingTerminal>& source,
    midt::CoercedWriterAccessor<std::vector<vusdo::ClockingTerminal>>& destinations) {
    using vusdo::ClockingTerminal;
    // NoSource is in both lists, so leaving the clock unrouted is allowed whatever the source.
    if (source.get() == ClockingTerminal::PxiClk) {
        destinations.set(
            {ClockingTerminal::NoSource, ClockingTerminal::ClkOut, ClockingTerminal::Aux0ClkOut});
    } else {
        destinations.set({ClockingTerminal::NoSource});
    }
}

// Takes no reader, so the delay depends on no other setting, but the node still gets a value.
void computeAnalogDelayForBandwidth(midt::CoercedWriterAccessor<double>& delay) {
    delay.set(0.0);
}

}  // namespace vu3710API
