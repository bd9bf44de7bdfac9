// The self calibration record: gains and offsets, ADC core offsets and the
// TDC and phase calibration polynomials (constant term first).
#pragma once

#include <boost/serialization/vector.hpp>

#include <vector>

#include "codes/DeviceStatusCodes.h"
#include "vuUmbraCalData/SelfCal/SelfCalHeader.h"
#include "vuUmbraCalData/types/AdcCalData.h"
#include "vuUmbraCalData/types/GainAndOffset.h"
#include "vuUmbraCalData/types/tDeviceConfigurationKey.h"

namespace vuUmbraCalData {

// Holds the self calibration record and stops loading it when its revision does not fit. The
// header is read first, the revision is checked, and the tables and polynomials follow.
// UmbraCalData looks up gains, offsets and ADC core offsets by key, and evaluates each polynomial
// after testing its flag.
class SelfCalData {
  public:
    static constexpr RevisionRequirement kRevision{
        3, vucodes::kSoftwareTooNewForSelfCalibrationData,
        vucodes::kSelfCalibrationDataTooNewForSoftware, "vuUmbraCalData/SelfCal/SelfCalData"};

    SelfCalData() = default;
    SelfCalData(const SelfCalHeader& headerValue,
                const GainAndOffset<tDeviceConfigurationKey>& gainAndOffsetValue,
                const AdcCalData<tDeviceConfigurationKey>& adcCalDataValue,
                const std::vector<double>& tdc, bool tdcValid, const std::vector<double>& phase,
                bool phaseValid, const ReservedField& reservedField)
        : header(headerValue),
          gainAndOffset(gainAndOffsetValue),
          adcCalData(adcCalDataValue),
          tdcCalibration(tdc),
          tdcCalibrationValid(tdcValid),
          phaseCalibration(phase),
          phaseCalibrationValid(phaseValid),
          reserved(reservedField) {}
    virtual ~SelfCalData() = default;
    SelfCalData(const SelfCalData&) = default;
    SelfCalData& operator=(const SelfCalData&) = default;

    // Reads the header, refuses a map this reader cannot read, then the rest.
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& header;
        // Raising here leaves the members below untouched, so a foreign layout is never decoded as
        // gains or coefficients.
        checkRevision(header.revisionInfo, kRevision);
        // Each vector arrives as a count, an item version and raw eight-byte values, directly
        // followed by its flag.
        ar& gainAndOffset& adcCalData& tdcCalibration& tdcCalibrationValid& phaseCalibration&
            phaseCalibrationValid& reserved;
    }

    SelfCalHeader header;
    GainAndOffset<tDeviceConfigurationKey> gainAndOffset;
    AdcCalData<tDeviceConfigurationKey> adcCalData;
    // Evaluated at count * step by evaluateTdcCalibration(). An empty vector would evaluate to 0,
    // so validity is carried by the flag and not by the size.
    std::vector<double> tdcCalibration;
    bool tdcCalibrationValid = false;
    // Evaluated at a position already wrapped into half a period either side of zero, so the
    // coefficients must fit that interval.
    std::vector<double> phaseCalibration;
    bool phaseCalibrationValid = false;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
