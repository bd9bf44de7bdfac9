// Codes of channel settings as the configuration code takes them.
#pragma once

#include <cstdint>

namespace vu3710API {

// 50 Ohm (within 1e-12) gives 1; any other impedance 2.
int32_t impedanceToCode(double impedance) noexcept;
// Coupling 0 gives 2, 1 gives 1; anything else fails with 0xBFFA9126.
int32_t couplingToCode(int32_t coupling);

}  // namespace vu3710API
