// The names of the clock source and destination terminals (ClockingTerminal
// values): the name each value is written as and the names read as it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// The terminal a name stands for (exact, case-sensitive; "" is no source);
// 0 for any other text.
int32_t clockingTerminalFromName(std::string_view name) noexcept;

// The name of a terminal; "<invalid>" for any other value.
std::string clockingTerminalName(int32_t terminal);

// False for no source (1) and the onboard configurable-rate clock (9), the
// defaults; true for every terminal that brings a clock from outside.
bool isNonDefaultClockingTerminal(int32_t terminal) noexcept;
inline bool isNonDefaultClockingTerminal(ClockingTerminal terminal) noexcept {
    return isNonDefaultClockingTerminal(static_cast<int32_t>(terminal));
}

}  // namespace vusdo
