// The time qualification of a width, runt or glitch trigger as the trigger
// hardware takes it.
#pragma once

#include <cstdint>

namespace vusdo {

enum class DataTriggerTimeQualifier : int32_t {
    None = 0,         // no time qualification
    GreaterThan = 1,  // the pulse lasts longer than the minimum
    LessThan = 2,     // the pulse lasts shorter than the maximum
    Within = 3,       // the pulse length lies between minimum and maximum
    Outside = 4,      // the pulse length lies outside minimum and maximum
};

}  // namespace vusdo
