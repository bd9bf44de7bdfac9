// Test helper: the terminal-name mapping of this device, where PFI1 to PFI7
// are reached through the AUX0 connector ("VAL_PFI_3" is "VAL_AUX_0_PFI_3").
#pragma once

#include <string>

namespace expert_test {

inline std::string auxMapper(const std::string& name) {
    if (name.size() == 9 && name.rfind("VAL_PFI_", 0) == 0 && name[8] >= '1' && name[8] <= '7') {
        return "VAL_AUX_0_PFI_" + name.substr(8);
    }
    return name;
}

}  // namespace expert_test
