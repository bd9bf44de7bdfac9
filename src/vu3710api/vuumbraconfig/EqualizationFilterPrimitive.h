// The FPGA's 16-coefficient equalization filter: loads a channel's
// coefficient words under the channel mask and the load flag. Failures are
// thrown.
#pragma once

#include <array>
#include <cstdint>

#include "codegen/armgen/umbraRegMaps/EqualizationFilterRegMap.h"
#include "vuumbraconfig/BoundFpgaMap.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class EqualizationFilterPrimitive {
  public:
    static constexpr size_t kCoefficients = 16;
    using Coefficients = std::array<uint32_t, kCoefficients>;

    // boardFpga: the board FPGA space (511) holding the filter's space
    // (513). A missing space or a map version it does not accept is thrown;
    // nothing is written.
    EqualizationFilterPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& boardFpga);
    virtual ~EqualizationFilterPrimitive() = default;
    EqualizationFilterPrimitive(const EqualizationFilterPrimitive&) = delete;
    EqualizationFilterPrimitive& operator=(const EqualizationFilterPrimitive&) = delete;

    // Loads the 16 words (each zero-extended, unmasked) into the channels of
    // channelMask (bit n: channel n): mask, load flag set, the words in the
    // filter's order, load flag clear, both channels' mask, then 1 ms. The
    // first failure skips the later writes but not the pause, and is thrown
    // after it, also while another exception propagates. A failed clear of
    // the flag after all 16 words is tried once more at once; a load that
    // follows a failed one, and the first load of this object, first clears
    // the flag (always sent), so that the block never adds the new words to
    // those of a failed load. A mask of 0
    // only clears the mask (see clearChannelMask), without the pause.
    void loadCoefficients(const Coefficients& coefficients, uint8_t channelMask);
    // The mask := 0, written when it changed or is unsent. A failure is not
    // thrown while another exception propagates.
    void clearChannelMask();

    umbraRegMaps::tEqualizationFilterRegMap& map() noexcept { return block_.map; }

  private:
    BoundFpgaMap<umbraRegMaps::tEqualizationFilterRegMap> block_;
    // A load raised the flag and no clear of it is known to have arrived. A
    // new object knows nothing of the loads before it (another session's
    // load that failed, a process that ended mid-load): its first load clears
    // the flag first.
    bool flagMayBeRaised_ = true;
};

}  // namespace vuumbraconfig
