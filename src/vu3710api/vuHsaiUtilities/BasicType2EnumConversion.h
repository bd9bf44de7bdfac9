// The clocking enumerations from the bytes in which the board FPGA records
// the last committed clock configuration.
#pragma once

#include <cstdint>

#include "hsaiKestrel/ClockSettings.h"

namespace vuHsaiUtilities {

// 0 to 3 map to themselves; any other byte fails with 0xBFFA8306 "Invalid
// Reference Clock Source".
hsaiKestrel::ReferenceClockSource basicTypeToReferenceClockSource(uint8_t value);
// 0 and 1 map to themselves; any other byte fails with 0xBFFA8306 "Invalid
// Clock Type".
hsaiKestrel::ClockType basicTypeToClockType(uint8_t value);

}  // namespace vuHsaiUtilities
