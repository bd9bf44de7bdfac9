// The per-channel parameter of a sample conversion (SampleConversion.h
// applies it).
#pragma once

#include <cstdint>

#include "vusdo/session/FetchParameters.h"

namespace vusdo {

// Gain then offset: volts = raw * gain + offset.
using ScalingCoefficients = ChannelScaling;

struct LeftShiftModifier {
    int32_t shift = 0;
};

struct RightShiftModifier {
    int32_t shift = 0;
};

}  // namespace vusdo

namespace vudatamanip {

// A plain two's-complement conversion; carries no data.
struct StaticCastModifier {};

}  // namespace vudatamanip
