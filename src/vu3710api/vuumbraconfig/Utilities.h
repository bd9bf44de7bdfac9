// Small conversions of the configuration primitives.
#pragma once

#include <cstdint>

namespace vuumbraconfig {

// The front-end chip's range group: 2 for 50 ohm (impedance 1) or when
// forced, the front-end stage of the range setting for 1 Mohm (impedance 2,
// failing with 0xBFFA8306 outside 1-9); another impedance throws 0xBFFA8321.
int32_t varnRangeGroup(int32_t impedance, int32_t verticalRangeSetting, bool forced);

}  // namespace vuumbraconfig
