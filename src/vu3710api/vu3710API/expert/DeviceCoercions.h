// The device's coercion rules, plain functions over accessors that the device
// expert runs through builder adapters: the per-channel maximum offset,
// allowed vertical ranges and datapath resolution, the reference clock
// destinations and the analog delay; and the impedance code the bandwidth
// builders ask the capabilities with.
#pragma once

#include <vector>

#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vu3710API {

// The impedances a channel can take, in ohms.
inline constexpr double kFiftyOhms = 50.0;
inline constexpr double kOneMegaohm = 1000000.0;

// 1 (50 ohms) for an impedance equal to 50 ohms within a relative 1e-12,
// else 2 (1 MOhm).
int impedanceCode(double impedance);

// 1 MOhm: 250 - range / 2 above a 1 V range, else 5 V; 50 ohms: 0 V; any
// other impedance leaves the node as it is.
void computeMaximumOffset(midt::CoercedReaderAccessor<double>& range,
                          midt::CoercedReaderAccessor<double>& impedance,
                          midt::CoercedWriterAccessor<double>& maximumOffset);

// 1 MOhm: 0.25 V to 100 V; 50 ohms: 0.25 V to 5 V; any other impedance leaves
// the node as it is.
void computeAllowedVerticalRanges(midt::CoercedReaderAccessor<double>& impedance,
                                  midt::CoercedWriterAccessor<std::vector<double>>& ranges);

// 18 bits with hardware calibration, 14 without.
void computeDatapathResolution(midt::CoercedReaderAccessor<bool>& hardwareCalibration,
                               midt::CoercedWriterAccessor<unsigned int>& resolution);

// From the PXI clock the reference clock may also go to clock out and AUX 0
// clock out; from any other source it goes nowhere.
void computeAllowedReferenceClockDestinations(
    midt::CoercedReaderAccessor<vusdo::ClockingTerminal>& source,
    midt::CoercedWriterAccessor<std::vector<vusdo::ClockingTerminal>>& destinations);

// The device's front end adds no bandwidth-dependent delay: always 0.
void computeAnalogDelayForBandwidth(midt::CoercedWriterAccessor<double>& delay);

}  // namespace vu3710API
