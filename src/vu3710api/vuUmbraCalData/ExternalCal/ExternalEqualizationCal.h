// External calibration of the frequency response: analog responses and
// equalization filters.
#pragma once

#include "vuUmbraCalData/types/AdjustmentInfo.h"
#include "vuUmbraCalData/types/AnalogResponse.h"
#include "vuUmbraCalData/types/EqualizationFilter.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/VerificationInfo.h"
#include "vuUmbraCalData/types/tDeviceConfigurationKey.h"

namespace vuUmbraCalData {

// Keeps the measured responses and the filters for the frequency response in two tables keyed by
// device configuration. serialize streams them between the adjustment data and the reserved field,
// and UmbraCalData takes single filters from the second table.
class ExternalEqualizationCal {
  public:
    ExternalEqualizationCal() = default;
    ExternalEqualizationCal(const VerificationInfo& verificationInfo,
                            const AdjustmentInfo& adjustmentInfo,
                            const AnalogResponse<tDeviceConfigurationKey>& responses,
                            const EqualizationFilter<tDeviceConfigurationKey>& filters,
                            const ReservedField& reservedField)
        : verification(verificationInfo),
          adjustment(adjustmentInfo),
          analogResponse(responses),
          equalizationFilter(filters),
          reserved(reservedField) {}
    virtual ~ExternalEqualizationCal() = default;
    ExternalEqualizationCal(const ExternalEqualizationCal&) = default;
    ExternalEqualizationCal& operator=(const ExternalEqualizationCal&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The responses must be read before the filters even by a caller that wants filters alone,
        // because the archive is read strictly forward.
        ar& verification& adjustment& analogResponse& equalizationFilter& reserved;
    }

    VerificationInfo verification;
    AdjustmentInfo adjustment;
    AnalogResponse<tDeviceConfigurationKey> analogResponse;
    // getEqualizationFilter() builds the key from channel, impedance, bandwidth setting and range,
    // so a filter must exist for the exact combination asked for.
    EqualizationFilter<tDeviceConfigurationKey> equalizationFilter;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
