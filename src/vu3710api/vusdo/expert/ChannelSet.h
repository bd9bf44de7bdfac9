// The set of channels a setting applies to, one bit per channel position
// (bit i for channel i, positions 0 to 31). Setting a position above 31
// throws std::out_of_range.
#pragma once

#include <bitset>

namespace vusdo {

using ChannelSet = std::bitset<32>;

}  // namespace vusdo
