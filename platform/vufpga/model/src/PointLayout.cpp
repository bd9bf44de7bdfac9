/*
 * Maps the positions of a point group to channels, packing the enabled channels in ascending
 * order. Group 4 with mask 0x0005 gives channels 0 and 2, then two empty positions.
 */
#include "vufpgamodel/PointLayout.h"

#include <algorithm>

namespace vufpgamodel {

PointLayout PointLayout::enabled(uint64_t group, uint16_t enabledMask) {
    PointLayout layout;
    layout.words_ = std::min(group, kMaxWords);
    layout.channels_.fill(kNoChannel);
    uint64_t position = 0;
    // Enabled channels beyond the group size are left out.
    for (uint32_t channel = 0; channel < 16 && position < layout.words_; ++channel) {
        if (((enabledMask >> channel) & 1u) != 0) layout.channels_[position++] = channel;
    }
    return layout;
}

std::optional<uint32_t> PointLayout::channel(uint64_t position) const {
    if (position >= words_ || channels_[position] == kNoChannel) return std::nullopt;
    return channels_[position];
}

}  // namespace vufpgamodel
