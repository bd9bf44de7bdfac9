// The device's health as the session checks it after commit and during
// status reads: clocking fault, configuration status bits, overloaded channels.
#pragma once

#include <cstdint>

#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

struct HardwareStatusFlags {
    bool clockingFault = false;      // the device's clocking status is not zero
    bool statusBit3 = false;         // bit 3 of the configuration status word
    bool statusBit4or5 = false;      // bit 4 or bit 5
    bool statusBit2 = false;         // bit 2
    uint8_t overloadedChannels = 0;  // bit mask of channel indices 0 to 7
    bool statusBit8 = false;         // bit 8

    // Whether a condition of the status words is set (overloads aside).
    bool anyCondition() const noexcept {
        return clockingFault || statusBit3 || statusBit4or5 || statusBit2 || statusBit8;
    }
};

// Asks the hardware for its status flags and, when a channel is overloaded,
// for the mask of overloaded channels.
HardwareStatusFlags queryHardwareStatus(HardwareInterface& hardware);

}  // namespace vusdo
