// External calibration of the timebase: the calibration codes and their flags.
#pragma once

#include <cstdint>

#include "vuUmbraCalData/types/AdjustmentInfo.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/VerificationInfo.h"

namespace vuUmbraCalData {

// Stores two timebase codes, each paired with a flag that tells whether it may be used. serialize
// streams each code directly before its flag, and UmbraCalData hands out the first code after
// testing its flag.
class ExternalTimebaseCal {
  public:
    ExternalTimebaseCal() = default;
    ExternalTimebaseCal(const VerificationInfo& verificationInfo,
                        const AdjustmentInfo& adjustmentInfo, uint16_t calCode, bool calValid,
                        uint16_t secondCode, bool secondValid, const ReservedField& reservedField)
        : verification(verificationInfo),
          adjustment(adjustmentInfo),
          timebaseCalCode(calCode),
          timebaseCalValid(calValid),
          secondTimebaseCode(secondCode),
          secondTimebaseValid(secondValid),
          reserved(reservedField) {}
    virtual ~ExternalTimebaseCal() = default;
    ExternalTimebaseCal(const ExternalTimebaseCal&) = default;
    ExternalTimebaseCal& operator=(const ExternalTimebaseCal&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& verification& adjustment& timebaseCalCode& timebaseCalValid& secondTimebaseCode&
            secondTimebaseValid& reserved;
    }

    VerificationInfo verification;
    AdjustmentInfo adjustment;
    // Stored as a size byte and at most two magnitude bytes: 300 is the size 2, then 2C 01 in
    // little-endian order.
    uint16_t timebaseCalCode = 0;
    // Starts false so that the default code 0 is not taken for a calibrated value;
    // getTimebaseCalCode() raises an error while it is false.
    bool timebaseCalValid = false;
    uint16_t secondTimebaseCode = 0;
    bool secondTimebaseValid = false;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
