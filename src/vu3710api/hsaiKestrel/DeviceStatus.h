// The board's device status word (bits 0 to 8) as one flag per bit.
#pragma once

#include <cstdint>

namespace hsaiKestrel {

class ChannelOverload {
  public:
    ChannelOverload() = default;
    virtual ~ChannelOverload() = default;
    ChannelOverload(const ChannelOverload&) = default;
    ChannelOverload& operator=(const ChannelOverload&) = default;

    bool overloadChannel0 = false;
    bool overloadChannel1 = false;
};

class DeviceStatus {
  public:
    DeviceStatus() = default;
    virtual ~DeviceStatus() = default;
    DeviceStatus(const DeviceStatus&) = default;
    DeviceStatus& operator=(const DeviceStatus&) = default;

    // One flag per bit of the status word.
    static DeviceStatus fromWord(uint32_t word) noexcept {
        DeviceStatus status;
        const auto bit = [word](unsigned n) { return ((word >> n) & 1u) != 0; };
        status.channelOverload.overloadChannel0 = bit(0);
        status.channelOverload.overloadChannel1 = bit(1);
        status.dcPowerFault = bit(2);
        status.statusFlag3 = bit(3);
        status.statusFlag4 = bit(4);
        status.statusFlag5 = bit(5);
        status.statusFlag6 = bit(6);
        status.warmUpDone = bit(7);
        status.statusFlag8 = bit(8);
        return status;
    }

    ChannelOverload channelOverload;
    bool dcPowerFault = false;  // bit 2
    bool statusFlag3 = false;   // bit 3: the PLL is not locked
    bool statusFlag4 = false;
    bool statusFlag5 = false;
    bool statusFlag6 = false;
    bool warmUpDone = false;  // bit 7
    bool statusFlag8 = false;
};

}  // namespace hsaiKestrel
