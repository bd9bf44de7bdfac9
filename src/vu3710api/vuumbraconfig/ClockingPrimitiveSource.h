// The error-context source of the clocking primitive's raise sites.
#pragma once

namespace vuumbraconfig {

inline constexpr const char* kClockingSource = "vuumbraconfig/ClockingPrimitive";

}  // namespace vuumbraconfig
