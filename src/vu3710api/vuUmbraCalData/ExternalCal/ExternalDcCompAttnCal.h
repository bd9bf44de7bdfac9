// External calibration of the DC path: front-end AC DAC codes, calibration-DAC
// and offset-DAC gain/offset pairs.
#pragma once

#include "vuUmbraCalData/types/AdjustmentInfo.h"
#include "vuUmbraCalData/types/CalDacCalData.h"
#include "vuUmbraCalData/types/OffsetDacCalData.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/VarnAcDacCode.h"
#include "vuUmbraCalData/types/VerificationInfo.h"
#include "vuUmbraCalData/types/tDeviceConfigurationKey.h"

namespace vuUmbraCalData {

// Groups the keyed tables that correct the DC path with the verification and adjustment data
// stored beside them. serialize hands the members to the archive in a fixed order. UmbraCalData
// then finds entries in the AC DAC and offset-DAC tables by device configuration key.
class ExternalDcCompAttnCal {
  public:
    ExternalDcCompAttnCal() = default;
    ExternalDcCompAttnCal(const VerificationInfo& verificationInfo,
                          const AdjustmentInfo& adjustmentInfo,
                          const VarnAcDacCode<tDeviceConfigurationKey>& acDacCodes,
                          const CalDacCalData<tDeviceConfigurationKey>& calDacData,
                          const OffsetDacCalData<tDeviceConfigurationKey>& offsetDacData,
                          const ReservedField& reservedField)
        : verification(verificationInfo),
          adjustment(adjustmentInfo),
          varnAcDacCode(acDacCodes),
          calDac(calDacData),
          offsetDac(offsetDacData),
          reserved(reservedField) {}
    virtual ~ExternalDcCompAttnCal() = default;
    ExternalDcCompAttnCal(const ExternalDcCompAttnCal&) = default;
    ExternalDcCompAttnCal& operator=(const ExternalDcCompAttnCal&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // Members are told apart by position alone, so the order must match the one the blob was
        // written in.
        ar& verification& adjustment& varnAcDacCode& calDac& offsetDac& reserved;
    }

    VerificationInfo verification;
    AdjustmentInfo adjustment;
    // getVarnAcDacCode() looks this up by channel and front-end stage, so neighbouring range
    // settings share an entry.
    VarnAcDacCode<tDeviceConfigurationKey> varnAcDacCode;
    CalDacCalData<tDeviceConfigurationKey> calDac;
    // getOffsetDacGainOffset() looks this up by channel, full range setting and offsetBeyondRange.
    OffsetDacCalData<tDeviceConfigurationKey> offsetDac;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
