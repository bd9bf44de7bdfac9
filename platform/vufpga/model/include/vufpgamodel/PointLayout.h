// The channels of one memory point of the acquisition datapath: a point holds
// one sample word of each channel of the enabled-channel group, the group
// being the next power of two not below the number of enabled channels, and
// the enabled channels occupy its first words in channel order (a word past
// them carries no channel).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vufpgamodel {

class PointLayout {
  public:
    static constexpr uint64_t kMaxWords = 16;

    // The group of group words holding the channels of enabledMask.
    static PointLayout enabled(uint64_t group, uint16_t enabledMask);

    // Sample words per point (at most kMaxWords).
    uint64_t words() const { return words_; }
    // The channel whose sample word `position` of a point holds, none past
    // the enabled channels.
    std::optional<uint32_t> channel(uint64_t position) const;

  private:
    static constexpr uint32_t kNoChannel = ~uint32_t{0};

    uint64_t words_ = 0;
    std::array<uint32_t, kMaxWords> channels_{};
};

}  // namespace vufpgamodel
