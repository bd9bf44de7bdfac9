// The settings of the ADC interleaving offset correction block.
#pragma once

#include <cstdint>

namespace hsaiKestrel {

// ChannelSettings holds one of these by value, so copying a channel's settings copies it too. The
// default constructor has to be declared because the declared copy constructor suppresses the
// implicit one. A new object is zero throughout.
class InterleavingOffsetCorrectionConfiguration {
  public:
    InterleavingOffsetCorrectionConfiguration() = default;
    virtual ~InterleavingOffsetCorrectionConfiguration() = default;
    InterleavingOffsetCorrectionConfiguration(const InterleavingOffsetCorrectionConfiguration&) =
        default;
    InterleavingOffsetCorrectionConfiguration& operator=(
        const InterleavingOffsetCorrectionConfiguration&) = default;

    uint32_t controlWord = 0;
    double fineCoefficient0 = 0.0;
    double fineCoefficient1 = 0.0;
    double coefficient0 = 0.0;
    double coefficient1 = 0.0;
    double coefficient2 = 0.0;
};

}  // namespace hsaiKestrel
