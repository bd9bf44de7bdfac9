// The calibration areas of the stand-in's default board: the factory,
// external and self calibration records of a calibrated board, an entry for
// every key channels 0 and 1 ask for, as the device writes them.
#pragma once

#include <cstdint>
#include <vector>

namespace vu3710u_standin {

// Bytes of area VU3710U_FACTORY, VU3710U_EXTERNAL or VU3710U_SELF.
std::vector<uint8_t> defaultArea(int area);

}  // namespace vu3710u_standin
