// A channel's equalization FIR filter: coefficients in tap order and the value
// stored with them in the external calibration.
#pragma once

#include <vector>

namespace hsaiKestrel {

class EqualizationFilter {
  public:
    EqualizationFilter() = default;
    virtual ~EqualizationFilter() = default;
    EqualizationFilter(const EqualizationFilter&) = default;
    EqualizationFilter& operator=(const EqualizationFilter&) = default;

    std::vector<double> coefficients;
    float auxiliaryValue = 0.0f;
};

}  // namespace hsaiKestrel
