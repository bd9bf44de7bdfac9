// Display texts of the capability codes (couplings, impedances, clock sources
// and exports) as the capability errors list them. A code without a text
// gives the empty string.
#pragma once

#include <cstdint>
#include <string>

namespace vuumbraconfig {

std::string couplingToText(int32_t coupling);
std::string impedanceToText(int32_t impedance);
std::string externalClockSourceToText(int32_t source);
std::string referenceClockSourceToText(int32_t source);
// The exported-clock codes (which clock is exported).
std::string clockTypeToText(int32_t clock);
// The exported-clock output-terminal codes (where it is exported to).
std::string exportedClockToText(int32_t terminal);

}  // namespace vuumbraconfig
