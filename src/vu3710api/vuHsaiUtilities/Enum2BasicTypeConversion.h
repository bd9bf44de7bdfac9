// The clocking enumerations as the numbers the board FPGA records them with.
#pragma once

#include "hsaiKestrel/ClockSettings.h"

namespace vuHsaiUtilities {

// 0 to 3 map to themselves; any other value fails with 0xBFFA8306 "Invalid
// Reference Clock Source".
int referenceClockSourceToBasicType(hsaiKestrel::ReferenceClockSource source);
// 0 and 1 map to themselves; any other value fails with 0xBFFA8306 "Invalid
// Clock Type".
int clockTypeToBasicType(hsaiKestrel::ClockType type);

}  // namespace vuHsaiUtilities
