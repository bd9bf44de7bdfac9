// The factory calibration record: bandwidth codes, interleaving offset
// correction and temperature gain constants.
#pragma once

#include <boost/serialization/version.hpp>

#include "codes/DeviceStatusCodes.h"
#include "vuUmbraCalData/FactoryCal/FactoryCalHeader.h"
#include "vuUmbraCalData/types/InterleavingOffsetCorrection.h"
#include "vuUmbraCalData/types/TemperatureGainConstant.h"
#include "vuUmbraCalData/types/VarnBwCalData.h"
#include "vuUmbraCalData/types/tDeviceConfigurationKey.h"

namespace vuUmbraCalData {

// Holds the factory record and stops loading it when its revision does not fit. The header is read
// first because its revision decides whether the remaining bytes can be decoded by this layout.
// UmbraCalData then reads the tables and the correction directly from the members.
class FactoryCalData {
  public:
    static constexpr RevisionRequirement kRevision{3, vucodes::kSoftwareTooNewForHardware,
                                                   vucodes::kHardwareTooNewForSoftware,
                                                   "vuUmbraCalData/FactoryCal/FactoryCalData"};

    FactoryCalData() = default;
    virtual ~FactoryCalData() = default;
    FactoryCalData(const FactoryCalData&) = default;
    FactoryCalData& operator=(const FactoryCalData&) = default;

    // Reads the header, refuses a map this reader cannot read, then the rest.
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& header;
        // Must stay between the two reads. If it raises, the header is already replaced while the
        // members below still hold their earlier values.
        checkRevision(header.revisionInfo, kRevision);
        ar& varnBandwidth& interleavingOffsetCorrection& iocValid& temperatureGain& reserved;
    }

    FactoryCalHeader header;
    VarnBwCalData<tDeviceConfigurationKey> varnBandwidth;
    InterleavingOffsetCorrection interleavingOffsetCorrection;
    // getInterleavingOffsetCorrection() refuses to return the correction while this is false.
    bool iocValid = false;
    TemperatureGainConstant<tDeviceConfigurationKey> temperatureGain;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData

// Stands outside the namespace because the macro specialises a Boost template. serialize ignores
// the class version it receives and relies on the header's revision.
BOOST_CLASS_VERSION(vuUmbraCalData::FactoryCalData, 3)
