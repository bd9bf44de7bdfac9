// The offset codes of the ADC's four interleaved cores.
#pragma once

#include <cstdint>

namespace hsaiKestrel {

class AdcCoreOffsets {
  public:
    AdcCoreOffsets() = default;
    virtual ~AdcCoreOffsets() = default;
    AdcCoreOffsets(const AdcCoreOffsets&) = default;
    AdcCoreOffsets& operator=(const AdcCoreOffsets&) = default;

    int16_t coreOffset0 = 0;
    int16_t coreOffset1 = 0;
    int16_t coreOffset2 = 0;
    int16_t coreOffset3 = 0;
};

}  // namespace hsaiKestrel
