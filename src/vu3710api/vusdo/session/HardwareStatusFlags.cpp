/*
 * Gathers the device's status bits in one call and makes a second call for the channel mask only
 * on an overload.
 */
#include "vusdo/session/HardwareStatusFlags.h"

namespace vusdo {

HardwareStatusFlags queryHardwareStatus(HardwareInterface& hardware) {
    HardwareStatusFlags flags;
    bool overloaded = false;
    hardware.getDeviceStatusFlags(flags.clockingFault, flags.statusBit3, flags.statusBit4or5,
                                  flags.statusBit2, overloaded, flags.statusBit8);
    // Otherwise the mask keeps its initial 0.
    if (overloaded) flags.overloadedChannels = hardware.readChannelOverloadMask();
    return flags;
}

}  // namespace vusdo
