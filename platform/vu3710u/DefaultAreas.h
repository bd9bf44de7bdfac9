// The calibration areas of the stand-in's healthy board: the factory,
// external and self calibration records every key of channels 0 and 1 asks
// for, as the device writes them.
#pragma once

#include <cstdint>
#include <vector>

namespace vu3710u_standin {

// Bytes of area VU3710U_FACTORY, VU3710U_EXTERNAL or VU3710U_SELF.
std::vector<uint8_t> canonicalArea(int area);

}  // namespace vu3710u_standin
