// The device's terminal-name mapper for the scope expert's routes: the front
// panel's PFI lines 1 to 7 are reached through the AUX 0 connector.
#pragma once

#include <string>

namespace vu3710API {

// "VAL_PFI_1" to "VAL_PFI_7" become "VAL_AUX_0_PFI_1" to "VAL_AUX_0_PFI_7"
// (whole name, case-sensitive); any other name comes back unchanged.
std::string mapTerminalName(const std::string& name);

}  // namespace vu3710API
