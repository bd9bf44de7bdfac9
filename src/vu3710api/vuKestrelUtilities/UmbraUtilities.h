// Conversions between the device's vertical range settings, their full-scale
// voltages and front-end stages, and the display text of a bandwidth setting.
#pragma once

#include <cstdint>
#include <string>

namespace UmbraUtilities {

// Settings 1 to 9: 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100 V; any other
// setting fails with 0xBFFA8306 "Invalid Vertical Range Setting".
double verticalRangeSettingToVolts(uint32_t setting);
// Settings 1-3 give stage 0, 4-6 stage 1, 7-9 stage 2; any other fails as
// above.
int32_t verticalRangeSettingToFrontEndStage(uint32_t setting);
// Stages 0, 1 and 2 pass through; any other fails as above.
int32_t checkFrontEndStage(int32_t stage);
// 0 "150 MHz", 1 "Full Bandwidth", any other "".
std::string bandwidthSettingToText(int32_t setting);

}  // namespace UmbraUtilities
