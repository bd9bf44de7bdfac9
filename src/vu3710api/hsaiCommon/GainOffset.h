// A gain and an offset: the calibration's linear corrections and the scaling
// and digital-correction coefficients derived from them.
#pragma once

namespace hsaiCommon {

class GainOffset {
  public:
    GainOffset() = default;
    GainOffset(double gainValue, double offsetValue) : gain(gainValue), offset(offsetValue) {}
    virtual ~GainOffset() = default;
    GainOffset(const GainOffset&) = default;
    GainOffset& operator=(const GainOffset&) = default;

    double gain = 0.0;
    double offset = 0.0;
};

}  // namespace hsaiCommon
