// Factory calibration: the interleaving offset correction settings.
#pragma once

#include "hsaiKestrel/InterleavingOffsetCorrectionConfiguration.h"

namespace vuUmbraCalData {

class InterleavingOffsetCorrection {
  public:
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The stored order is the control word, then both fine coefficients, then the other three.
        // It differs from the argument order of the register write, so neither can be copied from
        // the other.
        ar& configuration.controlWord& configuration.fineCoefficient0& configuration
            .fineCoefficient1& configuration.coefficient0& configuration.coefficient1& configuration
            .coefficient2;
    }

    hsaiKestrel::InterleavingOffsetCorrectionConfiguration configuration;
};

}  // namespace vuUmbraCalData
