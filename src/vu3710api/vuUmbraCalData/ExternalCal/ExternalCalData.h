// The external calibration record: DC path, timebase and frequency response.
#pragma once

#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <string>

#include "codes/DeviceStatusCodes.h"
#include "vuUmbraCalData/ExternalCal/ExternalCalHeader.h"
#include "vuUmbraCalData/ExternalCal/ExternalDcCompAttnCal.h"
#include "vuUmbraCalData/ExternalCal/ExternalEqualizationCal.h"
#include "vuUmbraCalData/ExternalCal/ExternalTimebaseCal.h"

namespace vuUmbraCalData {

// A single serialize serves saving and loading, since operator& writes to an output archive and
// reads from an input one. The order of the members there is therefore the stored layout.
class ExternalCalData {
  public:
    static constexpr RevisionRequirement kRevision{5, vucodes::kSoftwareTooNewForExtCalibrationData,
                                                   vucodes::kExtCalibrationDataTooNewForSoftware,
                                                   "vuUmbraCalData/ExternalCal/ExternalCalData"};

    ExternalCalData() = default;
    // Copies each part; reserved has no parameter and stays default-constructed.
    ExternalCalData(const ExternalCalHeader& headerValue, const ExternalDcCompAttnCal& dcPath,
                    const ExternalTimebaseCal& timebaseValue,
                    const ExternalEqualizationCal& equalizationValue, const std::string& textValue)
        : header(headerValue),
          dcCompAttn(dcPath),
          timebase(timebaseValue),
          equalization(equalizationValue),
          text(textValue) {}
    virtual ~ExternalCalData() = default;
    ExternalCalData(const ExternalCalData&) = default;
    ExternalCalData& operator=(const ExternalCalData&) = default;

    // Reads the header, refuses a map this reader cannot read, then the rest.
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& header;
        // On loading, revisionInfo holds the stored values only after the header is read, and the
        // check must come before the remaining members are parsed with a layout that may not
        // match.
        checkRevision(header.revisionInfo, kRevision);
        // Reordering or inserting a member here shifts everything behind it, so data already
        // stored would no longer load correctly.
        ar& dcCompAttn& timebase& equalization& text& reserved;
    }

    ExternalCalHeader header;
    ExternalDcCompAttnCal dcCompAttn;
    ExternalTimebaseCal timebase;
    ExternalEqualizationCal equalization;
    std::string text;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData

// Boost hands this number to serialize as its version argument, which is ignored there; acceptance
// rests on the header's revisionInfo.
BOOST_CLASS_VERSION(vuUmbraCalData::ExternalCalData, 5)
