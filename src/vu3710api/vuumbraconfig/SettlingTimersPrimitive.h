// The FPGA's settling block as the configuration code drives it: chip and
// filter changes start a settling timer instead of sleeping, and code that
// needs settled hardware waits once with an acknowledged write. The block
// also keeps each channel's committed range, coupling and impedance and the
// five settling parameters. Failures are thrown.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/armgen/umbraRegMaps/KestrelSettlingRegMap.h"
#include "vuumbraconfig/SettlingRegisterAccess.h"

namespace hsaiKestrel {
class ChannelSettings;
}

namespace vuUmbraHLConfig {
struct SettlingDefaults;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class SettlingTimersPrimitive {
  public:
    // boardContext: the board FPGA address space (511) holding the settling
    // block's space (512). Nothing is read from or written to the block.
    SettlingTimersPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& boardContext);
    virtual ~SettlingTimersPrimitive() = default;
    SettlingTimersPrimitive(const SettlingTimersPrimitive&) = delete;
    SettlingTimersPrimitive& operator=(const SettlingTimersPrimitive&) = delete;

    // Every call writes, whatever the count.
    void startSettlingTimer(uint32_t ticks);
    // Waits until every timer started before has run out, at most timeoutMs
    // (a longer settling shows as the bus timeout, -52007). The accessor's
    // write timeout is restored also after a failure, which is thrown even
    // while another exception propagates.
    void waitForSettling(int32_t timeoutMs);
    // Registers 19, 17, 18, 20, 16 from values A, B, C, E, D, each written
    // when changed; the first failure stops the rest.
    void writeSettlingDefaults(const vuUmbraHLConfig::SettlingDefaults& defaults);
    // Range, coupling and impedance of channel 0 or 1 (other channels do
    // nothing), written when changed; a range outside 1-9 throws 0xBFFA8320
    // before anything changes.
    void applyChannelSettings(const hsaiKestrel::ChannelSettings& settings);
    // Bit 9 of channel 0's register in the shadow only: it reaches the FPGA
    // with the next write of that register.
    void setChannel0ConfigBit9(bool value);
    // Read back from the FPGA, channel 0 first: impedance 1 (50 ohm) or 2,
    // coupling 1 (DC) or 2, range 1-9 (anything else throws 0xBFFA8320).
    std::vector<int32_t> readChannelImpedances();
    std::vector<int32_t> readChannelVerticalRanges();
    std::vector<int32_t> readChannelCouplings();

    umbraRegMaps::tKestrelSettlingRegMap& map() noexcept { return map_; }
    SettlingRegisterAccess& accessor() noexcept { return access_; }

  private:
    // Both channel registers read afresh; the values, channel 0 first.
    std::vector<uint64_t> readChannelRegisters();

    vuifw::FIFORegBus& bus_;
    vuifw::Context& space_;
    SettlingRegisterAccess access_;
    umbraRegMaps::tKestrelSettlingRegMap map_;
};

}  // namespace vuumbraconfig
