// The names of the clock source and destination terminals (ClockingTerminal
// values): the name each value is written as and the names read as it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vusdo {

// The terminal a name stands for (exact, case-sensitive; "" is no source);
// 0 for any other text.
int32_t clockingTerminalFromName(std::string_view name) noexcept;

// The name of a terminal; "<invalid>" for any other value.
std::string clockingTerminalName(int32_t terminal);

// False for no source (1) and the onboard configurable-rate clock (9).
bool isNonDefaultClockingTerminal(int32_t terminal) noexcept;

}  // namespace vusdo
